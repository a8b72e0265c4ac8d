// The digest through each vector unit, as processors with AVX2, with SSE2 only and with
// neither compute it, against xxHash's sanity values: its test buffer at lengths around every
// edge of the input's size classes (16, 128, 240 bytes), of the 64-byte stripe, of the 256-byte
// buffer of an update in pieces and of the 1024-byte block.
#include "mods/xxh3.h"

#include <gtest/gtest.h>

#include <string>

#include "xxh3_vectors.h"

namespace {

using Unit = mods::Xxh3::Unit;
using xxh3_vectors::kVectors;
using xxh3_vectors::runsHere;
using xxh3_vectors::sanityBuffer;
using xxh3_vectors::Vector;

struct EveryUnit : testing::TestWithParam<Unit> {};

TEST_P(EveryUnit, GivesTheSanityValuesInOnePieceAndInPieces) {
  if (!runsHere(GetParam())) GTEST_SKIP() << "this processor lacks the unit";
  EXPECT_EQ(xxh3_vectors::wrongDigests(GetParam()), std::vector<std::string>{});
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
