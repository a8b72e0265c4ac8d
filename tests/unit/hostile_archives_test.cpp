// Archives shaped to make the reader or the overlaps slow: each must end, read or refused, in
// a small fraction of the time bound, which is many times what the work takes here so that a
// loaded machine cannot trip it. Before the bounds, each of them took minutes to hours.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "base/cp1251.h"
#include "bfs_refusal.h"
#include "bfs_writer.h"
#include "mods/bfs.h"
#include "mods/overlap.h"

namespace {

constexpr auto kBound = std::chrono::seconds(5);

using bfs_writer::detail::append16;
using bfs_writer::detail::append32;

// Names that all start at bit 0 of the same coded bits, each character reached through a
// chain of branch nodes: little data, and a walk of chain × length × names steps.
std::string sharedBitsThroughAChain(std::uint32_t chain, std::uint16_t length, int names) {
  std::string offsets, lengths, dictionary, coded(std::size_t{chain} * length / 8, '\xFF');
  for (int i = 0; i < names; ++i) append32(offsets, 0), append16(lengths, length);
  for (std::uint32_t n = 0; n < chain; ++n) dictionary += std::string(2, '\0');  // 1 goes on
  dictionary += "a\x80";
  std::string entries(24, '\0');  // one file, "a…/a…"
  const std::uint32_t names_at = 20, tables = names_at + 20;
  std::string h = "bfs1";
  append32(h, 0x20040505);
  std::uint32_t end =
      tables + static_cast<std::uint32_t>(offsets.size() + lengths.size() + dictionary.size() +
                                          coded.size() + entries.size());
  append32(h, end);
  append32(h, 1);
  append32(h, 0);  // no buckets
  std::uint32_t at = tables - names_at;
  std::uint32_t offsetsAt = at, lengthsAt = offsetsAt + static_cast<std::uint32_t>(offsets.size());
  std::uint32_t dictionaryAt = lengthsAt + static_cast<std::uint32_t>(lengths.size());
  std::uint32_t codedAt = dictionaryAt + static_cast<std::uint32_t>(dictionary.size());
  std::uint32_t entriesAt = codedAt + static_cast<std::uint32_t>(coded.size());
  for (auto table : {entriesAt, offsetsAt, lengthsAt, dictionaryAt, codedAt}) append32(h, table);
  return h + offsets + lengths + dictionary + coded + entries;
}

// One archive of n entries that all hold one path, each with content of its own.
mods::BfsListing onePathRepeated(std::uint32_t n, std::uint32_t salt) {
  std::vector<bfs_writer::File> files;
  for (std::uint32_t i = 0; i < n; ++i) files.push_back({"data/menu/bg.tga", 10, 10, salt + i});
  return mods::ParseBfs(bfs_writer::Write(files).bytes);
}

TEST(HostileArchives, EndWithinABoundThatGrowsWithTheirSizeOnly) {
  constexpr std::uint32_t kRepeats = 50000;
  const mods::BfsListing mine = onePathRepeated(kRepeats, 0), theirs = onePathRepeated(kRepeats, 7);
  const std::vector<mods::Source> sources = {{"a.bfs", &mine}, {"b.bfs", &theirs}};
  struct Case {
    const char* what;
    std::function<void()> run;
  } cases[] = {
      {"shared bits through a long chain: refused",
       [] {
         EXPECT_EQ(refusal(sharedBitsThroughAChain(1024, 256, 16384)),
                   "коды имён длиннее своей таблицы"_cp);
       }},
      {"one path repeated: the marks",
       [&] {
         mods::ShareGraph graph;
         graph.add("a.bfs", {&mine, [](auto*) {}});
         graph.add("b.bfs", {&theirs, [](auto*) {}});
         EXPECT_EQ(graph.counts({"a.bfs", "b.bfs"}), (std::vector<int>{1, 1}));
       }},
      {"one path repeated: the comparison",
       [&] {
         mods::Report report = mods::CompareFiles(sources, 0);
         ASSERT_EQ(report.rows.size(), kRepeats);
         ASSERT_EQ(report.mods.size(), 1u);
         EXPECT_EQ(report.mods[0].files, static_cast<int>(kRepeats));
         for (const auto& row : report.rows) ASSERT_EQ(row.also.size(), 1u);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto start = std::chrono::steady_clock::now();
    c.run();
    EXPECT_LT(std::chrono::steady_clock::now() - start, kBound);
  }
}

}  // namespace
