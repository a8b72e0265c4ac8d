/*
 * Checks the two files that stand beside an archive while it is being fetched: how they are named,
 * how the record is written and read back, and which pieces of the data still count. The helpers
 * make one three-piece archive, its piece list and a record that claims the last two pieces. The
 * damage cases edit the written bytes and mostly sign them again, so that the sum matches and
 * another check has to refuse them. The last test sets a record against a data file and keeps a
 * piece only if it is both claimed and intact.
 */
#include "lan/partial.h"

#include <gtest/gtest.h>

#include <string>

#include "base/cp1251.h"
#include "base/files.h"
#include "game_folder.h"
#include "lan/wire.h"
#include "mods/archivename.h"
#include "mods/xxh3.h"
#include "wire_cases.h"

namespace {

using namespace std::string_literals;
constexpr std::uint32_t kMiB = 1 << 20;

TEST(PartialNames, AreNeverAnArchivesNorFoundAsOne) {
  // The long name is the longest that fits: 245 letters and ".bfs" make 249 characters, and
  // ".zpart" brings them to 255.
  struct Case {
    std::string archive, data, record;
  } cases[] = {
      {"a.bfs", "a.bfs.zpart", "a.bfs.zrec"},
      {"Машины.BFS"_cp, "Машины.BFS.zpart"_cp, "Машины.BFS.zrec"_cp},
      {std::string(245, 'n') + ".bfs", std::string(245, 'n') + ".bfs.zpart",
       std::string(245, 'n') + ".bfs.zrec"},
  };
  for (const auto& c : cases) {
    auto names = lan::PartialNamesOf(c.archive);
    ASSERT_TRUE(names) << c.archive;
    EXPECT_EQ(*names, (lan::PartialNames{c.data, c.record}));
    // Both names have to fail as archive names, or a half-fetched file could be taken for a mod,
    // and both have to lead back to the archive.
    for (const auto& name : {names->data, names->record}) {
      EXPECT_EQ(mods::ArchiveNameFault(name), mods::NameFault::NotArchive) << name;
      EXPECT_FALSE(base::matchesWildcard<char>("*.bfs", name)) << name;
      EXPECT_EQ(lan::ArchiveOfPartial(name), c.archive) << name;
    }
  }
  // The 8.3 short names that Windows gives them end in the ending's first three letters.
  EXPECT_FALSE(base::matchesWildcard<char>("*.bfs", "ABFS~1.ZPA"));
  EXPECT_FALSE(base::matchesWildcard<char>("*.bfs", "ABFS~1.ZRE"));
  EXPECT_EQ(lan::ArchiveOfPartial("A.BFS.ZPART"), "A.BFS") << "letter case aside";
}

TEST(PartialNames, ThereAreNoneForANameThatIsNoArchiveOrTooLong) {
  // The last name is one letter too long: 246 + 4 + 6 = 256 characters with ".zpart".
  for (std::string archive : {""s, "a.txt"s, "..\\a.bfs"s, "NUL.bfs"s, "patch1.bfs"s,
                              "ABCDEF~1.BFS"s, std::string(246, 'n') + ".bfs"})
    EXPECT_FALSE(lan::PartialNamesOf(archive)) << archive;
  // The ending has to be whole and last, and what stands before it has to be a name that could get
  // partial files, which "a" and patch1.bfs are not.
  for (std::string name : {"a.bfs", "a.zpart", ".zpart", "a.bfs.zpart.tmp", "a.bfs.zpar",
                           "patch1.bfs.zpart", "a.bfs.zrecx"})
    EXPECT_FALSE(lan::ArchiveOfPartial(name)) << name;
}

// Three pieces: 2 MiB and 5 bytes, the second and third held.
std::string archiveBytes() {
  std::string bytes(2 * kMiB + 5, 'x');
  // Without a letter of its own, the second piece would have the same digest as the first, and a
  // mix-up of the two would pass unseen.
  bytes[0] = 'a', bytes[kMiB] = 'b', bytes[2 * kMiB] = 'c';
  return bytes;
}
mods::PieceList listOf(std::string_view archive) {
  // Digests are taken at offsets 0, 1 MiB and 2 MiB. substr stops at the end of the text, so the
  // last one covers 5 bytes.
  mods::PieceList list{archive.size(), kMiB, {}};
  for (std::size_t at = 0; at < archive.size(); at += kMiB)
    list.digests.push_back(base::Sha256::of(archive.substr(at, kMiB)));
  return list;
}
lan::PartialRecord recordOf(std::string_view archive) {
  lan::PartialRecord record{mods::Xxh3::of(archive), listOf(archive), lan::PieceMap(3)};
  // Bits 1 and 2 make the map byte 0x06, which the damage cases below rely on.
  record.held.set(1), record.held.set(2);
  return record;
}

// Bytes signed as the writer signs them, so that only what the test changed is wrong.
std::string signedBytes(std::string body) {
  // The sum is worked out before putInt appends its 8 bytes, so it covers the body alone.
  lan::wire::putInt(body, mods::Xxh3::of(body), 8);
  return body;
}

TEST(PartialRecord, ReadsBackAsWritten) {
  auto record = recordOf(archiveBytes());
  auto bytes = lan::PartialRecordBytes(record);
  EXPECT_EQ(bytes.substr(0, 5), "ZPRT\x01"s);
  EXPECT_EQ(bytes, signedBytes(bytes.substr(0, bytes.size() - 8)));
  EXPECT_EQ(lan::ReadPartialRecord(bytes), record);
  EXPECT_EQ(lan::ReadPartialRecord(bytes)->content(), lan::ContentOf(record.list, record.xxh3));
  // 4096 pieces of 8 MiB are exactly 32 GiB. The size is written with ull because 32 << 30 does
  // not fit an int.
  lan::PartialRecord largest{1,
                             {32ull << 30, 8 * kMiB, std::vector(4096, record.list.digests[0])},
                             lan::PieceMap(4096, true)};
  // The limit is met to the byte, so a smaller one would refuse a valid record.
  EXPECT_EQ(lan::PartialRecordBytes(largest).size(), lan::kMaxPartialRecord);
  EXPECT_EQ(lan::ReadPartialRecord(lan::PartialRecordBytes(largest)), largest);
}

TEST(PartialRecord, EveryKindOfDamageIsRefusedWhole) {
  auto record = recordOf(archiveBytes());
  const std::string good = lan::PartialRecordBytes(record);
  const std::string body = good.substr(0, good.size() - 8);
  const std::string list = lan::PieceListBytes(record.list);
  // 13 bytes stand before the piece list, the magic and the version being the first five. The map
  // follows the list directly.
  const std::size_t mapAt = 13 + list.size();
  auto withList = [&](const mods::PieceList& other) {
    return signedBytes(body.substr(0, 13) + lan::PieceListBytes(other) + body.substr(mapAt));
  };
  // The list still states 2 MiB and 5 bytes, which takes three digests, but now has two.
  auto shortList = record.list;
  shortList.digests.pop_back();
  // The map is a two-byte count, low byte first, and then the bits. With a count of 3, 0x0E also
  // sets bit 3, for a piece that does not exist.
  const Refused cases[] = {
      {"empty", ""},
      {"another magic", signedBytes("ZPRX" + body.substr(4))},
      {"a later version", signedBytes("ZPRT\x02" + body.substr(5))},
      {"a wrong sum", body + "\0\0\0\0\0\0\0\0"s},
      {"no sum", body},
      {"a byte past the sum", good + "x"},
      {"a byte before the sum", signedBytes(body + "x")},
      {"no map", signedBytes(body.substr(0, mapAt))},
      {"a map of another count", signedBytes(body.substr(0, mapAt) + "\x04\x00\x06"s)},
      {"a bit past the count", signedBytes(body.substr(0, mapAt) + "\x03\x00\x0E"s)},
      {"a list off the rule", withList(shortList)},
      {"a cut list", signedBytes(body.substr(0, 20))},
      {"larger than any record", signedBytes(body + std::string(lan::kMaxPartialRecord, '\0'))},
  };
  for (const auto& c : cases) EXPECT_FALSE(lan::ReadPartialRecord(c.bytes)) << c.what;
  // Cut anywhere, or with any one byte changed, it no longer reads.
  for (std::size_t n = 0; n < good.size(); n += n < 100 ? 1 : 997) {
    EXPECT_FALSE(lan::ReadPartialRecord(good.substr(0, n))) << n;
    std::string changed = good;
    // Turning over one bit always gives a different byte, whatever stood there.
    changed[n] ^= 0x01;
    EXPECT_FALSE(lan::ReadPartialRecord(changed)) << n;
  }
}

// The data file as a cut fetch left it: its second piece whole, its third changed on disk
// since, its first never written.
TEST(CheckedPieces, KeepsOnlyThePiecesThatStillMatchTheirList) {
  GameFolder folder;
  const std::string archive = archiveBytes();
  auto record = recordOf(archive);
  record.held.set(0);  // a map may claim more than the data holds
  std::atomic<bool> cancel{false};
  {
    base::RandomAccessFile data("a.bfs.zpart");
    // Writing starts at 1 MiB, so the first piece has no bytes of its own although the record
    // claims it.
    data.write(kMiB, std::string_view(archive).substr(kMiB, kMiB));
    data.write(2 * kMiB, "cxxxy");
    auto checked = lan::CheckedPieces(record, data, cancel);
    EXPECT_FALSE(checked.has(0)) << "never written";
    EXPECT_TRUE(checked.has(1));
    EXPECT_FALSE(checked.has(2)) << "changed";
    // The third piece matches again. The second is still intact on disk, but its claim is
    // withdrawn, so it must not come back.
    data.write(2 * kMiB, "cxxxx");
    record.held.set(1, false);
    checked = lan::CheckedPieces(record, data, cancel);
    EXPECT_FALSE(checked.has(1)) << "not claimed, not read";
    EXPECT_TRUE(checked.has(2));
    cancel = true;
    // Cancelled before the start, the check keeps nothing, not even the third piece, which would
    // have matched. The map still has room for three.
    EXPECT_EQ(lan::CheckedPieces(record, data, cancel), lan::PieceMap(3));
  }
}

}  // namespace
