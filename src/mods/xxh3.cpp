/*
 * The hasher keeps the library's state in its own bytes and views them through stateOf. The
 * constructor resets it, update feeds it through the function picked for the processor, and digest
 * reads the result without ending the run.
 */
#include "mods/xxh3.h"

#define XXH_INLINE_ALL
#include <xxhash.h>

namespace mods {

// In xxh3_sse2.cpp and xxh3_avx2.cpp, each built for its vector unit.
void xxh3UpdateSse2(void* state, const void* bytes, std::size_t size);
void xxh3UpdateAvx2(void* state, const void* bytes, std::size_t size);

namespace {

// The header gives the size as a number, so a library whose state differs stops the build here.
static_assert(sizeof(XXH3_state_t) == Xxh3::kStateSize && alignof(XXH3_state_t) == 64);

XXH3_state_t* stateOf(unsigned char* bytes) { return reinterpret_cast<XXH3_state_t*>(bytes); }
const XXH3_state_t* stateOf(const unsigned char* bytes) {
  return reinterpret_cast<const XXH3_state_t*>(bytes);
}

using Update = void (*)(void*, const void*, std::size_t);

void updatePlain(void* state, const void* bytes, std::size_t size) {
  XXH3_64bits_update(static_cast<XXH3_state_t*>(state), bytes, size);
}

// The check of AVX2 includes the system's support of its registers.
Update bestUpdate() {
  if (__builtin_cpu_supports("avx2")) return xxh3UpdateAvx2;
  if (__builtin_cpu_supports("sse2")) return xxh3UpdateSse2;
  return updatePlain;
}

}  // namespace

Xxh3::Xxh3() { XXH3_64bits_reset(stateOf(state_)); }

void Xxh3::update(std::string_view bytes) {
  // Picked at the first call and then kept for every hasher.
  static const Update best = bestUpdate();
  best(state_, bytes.data(), bytes.size());
}

std::uint64_t Xxh3::digest() const { return XXH3_64bits_digest(stateOf(state_)); }

std::uint64_t Xxh3::of(std::string_view bytes) { return XXH3_64bits(bytes.data(), bytes.size()); }

}  // namespace mods
