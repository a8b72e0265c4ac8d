// XXH3-64 with seed 0, from the xxHash library, fed in pieces. The bulk of the work takes the
// widest vector unit that the processor has (AVX2, SSE2, or none on an old 32-bit one): the
// digests are the same, and reading a file is then the larger part of hashing it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace mods {

class Xxh3 {
 public:
  // The vector unit that update() takes. Tests choose each in turn, to run the forms that a
  // processor without AVX2 or SSE2 would.
  enum class Unit { Avx2, Sse2, Plain };
  static Unit widest();

  Xxh3() : Xxh3(widest()) {}
  explicit Xxh3(Unit unit);
  void update(std::string_view bytes);
  std::uint64_t digest() const;
  // The digest of bytes in one piece.
  static std::uint64_t of(std::string_view bytes);

  static constexpr std::size_t kStateSize = 576;

 private:
  alignas(64) unsigned char state_[kStateSize];
  Unit unit_;
};

}  // namespace mods
