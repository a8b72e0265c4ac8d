// The SSE2 build of xxHash's update step; the build compiles this file alone with -msse2, and
// Xxh3 calls it only on a processor that has SSE2.
#include <cstddef>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace mods {

void xxh3UpdateSse2(void* state, const void* bytes, std::size_t size) {
  XXH3_64bits_update(static_cast<XXH3_state_t*>(state), bytes, size);
}

}  // namespace mods
