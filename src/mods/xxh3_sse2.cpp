// xxHash's update step built for SSE2: the build compiles this file alone with -msse2, and
// Xxh3 calls it only on a processor that has SSE2. It includes no C++ header, whose inline
// functions could reach the rest of the program built for SSE2.
#include <stddef.h>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace mods {

void xxh3UpdateSse2(void* state, const void* bytes, size_t size) {
  XXH3_64bits_update(static_cast<XXH3_state_t*>(state), bytes, size);
}

}  // namespace mods
