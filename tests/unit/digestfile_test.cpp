#include "mods/digestfile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/cp1251.h"
#include "base/digits.h"
#include "faulty_files.h"
#include "game_folder.h"
#include "mods/xxh3.h"

namespace {

using mods::KnownDigest;

const std::vector<KnownDigest> kRecords = {
    {"patch1.bfs", false, {3, 0x01DB4C6E5A3F2000}, 0x7DAC5BEC59CB038B},
    {"Новый мод.bfs"_cp, false, {UINT64_MAX, -1}, 0},
    {"fo2a.bfs", true, {734003200, 0}, 0x1234567890ABCDEF},
    {"fo2a.bfs", false, {0, INT64_MIN}, 1},
};

// A body of lines signed as the writer signs it, so that only what the test changed is wrong.
std::string signedText(const std::string& body) {
  return body + "sum " + base::hexText(mods::Xxh3::of(body)) + "\r\n";
}

const std::string kHead = "Zandrel digests v1\r\n";
const std::string kLine = "file 3 01DB4C6E5A3F2000 7DAC5BEC59CB038B patch1.bfs\r\n";

TEST(DigestFile, TheTextIsSortedByKindThenNameAndReadsBack) {
  std::string text = mods::DigestText(kRecords);
  EXPECT_EQ(text, signedText(kHead + "file 0 8000000000000000 0000000000000001 fo2a.bfs\r\n" +
                             kLine + "file 18446744073709551615 FFFFFFFFFFFFFFFF " +
                             "0000000000000000 " + "Новый мод.bfs"_cp + "\r\n" +
                             "head 734003200 0000000000000000 1234567890ABCDEF fo2a.bfs\r\n"));
  auto read = mods::ReadDigests(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (std::vector<KnownDigest>{kRecords[3], kRecords[0], kRecords[1], kRecords[2]}));
  EXPECT_EQ(mods::ReadDigests(mods::DigestText({})), std::vector<KnownDigest>{});
}

// A name that could not be read back, or a second record of one kind and name, is left out
// rather than spoil the whole file.
TEST(DigestFile, TheWriterLeavesOutWhatCouldNotBeReadBack) {
  std::vector<KnownDigest> records = {kRecords[0],
                                      {"", false, {}, 5},
                                      {"two\r\nlines.bfs", false, {}, 5},
                                      {std::string(261, 'n'), false, {}, 5},
                                      {"patch1.bfs", false, {9, 9}, 9}};
  auto read = mods::ReadDigests(mods::DigestText(records));
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, std::vector<KnownDigest>{kRecords[0]});
}

TEST(DigestFile, EveryKindOfDamageIsRefusedWhole) {
  const std::string good = signedText(kHead + kLine);
  ASSERT_TRUE(mods::ReadDigests(good));
  const std::string cases[] = {
      "",
      "Zandrel mods v1 0HGJ-95J2\r\n",               // foreign
      signedText("Zandrel digests v0\r\n" + kLine),  // older
      signedText("Zandrel digests v3\r\n" + kLine),  // later
      signedText("Zandrel digests v2\r\n" + kLine),  // the later form without its piece lists
      good + "x",                                    // after the sum
      good + good,                                   // twice
      signedText(kHead + "file 3 01db4c6e5a3f2000 7DAC5BEC59CB038B patch1.bfs\r\n"),
      signedText(kHead + "file 03 01DB4C6E5A3F2000 7DAC5BEC59CB038B patch1.bfs\r\n"),
      signedText(kHead + "file +3 01DB4C6E5A3F2000 7DAC5BEC59CB038B patch1.bfs\r\n"),
      signedText(kHead + "file 18446744073709551616 01DB4C6E5A3F2000 7DAC5BEC59CB038B a\r\n"),
      signedText(kHead + "file 3 1DB4C6E5A3F2000 7DAC5BEC59CB038B patch1.bfs\r\n"),
      signedText(kHead + "file 3 01DB4C6E5A3F2000 7DAC5BEC59CB038B\r\n"),   // no name
      signedText(kHead + "file 3 01DB4C6E5A3F2000 7DAC5BEC59CB038B \r\n"),  // empty name
      signedText(kHead + "file 3 01DB4C6E5A3F2000 7DAC5BEC59CB038B a\tb\r\n"),
      signedText(kHead + "data 3 01DB4C6E5A3F2000 7DAC5BEC59CB038B patch1.bfs\r\n"),
      signedText(kHead + "file  3 01DB4C6E5A3F2000 7DAC5BEC59CB038B patch1.bfs\r\n"),
      signedText(kHead + kLine + kLine),                                             // twice
      signedText(kHead + "head 1 0000000000000000 0000000000000000 a\r\n" + kLine),  // order
      signedText(kHead + "\r\n" + kLine),                                            // blank line
      signedText("Zandrel digests v1\n" + kLine),                                    // LF alone
      kHead + kLine + "sum 0000000000000000\r\n",                                    // wrong sum
      kHead + kLine + "sum " + good.substr(good.size() - 18, 16) + "\n",
  };
  for (const auto& text : cases) EXPECT_FALSE(mods::ReadDigests(text)) << text;
  // Cut anywhere, or with any one byte changed, it no longer reads.
  for (std::size_t n = 0; n < good.size(); ++n) {
    EXPECT_FALSE(mods::ReadDigests(good.substr(0, n))) << n;
    std::string changed = good;
    changed[n] ^= 0x20;
    EXPECT_FALSE(mods::ReadDigests(changed)) << n;
  }
}

