/*
 * Checks the archive header parser from both sides: what it must read and what it must refuse.
 * Sound headers come from a stored game header, compared with a list of its entries, and from a
 * writer whose input must come back unchanged. Damaged ones are made by changing single fields of
 * a written header, at offsets the writer reports, and each must give its own reason. The last
 * tests go through real files and through the cancel flag.
 */
#include "mods/bfs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "base/cp1251.h"
#include "bfs_refusal.h"
#include "bfs_writer.h"
#include "game_folder.h"

namespace {

using bfs_writer::File;
using bfs_writer::Written;

// Opened as binary, since translated line ends would change the bytes of a header on Windows. A
// missing file gives an empty string, which the size check in the test below catches.
std::string dataFile(const std::string& name) {
  std::ifstream in(std::string(ZANDREL_TEST_DATA) + "/" + name, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

TEST(Bfs, TheGamesOwnHeaderGivesEveryPublishedEntry) {
  std::string header = dataFile("fo2a-header.bin");
  // 225928 bytes. Checked first, so that a missing or changed data file is told as such and not as
  // a parser fault.
  ASSERT_EQ(header.size(), 0x37288u);
  mods::BfsListing listing = mods::ParseBfs(header);
  EXPECT_EQ(listing.names.size(), 3747u);
  ASSERT_EQ(listing.files.size(), 6349u);
  const mods::BfsFile& first = listing.files[0];
  EXPECT_EQ(first.folder, 0x4F2);
  EXPECT_EQ(first.file, 0xB4A);

  std::istringstream published(dataFile("fo2a-header-paths.txt"));
  std::string line;
  // Declared outside the loop so that the count can be checked afterwards: a list that ends early
  // would otherwise pass with its remaining entries never compared.
  std::size_t i = 0;
  for (; std::getline(published, line) && i < listing.files.size(); ++i) {
    const mods::BfsFile& f = listing.files[i];
    std::istringstream fields(line);
    std::string path;
    unsigned flags, crc;
    std::uint32_t size, packed;
    // The path is read up to the tab because it may contain spaces, which the >> below would split
    // at.
    std::getline(fields, path, '\t');
    // Flags and CRC are hexadecimal and the two sizes decimal. The base stays set on the stream
    // until changed, hence the switches in between.
    fields >> std::hex >> flags >> std::dec >> size >> packed >> std::hex >> crc;
    // Stops at the first wrong path: once the order is off, every later entry would fail as well.
    ASSERT_EQ(listing.path(f), path) << "entry " << i;
    EXPECT_EQ(f.flags, flags) << path;
    EXPECT_EQ(f.size, size) << path;
    EXPECT_EQ(f.packed, packed) << path;
    EXPECT_EQ(f.crc, crc) << path;
    // The list has no keys, so the stored key is compared with one computed from the path.
    EXPECT_EQ(f.key, mods::BfsKey(path));
  }
  EXPECT_EQ(i, 6349u);
  EXPECT_FALSE(listing.zstd());
}

TEST(Bfs, ReadsWhatTheWriterWrote) {
  // The fields of a file are its path, size, packed size, CRC, flags and number of extra copies.
  // The copies are not compared themselves, but they take room in the table: if the 3 of
  // "data/a.bin" were skipped wrongly, "data/b.bin" would be read from the wrong place.
  struct Case {
    const char* what;
    std::vector<File> files;
  } cases[] = {
      {"no files", {}},
      {"one file", {{"data/cars/car_1/body.dds", 5000, 1200, 0xDEADBEEF}}},
      {"a name of one character only: its code has no bits", {{"a/aaaa", 1}, {"aa/a", 2}}},
      {"a folder shared, names reused as folder and file",
       {{"data/x", 1}, {"data/y", 2}, {"x/data", 3}, {"data/data", 4}}},
      {"extra copies and a file without a CRC",
       {{"data/a.bin", 10, 10, 0, 0x00, 3}, {"data/b.bin", 7, 5, 9, 0x05, 1}}},
      {"zstd", {{"data/menu/bg.tga", 100, 40, 1, 0x0C}}},
      {"an empty folder name", {{"/top.ini", 3}}},
      {"every letter, digit and sign of a path",
       {{"abcdefghijklmnopqrstuvwxyz/0123456789_-.~!", 1}, {"data/a b", 2}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    mods::BfsListing listing = mods::ParseBfs(bfs_writer::Write(c.files).bytes);
    ASSERT_EQ(listing.files.size(), c.files.size());
    for (std::size_t i = 0; i < c.files.size(); ++i) {
      const mods::BfsFile& got = listing.files[i];
      EXPECT_EQ(listing.path(got), c.files[i].path);
      EXPECT_EQ(got.size, c.files[i].size);
      EXPECT_EQ(got.packed, c.files[i].packed);
      EXPECT_EQ(got.crc, c.files[i].crc);
      EXPECT_EQ(got.flags, c.files[i].flags);
    }
    // Made a string_view because comparing two char pointers would compare addresses and not text.
    EXPECT_EQ(listing.zstd(), std::string_view(c.what) == "zstd");
  }
}

TEST(Bfs, ADamagedHeaderIsRefusedWithItsReason) {
  const std::vector<File> files = {{"data/cars/car_1/skin1.dds", 10, 10, 1},
                                   {"data/cars/car_1/skin2.dds", 20, 20, 2},
                                   {"data/menu/aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa.bmp", 5}};
  const Written good = bfs_writer::Write(files);
  // The undamaged header must be read, or the refusals below would prove nothing about the damage.
  ASSERT_EQ(refusal(good.bytes), "");
  const std::uint32_t end = static_cast<std::uint32_t>(good.bytes.size());
  // The fixed part has the version at 4, header_end at 8, the file count at 12 and the bucket
  // count at 16; an entry takes 24 bytes. The copies case therefore writes at 2 * 24 + 1 = 49, in
  // the third and last entry. "bfs" and "abc" are both three bytes, yet only the first counts as
  // cut short: the bytes that are there are compared before the length is.
  struct Case {
    const char* what;
    std::function<void(Written&)> damage;
    std::string reason;
  } cases[] = {
      {"empty", [](Written& w) { w.bytes.clear(); }, "заголовок обрезан"_cp},
      {"another format", [](Written& w) { w.bytes[3] = '2'; }, "это не архив игры"_cp},
      {"a few bytes of text", [](Written& w) { w.bytes = "bfs"; }, "заголовок обрезан"_cp},
      {"three bytes of another file", [](Written& w) { w.bytes = "abc"; }, "это не архив игры"_cp},
      {"another version", [](Written& w) { w.put32(4, 0x20040506); },
       "другая версия архива (0x20040506)"_cp},
      {"cut one byte short", [](Written& w) { w.bytes.pop_back(); }, "заголовок обрезан"_cp},
      {"a header that claims gigabytes", [](Written& w) { w.put32(8, 0xFFFFFFF0); },
       "заголовок больше 64 МБ"_cp},
      {"header_end below the fixed part", [](Written& w) { w.put32(8, 8); },
       "заголовок обрезан"_cp},
      {"buckets beyond the header", [](Written& w) { w.put32(16, 0x7FFFFFFF); },
       "таблицы вне заголовка"_cp},
      {"a table past header_end", [&](Written& w) { w.put32(w.names + 12, end); },
       "таблицы вне заголовка"_cp},
      {"a table offset that wraps around", [](Written& w) { w.put32(w.names + 4, 0xFFFFFFF0); },
       "таблицы вне заголовка"_cp},
      {"a table inside the names header", [](Written& w) { w.put32(w.names + 4, 4); },
       "таблицы вне заголовка"_cp},
      {"more files than the entries hold", [](Written& w) { w.put32(12, 4); },
       "записи выходят за свою таблицу"_cp},
      {"a count of four billion files", [](Written& w) { w.put32(12, 0xFFFFFFFF); },
       "записи выходят за свою таблицу"_cp},
      {"copies past the end", [](Written& w) { w.bytes[w.entries + 2 * 24 + 1] = 1; },
       "записи выходят за свою таблицу"_cp},
      {"a folder index out of range",
       [](Written& w) { w.put16(w.entries + 20, static_cast<std::uint16_t>(w.nameCount)); },
       "номер имени вне таблицы"_cp},
      {"a file index of 65535", [](Written& w) { w.put16(w.entries + 24 + 22, 0xFFFF); },
       "номер имени вне таблицы"_cp},
      {"a dictionary that loops",
       [](Written& w) {
         w.bytes[w.dictionary] = 0;  // the root's 0 bit leads back to it
         // All coded bits become 0, so a walk takes that branch each time and would never end
         // without a bound.
         for (auto at = w.coded; at < w.entries; ++at) w.bytes[at] = 0;
       },
       "словарь зацикливается"_cp},
      {"a dictionary that never reaches a leaf",
       [](Written& w) {
         // Every dictionary value becomes 0 and every coded bit 1, so the walk keeps taking the
         // other branch and moves on past the table instead of circling.
         for (auto at = w.dictionary; at < w.coded; at += 2) w.put16(at, 0);
         for (auto at = w.coded; at < w.entries; ++at) w.bytes[at] = '\xFF';
       },
       "словарь ведёт за свою таблицу"_cp},
      {"a node of an unknown kind", [](Written& w) { w.bytes[w.dictionary + 1] = 0x40; },
       "узел словаря неизвестного вида"_cp},
      {"a name of absurd length", [](Written& w) { w.put16(w.lengths, 60000); },
       "имя длиннее 1024 знаков"_cp},
      {"a name longer than its bits",
       [](Written& w) { w.put16(w.lengths + 2 * (w.nameCount - 1), 1024); },
       "имя выходит за таблицу имён"_cp},
      {"a name that starts past its table", [](Written& w) { w.put32(w.offsets, 0x00FFFFFF); },
       "имя выходит за таблицу имён"_cp},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that one damage does not hide behind another.
    Written w = good;
    c.damage(w);
    EXPECT_EQ(refusal(w.bytes), c.reason) << c.what;
  }
}

TEST(Bfs, ReadsTheHeaderOfAFileAndOnlyThat) {
  GameFolder folder;
  std::string header = bfs_writer::Write({{"data/a.bin", 4}}).bytes;
  // The data after header_end is never read, so any bytes there do.
  GameFolder::write("mod.bfs", header + std::string(5000, '\x7F'));
  // 5000 bytes of something else follow the header, so the reader has to stop at header_end and
  // not at the end of the file.
  EXPECT_EQ(mods::ReadBfs("mod.bfs").files.size(), 1u);
  GameFolder::write("real.bfs", dataFile("fo2a-header.bin"));
  EXPECT_EQ(mods::ReadBfs("real.bfs").files.size(), 6349u);

  // Does for a file on disk what refusal does for bytes in memory; an empty string means that it
  // was read.
  auto reason = [](const std::string& file) {
    try {
      mods::ReadBfs(file);
      return std::string();
    } catch (const mods::BfsError& e) {
      return std::string(e.what());
    }
  };
  // The same cut as in the table above, but here it is the file that ends before the header_end it
  // claims.
  GameFolder::write("cut.bfs", header.substr(0, header.size() - 1));
  EXPECT_EQ(reason("cut.bfs"), "заголовок обрезан"_cp);
  GameFolder::write("empty.bfs", "");
  EXPECT_EQ(reason("empty.bfs"), "заголовок обрезан"_cp);
  GameFolder::write("text.bfs", "PK\x03\x04 a zip file");
  EXPECT_EQ(reason("text.bfs"), "это не архив игры"_cp);
  // The system's own words, as for any file that cannot be opened.
  EXPECT_EQ(reason("missing.bfs"), std::strerror(ENOENT));
  // A folder is the case where the name exists and reading still fails, so its reason must differ
  // from that of a missing file.
  std::filesystem::create_directory("folder.bfs");
  EXPECT_EQ(reason("folder.bfs"), std::strerror(EISDIR));
}

TEST(Bfs, ASetCancelFlagEndsTheParseAsCancelledNotAsDamage) {
  const std::string header = dataFile("fo2a-header.bin");
  std::atomic<bool> cancel = false;
  // A flag that is given but not set must leave the result as it is without one.
  EXPECT_EQ(mods::ParseBfs(header, &cancel).files.size(), 6349u);
  cancel = true;
  // The header is sound, so the exception can only come from the flag. Its type of its own lets a
  // caller tell a stopped parse from a bad archive.
  EXPECT_THROW(mods::ParseBfs(header, &cancel), mods::BfsCancelled);
  GameFolder folder;
  GameFolder::write("real.bfs", header);
  EXPECT_THROW(mods::ReadBfs("real.bfs", &cancel), mods::BfsCancelled);
  // A damaged header is still refused for its damage.
  EXPECT_THROW(mods::ParseBfs(header.substr(0, 100), &cancel), mods::BfsError);
}

}  // namespace
