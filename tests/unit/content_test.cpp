/*
 * Pins the byte layout of piece lists and content IDs, and the inputs their readers must refuse. A
 * three-piece list and its bytes spelled out by hand are compared in both directions; the refusal
 * cases then damage those bytes or serialise lists that break the rule. An ID holds the digest of
 * the serialised list, so a change of layout changes IDs too.
 */
#include "lan/content.h"

#include <gtest/gtest.h>

#include <string>

#include "wire_cases.h"

namespace {

using namespace std::string_literals;
constexpr std::uint32_t kMiB = 1 << 20;

base::Sha256Digest digestOf(std::string_view bytes) { return base::Sha256::of(bytes); }

std::string rawDigest(std::string_view bytes) {
  auto d = digestOf(bytes);
  return std::string(d.begin(), d.end());
}

// Three pieces: 2 MiB and 5 bytes.
const mods::PieceList kList{2 * kMiB + 5, kMiB, {digestOf("a"), digestOf("b"), digestOf("c")}};

// The published bytes of a list: a change here breaks every other version.
const std::string kListBytes = "\x05\x00\x20\x00\x00\x00\x00\x00"s + "\x00\x00\x10\x00"s +
                               "\x03\x00"s + rawDigest("a") + rawDigest("b") + rawDigest("c");

TEST(PieceListBytes, IsThePublishedLayoutAndReadsBack) {
  EXPECT_EQ(lan::PieceListBytes(kList), kListBytes);
  EXPECT_EQ(lan::ReadPieceList(kListBytes), kList);
  EXPECT_EQ(lan::ReadPieceList(kListBytes, kList.size), kList);
  // No pieces is still a valid list, 14 head bytes with a count of zero, unlike the empty input
  // refused below.
  mods::PieceList empty{0, kMiB, {}};
  EXPECT_EQ(lan::ReadPieceList(lan::PieceListBytes(empty)), empty);
  // 32 GiB in 8 MiB pieces makes 4096 digests, so 14 + 4096 * 32 = 131086 bytes. Without ull the
  // shift would overflow int.
  mods::PieceList longest{32ull << 30, 8 * kMiB, std::vector(4096, digestOf("x"))};
  auto bytes = lan::PieceListBytes(longest);
  EXPECT_EQ(bytes.size(), lan::kMaxPieceListBytes);
  EXPECT_EQ(lan::ReadPieceList(bytes), longest);
}

TEST(PieceListBytes, RefusesAnyListButOneWholeByTheRule) {
  // The count is given apart from the size so that the two can disagree: 2 MiB + 5 in 1 MiB pieces
  // needs 3 digests, not 2 or 4. With 2 MiB pieces, 2 digests do fit, so only the piece size is
  // wrong there.
  auto withSize = [](std::uint64_t size, std::uint32_t piece, std::size_t count) {
    return lan::PieceListBytes({size, piece, std::vector(count, digestOf("x"))});
  };
  const Refused cases[] = {
      {"empty", ""},
      {"a cut head", kListBytes.substr(0, 13)},
      {"a cut digest", kListBytes.substr(0, kListBytes.size() - 1)},
      {"a trailing byte", kListBytes + "x"},
      {"a digest short", withSize(2 * kMiB + 5, kMiB, 2)},
      {"a digest too many", withSize(2 * kMiB + 5, kMiB, 4)},
      {"another piece size", withSize(2 * kMiB + 5, 2 * kMiB, 2)},
      {"a count that the bytes do not have",
       kListBytes.substr(0, 12) + "\x04\x00"s + kListBytes.substr(14)},
      {"too large for a list", withSize((32ull << 30) + 1, 8 * kMiB, 4097)},
  };
  for (const auto& c : cases) EXPECT_FALSE(lan::ReadPieceList(c.bytes)) << c.what;
  EXPECT_FALSE(lan::ReadPieceList(kListBytes, kList.size + 1)) << "not the make-up's size";
}

TEST(ContentId, IsTheSameExactlyForTheSameSizeDigestAndList) {
  auto id = lan::ContentOf(kList, 0x1122334455667788);
  EXPECT_EQ(id.size, kList.size);
  EXPECT_EQ(id.xxh3, 0x1122334455667788u);
  EXPECT_EQ(id.list, digestOf(kListBytes));
  EXPECT_EQ(lan::ContentOf(kList, 0x1122334455667788), id);
  auto otherPiece = kList;
  otherPiece.digests[2] = digestOf("d");
  EXPECT_NE(lan::ContentOf(otherPiece, id.xxh3), id);
  EXPECT_NE(lan::ContentOf(kList, id.xxh3 + 1), id);
}

TEST(ContentId, IsFortyEightPublishedBytes) {
  // The size has leading zero bytes and no byte value repeats in the two numbers, so a swapped
  // order or a narrower field shows.
  lan::ContentId id{0x0504030201, 0x1112131415161718, digestOf("a")};
  std::string out;
  lan::wire::putContent(out, id);
  EXPECT_EQ(out,
            "\x01\x02\x03\x04\x05\x00\x00\x00\x18\x17\x16\x15\x14\x13\x12\x11"s + rawDigest("a"));
  lan::wire::Cursor in(out);
  EXPECT_EQ(lan::wire::readContent(in), id);
  EXPECT_TRUE(in.atEnd());
  lan::wire::Cursor cut(std::string_view(out).substr(0, 47));
  EXPECT_FALSE(lan::wire::readContent(cut));
  std::string huge;
  lan::wire::putContent(huge, {(32ull << 30) + 1, 1, digestOf("a")});
  lan::wire::Cursor tooLarge(huge);
  EXPECT_FALSE(lan::wire::readContent(tooLarge)) << "a size that has no list";
}

}  // namespace