// patch1.bfs of kRecords in two pieces: 1 MiB and 2 bytes.
constexpr std::uint64_t kTwoPieces = (1 << 20) + 2;
const KnownDigest kPieced{
    "patch1.bfs", false, {kTwoPieces, 0x01DB4C6E5A3F2000}, 0x7DAC5BEC59CB038B};
const mods::KnownPieces kPieces{
    "patch1.bfs",
    kPieced.stamp,
    {kTwoPieces, 1 << 20, {base::Sha256::of("a"), base::Sha256::of("b")}}};
const std::string kPiecedLine = "file 1048578 01DB4C6E5A3F2000 7DAC5BEC59CB038B patch1.bfs\r\n";
const std::string kPiecesLine =
    "pieces 1048578 01DB4C6E5A3F2000 1048576 "
    "CA978112CA1BBDCAFAC231B39A23DC4DA786EFF8147C4E72B9807785AFEE48BB"
    "3E23E8160039594A33894F6564E1B1348BBD7A0088D42C4ACB73EEAED59C009D patch1.bfs\r\n";

TEST(DigestFile, PieceListsComeInTheSecondVersionBesideTheirArchivesDigest) {
  std::string text = mods::DigestText({kPieced, kRecords[2]}, {kPieces});
  EXPECT_EQ(text, signedText("Zandrel digests v2\r\n" + kPiecedLine +
                             "head 734003200 0000000000000000 1234567890ABCDEF fo2a.bfs\r\n" +
                             kPiecesLine));
  auto read = mods::ReadDigestRecords(text);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, (mods::DigestRecords{{kPieced, kRecords[2]}, {kPieces}}));
  EXPECT_EQ(mods::ReadDigests(text), (std::vector<KnownDigest>{kPieced, kRecords[2]}));
  // Without piece lists the file stays in the first version, for launchers that read only it.
  EXPECT_EQ(mods::DigestText({kPieced}), signedText(kHead + kPiecedLine));
  EXPECT_EQ(mods::ReadDigestRecords(mods::DigestText({kPieced})),
            (mods::DigestRecords{{kPieced}, {}}));
}

TEST(DigestFile, APieceListIsWrittenOnlyWithTheDigestOfItsArchiveAsItStands) {
  auto with = [](auto change) {
    auto p = kPieces;
    change(p);
    return p;
  };
  struct Case {
    const char* what;
    std::vector<KnownDigest> records;
    mods::KnownPieces pieces;
  } cases[] = {
      {"no digest of its archive", {kRecords[2]}, kPieces},
      {"a digest of another stamp", {kPieced}, with([](auto& p) { p.stamp.writeTime = 1; })},
      {"of another size", {kPieced}, with([](auto& p) { p.list.size = 3, p.stamp.size = 3; })},
      {"a header's digest alone", {{"patch1.bfs", true, kPieced.stamp, 1}}, kPieces},
      {"no piece", {{"patch1.bfs", false, {0, 0}, 1}}, {"patch1.bfs", {0, 0}, {0, 1 << 20, {}}}},
      {"off the rule", {kPieced}, with([](auto& p) { p.list.digests.pop_back(); })},
      {"a name that does not read back", {kPieced}, with([](auto& p) { p.file = "a\r\nb"; })},
  };
  for (const auto& c : cases) {
    auto read = mods::ReadDigestRecords(mods::DigestText(c.records, {c.pieces}));
    ASSERT_TRUE(read) << c.what;
    EXPECT_EQ(read->pieces, std::vector<mods::KnownPieces>{}) << c.what;
  }
  auto twice = mods::ReadDigestRecords(
      mods::DigestText({kPieced}, {kPieces, with([](auto& p) { p.list.digests[1] = {}; })}));
  ASSERT_TRUE(twice);
  EXPECT_EQ(twice->pieces, std::vector<mods::KnownPieces>{kPieces}) << "the first of a name";
}

