#include "mods/xxh3.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace mods {

// In xxh3_sse2.cpp, which is built for SSE2.
void xxh3UpdateSse2(void* state, const void* bytes, std::size_t size);

namespace {

static_assert(sizeof(XXH3_state_t) == Xxh3::kStateSize && alignof(XXH3_state_t) == 64);

XXH3_state_t* stateOf(unsigned char* bytes) { return reinterpret_cast<XXH3_state_t*>(bytes); }
const XXH3_state_t* stateOf(const unsigned char* bytes) {
  return reinterpret_cast<const XXH3_state_t*>(bytes);
}

bool haveSse2() {
  static const bool yes = __builtin_cpu_supports("sse2");
  return yes;
}

}  // namespace

Xxh3::Xxh3() { XXH3_64bits_reset(stateOf(state_)); }

void Xxh3::update(std::string_view bytes) {
  if (haveSse2())
    xxh3UpdateSse2(state_, bytes.data(), bytes.size());
  else
    XXH3_64bits_update(stateOf(state_), bytes.data(), bytes.size());
}

std::uint64_t Xxh3::digest() const { return XXH3_64bits_digest(stateOf(state_)); }

std::uint64_t Xxh3::of(std::string_view bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

}  // namespace mods
