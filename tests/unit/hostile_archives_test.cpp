// Archives shaped to make the reader or the overlaps slow: each must end, read or refused, in
// a small fraction of the time bound, which is many times what the work takes here so that a
// loaded machine cannot trip it. Before the bounds, each of them took minutes to hours.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "base/cp1251.h"
#include "mods/bfs.h"

namespace {

constexpr auto kBound = std::chrono::seconds(5);

void append32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}
void append16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v);
  out += static_cast<char>(v >> 8);
}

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

std::string refusal(const std::string& header) {
  try {
    mods::ParseBfs(header);
    return "";
  } catch (const mods::BfsError& e) {
    return e.what();
  }
}

TEST(HostileArchives, EndWithinABoundThatGrowsWithTheirSizeOnly) {
  struct Case {
    const char* what;
    std::function<void()> run;
  } cases[] = {
      {"shared bits through a long chain: refused",
       [] {
         EXPECT_EQ(refusal(sharedBitsThroughAChain(1024, 256, 16384)),
                   "коды имён длиннее своей таблицы"_cp);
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