TEST(DigestFile, EveryDamageToAPieceListIsRefusedWhole) {
  const std::string body = "Zandrel digests v2\r\n" + kPiecedLine;
  ASSERT_TRUE(mods::ReadDigestRecords(signedText(body + kPiecesLine)));
  auto changed = [&](std::string_view from, std::string_view to) {
    std::string line = kPiecesLine;
    line.replace(line.find(from), from.size(), to);
    return signedText(body + line);
  };
  const std::string cases[] = {
      signedText(kHead + kPiecedLine + kPiecesLine),                     // in the first version
      signedText("Zandrel digests v2\r\n" + kPiecesLine + kPiecedLine),  // before the digests
      signedText(body + kPiecesLine + kPiecesLine),                      // twice
      changed("CA978112", "ca978112"),                                   // lower case
      changed("CA978112", "CA97811"),                                    // a digit short
      changed("CA978112", "CA978112C"),                                  // a digit more
      changed("CA978112", "CG978112"),                                   // no digit
      changed(" 1048576 ", " 2097152 "),                                 // another piece size
      changed(" 1048576 ", " 01048576 "),
      changed(" 1048578 ", " 1048579 "),    // another size
      changed(" patch1.bfs", " fo2a.bfs"),  // no digest of it
      changed(" patch1.bfs", ""),           // no name
      changed("3E23E816", "\r\n3E23E816"),  // cut in two
  };
  for (const auto& text : cases) EXPECT_FALSE(mods::ReadDigestRecords(text)) << text;
}

// The file in a game folder; each save that reaches the system is counted by its temporary
// file.
struct DigestFileOnDisk : testing::Test {
  GameFolder folder;
  FaultyFiles counted{{Fault::None}};
  mods::DigestFile file;
};

TEST_F(DigestFileOnDisk, ASaveWritesOnlyRecordsThatChanged) {
  EXPECT_TRUE(file.load().empty());
  file.save({});  // none on file, none to keep
  EXPECT_FALSE(std::filesystem::exists(mods::kDigestFile));
  file.save(kRecords);
  file.save({kRecords[3], kRecords[2], kRecords[1], kRecords[0]});  // the same, in another order
  EXPECT_EQ(counted.created.size(), 1u);
  mods::DigestFile next;  // the next run
  auto loaded = next.load();
  EXPECT_EQ(loaded.size(), kRecords.size());
  next.save(loaded);
  EXPECT_EQ(counted.created.size(), 1u);
  next.save({kRecords[0]});  // one archive left
  EXPECT_EQ(counted.created.size(), 2u);
  EXPECT_EQ(mods::DigestFile().load(), std::vector<KnownDigest>{kRecords[0]});
  EXPECT_TRUE(GameFolder::temporaries().empty());
}

// A restart hashes no archive again: its list comes back with the digests, and stays while its
// archive's digest does.
TEST_F(DigestFileOnDisk, PieceListsAreKeptUntilTheirArchivesDigestGoes) {
  file.load();
  file.save({kPieced, kRecords[2]}, {kPieces});
  mods::DigestFile next;
  EXPECT_EQ(next.load(), (std::vector<KnownDigest>{kPieced, kRecords[2]}));
  EXPECT_EQ(next.pieces(), std::vector<mods::KnownPieces>{kPieces});
  next.save({kPieced});  // the code's round, which knows nothing of piece lists
  EXPECT_EQ(mods::ReadDigestRecords(GameFolder::read(mods::kDigestFile)),
            (mods::DigestRecords{{kPieced}, {kPieces}}));
  next.save({kRecords[2]});  // the archive changed or went
  EXPECT_EQ(GameFolder::read(mods::kDigestFile), mods::DigestText({kRecords[2]}));
  mods::DigestFile third;
  third.load();
  EXPECT_TRUE(third.pieces().empty());
}

