// SHA-256 from the system, never computed here: CNG (bcrypt.dll, loaded from the system folder
// at the first hash, so that a start never loads it) in the Windows build, Debian's libcrypto
// in the native one. A digest of pieces that others pass on proves what XXH3 cannot: that
// nobody forged them.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string_view>

namespace base {

using Sha256Digest = std::array<std::uint8_t, 32>;

// Fed in pieces, then finished once. Each hasher is its own: threads may hash at once, each with
// its own. Throws Error when the system gives no SHA-256.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;

  void update(std::string_view bytes);
  // The digest of everything fed so far; the hasher takes nothing more after it.
  Sha256Digest finish();

  // The digest of bytes in one piece.
  static Sha256Digest of(std::string_view bytes);

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace base
