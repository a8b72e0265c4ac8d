/*
 * Hashes one whole buffer with a hasher made for it alone.
 */
#include "base/sha256.h"

namespace base {

Sha256Digest Sha256::of(std::string_view bytes) {
  Sha256 hash;
  hash.update(bytes);
  return hash.finish();
}

}  // namespace base
