/*
 * Checks how an archive is split into pieces: the piece size chosen from the archive's size, the
 * rule that a list must follow, the span and digest of one piece, and the hashing of a file on
 * disk. The list ties these together, as its size and piece size give each span and its digests
 * are what a piece's bytes are checked against. The hashing tests work on relative paths inside a
 * temporary game folder, which has to exist before a file is written.
 */
#include "mods/pieces.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "game_folder.h"

namespace {

// 64-bit on purpose: sizes such as 32 GiB don't fit in 32 bits.
constexpr std::uint64_t kMiB = 1 << 20, kGiB = kMiB << 10;

TEST(PieceSize, IsTheSmallestPowerOfTwoOfAThousandthClampedToOneToEightMiB) {
  struct Case {
    std::uint64_t size;
    std::uint64_t piece, count;
  } cases[] = {
      {0, kMiB, 0},
      {1, kMiB, 1},
      {kMiB, kMiB, 1},
      {kMiB + 1, kMiB, 2},
      {kGiB, kMiB, 1024},
      {kGiB + 1, 2 * kMiB, 513},
      {2 * kGiB, 2 * kMiB, 1024},
      {2 * kGiB + 1, 4 * kMiB, 513},
      {4 * kGiB, 4 * kMiB, 1024},
      {4 * kGiB + 1, 8 * kMiB, 513},
      {32 * kGiB, 8 * kMiB, 4096},
      {32 * kGiB + 1, 8 * kMiB, 4097},
      {UINT64_MAX, 8 * kMiB, UINT64_MAX / (8 * kMiB) + 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mods::PieceSize(c.size), c.piece) << c.size;
    EXPECT_EQ(mods::PieceCount(c.size), c.count) << c.size;
  }
}

base::Sha256Digest digestOf(char c) { return base::Sha256::of(std::string(1, c)); }

TEST(PieceList, FollowsTheRuleOnlyWithItsPieceSizeAndOneDigestAPiece) {
  auto list = [](std::uint64_t size, std::uint32_t piece, std::size_t count) {
    return mods::PieceList{size, piece, std::vector<base::Sha256Digest>(count, digestOf('a'))};
  };
  EXPECT_TRUE(mods::FollowsTheRule(list(0, kMiB, 0)));
  EXPECT_TRUE(mods::FollowsTheRule(list(3 * kMiB + 1, kMiB, 4)));
  EXPECT_TRUE(mods::FollowsTheRule(list(32 * kGiB, 8 * kMiB, 4096)));
  EXPECT_FALSE(mods::FollowsTheRule(list(3 * kMiB + 1, kMiB, 3)));          // a piece short
  EXPECT_FALSE(mods::FollowsTheRule(list(3 * kMiB + 1, kMiB, 5)));          // one too many
  // Two digests do fit 3 MiB in 2 MiB pieces, so the piece size alone breaks the rule here.
  EXPECT_FALSE(mods::FollowsTheRule(list(3 * kMiB, 2 * kMiB, 2)));          // another piece size
  EXPECT_FALSE(mods::FollowsTheRule(list(32 * kGiB + 1, 8 * kMiB, 4097)));  // too many for a list
}

TEST(PieceList, APieceIsItsSpanAndItsDigest) {
  std::string archive(2 * kMiB + 5, 'x');
  // Makes the second piece differ from the first; two equal pieces would have one digest, and the
  // check for another piece's bytes could not fail.
  archive[kMiB] = 'y';
  mods::PieceList list{archive.size(), kMiB, {}};
  // substr stops at the end of the archive, so the third piece is hashed over its 5 bytes only.
  for (std::size_t i = 0; i < 3; ++i)
    list.digests.push_back(base::Sha256::of(std::string_view(archive).substr(i * kMiB, kMiB)));
  EXPECT_EQ(mods::SpanOf(list, 1).offset, kMiB);
  EXPECT_EQ(mods::SpanOf(list, 1).length, kMiB);
  EXPECT_EQ(mods::SpanOf(list, 2).offset, 2 * kMiB);
  EXPECT_EQ(mods::SpanOf(list, 2).length, 5u);
  EXPECT_EQ(mods::SpanOf(list, 3).length, 0u);
  std::string_view second = std::string_view(archive).substr(kMiB, kMiB);
  EXPECT_TRUE(mods::IsPiece(list, 1, second));
  EXPECT_TRUE(mods::IsPiece(list, 2, "xxxxx"));
  EXPECT_FALSE(mods::IsPiece(list, 0, second)) << "another piece's bytes";
  EXPECT_FALSE(mods::IsPiece(list, 2, "xxxx")) << "cut";
  EXPECT_FALSE(mods::IsPiece(list, 2, "xxxxxx")) << "longer";
  EXPECT_FALSE(mods::IsPiece(list, 2, "xxxxy")) << "one byte other";
  // The span past the end has length 0, which an empty string matches, so the index has to be
  // checked as well.
  EXPECT_FALSE(mods::IsPiece(list, 3, "")) << "past the last";
}

TEST(HashPieces, ListsEachPieceOfAFileWithTheStampItWasReadAt) {
  GameFolder folder;
  std::string archive(2 * kMiB + 5, 'x');
  // Gives the first two pieces different digests, so a wrong order would show.
  archive[3] = 'a', archive[kMiB + 3] = 'b';
  GameFolder::write("a.bfs", archive);
  std::atomic<bool> cancel{false};
  auto hashed = mods::HashPieces("a.bfs", cancel);
  ASSERT_TRUE(hashed);
  EXPECT_EQ(hashed->stamp, base::fileStamp("a.bfs"));
  EXPECT_EQ(hashed->list.size, archive.size());
  EXPECT_EQ(hashed->list.pieceSize, kMiB);
  ASSERT_EQ(hashed->list.digests.size(), 3u);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(hashed->list.digests[i],
              base::Sha256::of(std::string_view(archive).substr(i * kMiB, kMiB)))
        << i;
  // An empty file is a success with no digests, unlike a failure, which gives no result.
  GameFolder::write("empty.bfs", "");
  auto empty = mods::HashPieces("empty.bfs", cancel);
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->list.digests.empty());
}

TEST(HashPieces, GivesNoListOfWhatCannotBeReadWholeOrWhenCancelled) {
  GameFolder folder;
  GameFolder::write("a.bfs", std::string(kMiB + 1, 'x'));
  std::filesystem::create_directory("folder.bfs");
  std::atomic<bool> cancel{false};
  EXPECT_FALSE(mods::HashPieces("missing.bfs", cancel));
  EXPECT_FALSE(mods::HashPieces("folder.bfs", cancel));
  // The file is readable and the flag is set before the call, so only the flag can be the cause.
  cancel = true;
  EXPECT_FALSE(mods::HashPieces("a.bfs", cancel));
}

}  // namespace
