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
      signedText("Zandrel digests v2\r\n" + kLine),  // later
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