// Whatever the file holds that does not read is trusted in nothing and rewritten at the next
// save, even with no records to keep; one too large is not read at all.
TEST_F(DigestFileOnDisk, AFileThatDoesNotReadIsIgnoredAndRewritten) {
  std::string full = mods::DigestText(kRecords);
  std::string huge;  // records in order: names of one length
  for (int i = 1000000; huge.size() <= mods::kDigestFileLimit; ++i)
    huge += "file 1 0000000000000000 0000000000000000 " + std::to_string(i) + ".bfs\r\n";
  const std::string cases[] = {"", "garbage", full.substr(0, full.size() - 1),
                               signedText(kHead + huge)};
  for (const auto& bad : cases) {
    GameFolder::write(mods::kDigestFile, bad);
    mods::DigestFile damaged;
    EXPECT_TRUE(damaged.load().empty());
    damaged.save({});
    EXPECT_EQ(GameFolder::read(mods::kDigestFile), mods::DigestText({}));
  }
  // Just within the limit, it reads.
  huge.resize(mods::kDigestFileLimit - 4096);
  huge.resize(huge.rfind("\r\n") + 2);
  GameFolder::write(mods::kDigestFile, signedText(kHead + huge));
  EXPECT_FALSE(file.load().empty());
}

// Records whose file is exactly size bytes long: long names of one length, so that there are
// few, and a last one of 11 to 253 bytes that makes up the rest.
std::vector<KnownDigest> recordsOfSize(std::size_t size) {
  constexpr std::size_t kHead = 43, kName = 200;  // "file 1 <16> <16> " and CR LF; the name
  const std::string padding(kName - 11, 'x');
  const std::size_t body = size - mods::DigestText({}).size();
  std::vector<KnownDigest> records;
  for (std::size_t i = 0; i < (body - kHead - 11) / (kHead + kName); ++i)
    records.push_back({std::to_string(1000000 + i) + padding + ".bfs", false, {1, 0}, 0});
  std::size_t last = body - records.size() * (kHead + kName) - kHead;
  records.push_back({"2" + std::string(last - 5, 'x') + ".bfs", false, {1, 0}, 0});
  return records;
}

// The README's limit, as a number of its own: a file of 16 MiB loads, one byte more does not.
TEST_F(DigestFileOnDisk, AFileOfExactly16MiBLoadsAndOneByteMoreIsIgnored) {
  constexpr std::size_t k16MiB = 16 * 1024 * 1024;
  struct Case {
    std::size_t size;
    bool loads;
  } cases[] = {{k16MiB, true}, {k16MiB + 1, false}};
  for (const auto& c : cases) {
    auto records = recordsOfSize(c.size);
    std::string text = mods::DigestText(records);
    ASSERT_EQ(text.size(), c.size);
    GameFolder::write(mods::kDigestFile, text);
    EXPECT_EQ(mods::DigestFile().load().size(), c.loads ? records.size() : 0) << c.size;
  }
}

// No message and no exception: the launcher goes on without the file, and tries again.
TEST(DigestFileFaults, AFileThatCannotBeWrittenIsLeftAsItIs) {
  for (auto kind : {Fault::AccessDenied, Fault::DiskFull, Fault::FailedReplace}) {
    GameFolder folder;
    GameFolder::write(mods::kDigestFile, mods::DigestText({kRecords[0]}));
    mods::DigestFile file;
    ASSERT_EQ(file.load().size(), 1u);
    {
      FaultyFiles faulty{{kind}};
      EXPECT_NO_THROW(file.save(kRecords));
    }
    EXPECT_EQ(GameFolder::read(mods::kDigestFile), mods::DigestText({kRecords[0]}));
    EXPECT_TRUE(GameFolder::temporaries().empty());
    file.save(kRecords);  // the fault gone, the same records are written
    EXPECT_EQ(mods::DigestFile().load().size(), kRecords.size());
  }
}

}  // namespace
