/*
 * Checks the wire form of a piece map in both directions, what the map counts, and which damaged
 * forms its reader refuses. The bytes are a 16-bit little-endian count, then one bit a piece,
 * lowest bit first.
 */
#include "lan/piecemap.h"

#include <gtest/gtest.h>

#include <string>

#include "wire_cases.h"

namespace {

using namespace std::string_literals;

lan::PieceMap mapOf(std::size_t count, std::initializer_list<std::size_t> held) {
  lan::PieceMap map(count);
  for (auto i : held) map.set(i);
  return map;
}

TEST(PieceMap, IsThePublishedLayoutAndReadsBack) {
  struct Case {
    lan::PieceMap map;
    // Pieces 0, 3, 8 and 9 of ten give 0x09 (bits 0 and 3), then 0x03 (bits 8 and 9).
    std::string bytes;
  } cases[] = {
      {mapOf(0, {}), "\x00\x00"s},
      {mapOf(1, {0}), "\x01\x00\x01"s},
      {mapOf(10, {0, 3, 8, 9}), "\x0A\x00\x09\x03"s},
      {mapOf(16, {7, 15}), "\x10\x00\x80\x80"s},
      {lan::PieceMap(4096, true), "\x00\x10"s + std::string(512, '\xFF')},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(lan::PieceMapBytes(c.map), c.bytes) << c.map.count();
    EXPECT_EQ(lan::ReadPieceMap(c.bytes), c.map) << c.map.count();
    EXPECT_EQ(lan::ReadPieceMap(c.bytes, c.map.count()), c.map) << c.map.count();
  }
  // The size follows the count, not what is held: 2 + 4096 / 8 = 514 bytes even for an empty map.
  EXPECT_EQ(lan::PieceMapBytes(lan::PieceMap(4096)).size(), lan::kMaxPieceMapBytes);
}

TEST(PieceMap, CountsWhatItHolds) {
  auto map = mapOf(10, {0, 3, 9});
  EXPECT_EQ(map.held(), 3u);
  EXPECT_FALSE(map.whole());
  EXPECT_FALSE(map.has(10)) << "past the count";
  map.set(10);  // past the count: nothing
  EXPECT_EQ(map.held(), 3u);
  EXPECT_TRUE(lan::PieceMap(10, true).whole());
  EXPECT_TRUE(lan::PieceMap().whole()) << "of nothing";
}

TEST(PieceMap, RefusesAnyMapButOneWholeOfItsCount) {
  // 0x07 in the second byte sets bit 10 of a ten-piece map, and 0x80 sets bit 15 of fifteen.
  const Refused cases[] = {
      {"empty", ""},
      {"a cut count", "\x0A"s},
      {"cut bits", "\x0A\x00\x09"s},
      {"a trailing byte", "\x0A\x00\x09\x03\x00"s},
      {"a bit past the count", "\x0A\x00\x09\x07"s},
      {"the last byte's top bit", "\x0F\x00\x00\x80"s},
      {"more than 4,096 pieces", "\x01\x10"s + std::string(513, '\0')},
  };
  for (const auto& c : cases) EXPECT_FALSE(lan::ReadPieceMap(c.bytes)) << c.what;
  // Ten and eleven pieces both take two bytes of bits, so only the count tells them apart.
  EXPECT_FALSE(lan::ReadPieceMap("\x0A\x00\x09\x03"s, 11)) << "another count";
}

}  // namespace
