// The digest through each vector unit, as processors with AVX2, with SSE2 only and with
// neither compute it, against xxHash's sanity values: its test buffer at lengths around every
// edge of the input's size classes (16, 128, 240 bytes), of the 64-byte stripe, of the 256-byte
// buffer of an update in pieces and of the 1024-byte block.
#include "mods/xxh3.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Unit = mods::Xxh3::Unit;

// xxHash's sanity buffer: the top byte of a generator that starts at PRIME32 and is
// multiplied by PRIME64 after each byte.
std::string sanityBuffer(std::size_t size) {
  std::string bytes(size, '\0');
  std::uint64_t generator = 2654435761u;
  for (char& b : bytes) {
    b = static_cast<char>(generator >> 56);
    generator *= 11400714785074694797u;
  }
  return bytes;
}

// The lengths marked are those that xxHash's own sanity check lists, and the values agree;
// every value comes from Debian's xxhsum 0.8.1, not from this code:
// `head -c LENGTH buffer | xxhsum -H3`, the buffer written by the generator above.
struct Vector {
  std::size_t length;
  std::uint64_t digest;
};
constexpr Vector kVectors[] = {
    {0, 0x2d06800538d394c2},                                                            // published
    {1, 0xc44bdff4074eecdb},                                                            // published
    {3, 0x54247382a8d6b94d},    {4, 0xe5dc74bc51848a51},    {6, 0x27b56a84cd2d7325},    // published
    {8, 0x24ccc9acaa9f65e4},    {9, 0x14d5001c15dd3f2b},    {12, 0xa713daf0dfbb77e7},   // published
    {16, 0x981b17d36c7498c9},   {17, 0x796f5acd3a60f862},   {24, 0xa3fe70bf9d3510eb},   // published
    {48, 0x397da259ecba1f11},                                                           // published
    {80, 0xbcdefbbb2c47c90a},                                                           // published
    {128, 0xfcff24126754d861},  {129, 0x98f1b0a679a2ca29},  {195, 0xcd94217ee362ec3a},  // published
    {240, 0x81c3c2b67f568ccf},  {241, 0xc5a639ecd2030e5e},  {255, 0xe98f979f4ed8a197},
    {256, 0x55de574ad89d0ac5},  {257, 0xb17fd5a8ae75bb0b},  {319, 0x0fcaa9e59ec5a883},
    {320, 0x75620d350ff5c694},  {321, 0x2d8c7e2634ab900a},  {403, 0xcdeb804d65c6dea4},  // published
    {512, 0x617e49599013cb6b},                                                          // published
    {1023, 0x87a8f7b2f2e22496}, {1024, 0xdd85c9b5c1109c5c}, {1025, 0xd870c0fa13211c6a},
    {1087, 0x047f181e7c8a41b9}, {1088, 0xcc1450ea6b52a8f4}, {1089, 0xef727b2effc4cc8c},
    {2047, 0xb36ece19fca2197f}, {2048, 0xdd59e2c3a5f038e0},  // published
    {2049, 0xd3afa4329779b921}, {2240, 0x6e73a90539cf2948},  // published
    {2367, 0xcb37aeb9e5d361ed},                              // published
    {3071, 0xea91dba6a78e984a}, {3072, 0x696bf231f32ab848}, {3073, 0xbb5cd7893718d93d},
    {4095, 0x3044187222ab0efb}, {4096, 0xe91206429d1f48f9}, {4097, 0xdac80d543e339451},
    {4200, 0x65955451a0bd1810},
};

bool runsHere(Unit unit) {
  switch (unit) {
    case Unit::Avx2: return __builtin_cpu_supports("avx2");
    case Unit::Sse2: return __builtin_cpu_supports("sse2");
    case Unit::Plain: return true;
  }
  return false;
}

struct EveryUnit : testing::TestWithParam<Unit> {};

TEST_P(EveryUnit, GivesTheSanityValuesInOnePieceAndInPieces) {
  if (!runsHere(GetParam())) GTEST_SKIP() << "this processor lacks the unit";
  const std::string buffer = sanityBuffer(4200);
  for (const Vector& v : kVectors) {
    std::string_view input(buffer.data(), v.length);
    mods::Xxh3 whole(GetParam());
    whole.update(input);
    EXPECT_EQ(whole.digest(), v.digest) << v.length << " bytes in one piece";
    // Pieces that end on each side of a stripe and of the update's buffer, and an empty one.
    for (std::size_t piece : {1, 63, 64, 65, 255, 256, 257, 1000}) {
      mods::Xxh3 pieces(GetParam());
      for (std::size_t at = 0; at < input.size(); at += piece) {
        pieces.update(input.substr(at, piece));
        pieces.update({});
      }
      EXPECT_EQ(pieces.digest(), v.digest) << v.length << " bytes in pieces of " << piece;
    }
  }
}

std::string unitName(const testing::TestParamInfo<Unit>& info) {
  constexpr const char* kNames[] = {"Avx2", "Sse2", "Plain"};
  return kNames[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(Xxh3, EveryUnit, testing::Values(Unit::Avx2, Unit::Sse2, Unit::Plain),
                         unitName);

TEST(Xxh3, TheDigestInOnePieceGivesTheSanityValues) {
  const std::string buffer = sanityBuffer(4200);
  for (const Vector& v : kVectors)
    EXPECT_EQ(mods::Xxh3::of({buffer.data(), v.length}), v.digest) << v.length << " bytes";
}

}  // namespace
