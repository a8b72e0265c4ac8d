// xxHash's update step built for AVX2: the build compiles this file alone with -mavx2, and
// Xxh3 calls it only on a processor that has AVX2. It includes no C++ header, whose inline
// functions could reach the rest of the program built for AVX2.
#include <stddef.h>

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace mods {

void xxh3UpdateAvx2(void* state, const void* bytes, size_t size) {
  XXH3_64bits_update(static_cast<XXH3_state_t*>(state), bytes, size);
}

}  // namespace mods
