// The native build's SHA-256: Debian's libcrypto through its digest interface.
#ifndef _WIN32

#include <openssl/evp.h>

#include "base/error.h"
#include "base/sha256.h"

namespace base {

// Owns the context. EVP_MD_CTX_free accepts null, so a State whose context was never made can go
// too.
struct Sha256::State {
  EVP_MD_CTX* context = nullptr;
  bool finished = false;
  ~State() { EVP_MD_CTX_free(context); }
};

namespace {

[[noreturn]] void failed() { throw Error("SHA-256: libcrypto failed"); }

}  // namespace

Sha256::Sha256() : state_(std::make_unique<State>()) {
  state_->context = EVP_MD_CTX_new();
  // If this throws, state_ is already built and frees the context.
  if (!state_->context || EVP_DigestInit_ex(state_->context, EVP_sha256(), nullptr) != 1) failed();
}

// Defaulted here because unique_ptr needs the whole State to delete it.
Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
  if (state_->finished) throw Error("SHA-256: fed after its digest");
  if (EVP_DigestUpdate(state_->context, bytes.data(), bytes.size()) != 1) failed();
}

Sha256Digest Sha256::finish() {
  if (state_->finished) throw Error("SHA-256: finished twice");
  // Set before the digest is taken, so after a failure too the hasher refuses both update and
  // finish.
  state_->finished = true;
  Sha256Digest digest;
  unsigned size = 0;
  if (EVP_DigestFinal_ex(state_->context, digest.data(), &size) != 1 || size != digest.size())
    failed();
  return digest;
}

}  // namespace base

#endif
