#include "base/sha256.h"

#include <gtest/gtest.h>

#include "base/error.h"
#include "sha256_vectors.h"

namespace {

TEST(Sha256, GivesTheStandardsExamplesInOnePieceAndInPieces) {
  EXPECT_EQ(sha256_vectors::wrongDigests(), std::vector<std::string>{});
}

// A digest taken twice, or bytes fed after it, would silently stand for other bytes.
TEST(Sha256, AFinishedHasherTakesNothingMore) {
  base::Sha256 hash;
  hash.update("abc");
  EXPECT_EQ(sha256_vectors::hex(hash.finish()), sha256_vectors::vectors()[1].digest);
  EXPECT_THROW(hash.update("d"), base::Error);
  EXPECT_THROW(hash.finish(), base::Error);
}

}  // namespace
