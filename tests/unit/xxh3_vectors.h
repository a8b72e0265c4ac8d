// xxHash's sanity values of XXH3-64, for the tests of the mod-set hash: natively
// (xxh3_test.cpp) and in the 32-bit build under Wine (tests/e2e/xxh3_units.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mods/xxh3.h"

namespace xxh3_vectors {

using Unit = mods::Xxh3::Unit;

// xxHash's sanity buffer: the top byte of a generator that starts at PRIME32 and is
// multiplied by PRIME64 after each byte.
inline std::string sanityBuffer(std::size_t size) {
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

inline bool runsHere(Unit unit) {
  switch (unit) {
    case Unit::Avx2: return __builtin_cpu_supports("avx2");
    case Unit::Sse2: return __builtin_cpu_supports("sse2");
    case Unit::Plain: return true;
  }
  return false;
}

inline std::string hex(std::uint64_t value) {
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) text[i] = "0123456789abcdef"[value & 15];
  return text;
}

// The digest of input fed in pieces of the given size, an empty piece after each.
inline std::uint64_t digestInPieces(Unit unit, std::string_view input, std::size_t piece) {
  mods::Xxh3 hash(unit);
  for (std::size_t at = 0; at < input.size(); at += piece) {
    hash.update(input.substr(at, piece));
    hash.update({});
  }
  return hash.digest();
}

// Each vector that the unit gets wrong, in one piece or in pieces that end on each side of a
// stripe and of the update's buffer; none when all are right.
inline std::vector<std::string> wrongDigests(Unit unit) {
  const std::string buffer = sanityBuffer(4200);
  std::vector<std::string> wrong;
  for (const Vector& v : kVectors) {
    std::string_view input(buffer.data(), v.length);
    for (std::size_t piece :
         {v.length + 1, std::size_t{1}, std::size_t{63}, std::size_t{64}, std::size_t{65},
          std::size_t{255}, std::size_t{256}, std::size_t{257}, std::size_t{1000}}) {
      std::uint64_t got = digestInPieces(unit, input, piece);
      if (got == v.digest) continue;
      wrong.push_back(std::to_string(v.length) + " bytes in pieces of " + std::to_string(piece) +
                      ": " + hex(got) + ", not " + hex(v.digest));
    }
  }
  return wrong;
}

}  // namespace xxh3_vectors
