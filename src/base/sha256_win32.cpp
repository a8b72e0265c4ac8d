// The Windows build's SHA-256: CNG's hash object, in every Windows since Vista and in Wine. The
// one-call BCryptHash came only with Windows 10.
#ifdef _WIN32

#include <windows.h>
// after windows.h, which it needs
#include <bcrypt.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/error.h"
#include "base/sha256.h"
#include "base/systemdll.h"

namespace base {

namespace {

// The calls used, by name from bcrypt.dll, and the algorithm's provider, open for the process's
// life: opening it is the costly part, and any thread may make hashes of it.
struct Cng {
  decltype(&::BCryptOpenAlgorithmProvider) openAlgorithm;
  decltype(&::BCryptGetProperty) property;
  decltype(&::BCryptCreateHash) create;
  decltype(&::BCryptHashData) hashData;
  decltype(&::BCryptFinishHash) finish;
  decltype(&::BCryptDestroyHash) destroy;
  BCRYPT_ALG_HANDLE sha256 = nullptr;
  ULONG objectSize = 0;
};

[[noreturn]] void failed(const char* call, NTSTATUS status) {
  char code[16];
  std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(status));
  throw Error(std::string("SHA-256: ") + call + " failed with status " + code);
}

Cng load() {
  HMODULE dll = systemDll(L"bcrypt.dll");
  auto find = [dll](auto& f, const char* name) { requireFunction(dll, "bcrypt.dll", f, name); };
  Cng c{};
  find(c.openAlgorithm, "BCryptOpenAlgorithmProvider");
  find(c.property, "BCryptGetProperty");
  find(c.create, "BCryptCreateHash");
  find(c.hashData, "BCryptHashData");
  find(c.finish, "BCryptFinishHash");
  find(c.destroy, "BCryptDestroyHash");
  if (NTSTATUS s = c.openAlgorithm(&c.sha256, BCRYPT_SHA256_ALGORITHM, nullptr, 0); s < 0)
    failed("BCryptOpenAlgorithmProvider", s);
  ULONG got = 0;
  // Vista wants the hash object's memory from its caller; later systems take it either way.
  if (NTSTATUS s =
          c.property(c.sha256, BCRYPT_OBJECT_LENGTH, reinterpret_cast<PUCHAR>(&c.objectSize),
                     sizeof c.objectSize, &got, 0);
      s < 0)
    failed("BCryptGetProperty", s);
  return c;
}

// A failed load is tried again at the next hash.
const Cng& cng() {
  static const Cng c = load();
  return c;
}

}  // namespace

struct Sha256::State {
  std::vector<UCHAR> object;
  BCRYPT_HASH_HANDLE hash = nullptr;
  bool finished = false;
  ~State() {
    if (hash) cng().destroy(hash);
  }
};

Sha256::Sha256() : state_(std::make_unique<State>()) {
  const Cng& c = cng();
  state_->object.resize(c.objectSize);
  if (NTSTATUS s =
          c.create(c.sha256, &state_->hash, state_->object.data(), c.objectSize, nullptr, 0, 0);
      s < 0) {
    state_->hash = nullptr;
    failed("BCryptCreateHash", s);
  }
}

Sha256::~Sha256() = default;

void Sha256::update(std::string_view bytes) {
  if (state_->finished) throw Error("SHA-256: fed after its digest");
  // The call takes a ULONG count, and it never writes to the bytes.
  constexpr std::size_t kMost = 1u << 30;
  for (std::size_t at = 0; at < bytes.size(); at += kMost) {
    auto part = bytes.substr(at, kMost);
    auto* data = reinterpret_cast<PUCHAR>(const_cast<char*>(part.data()));
    if (NTSTATUS s = cng().hashData(state_->hash, data, static_cast<ULONG>(part.size()), 0); s < 0)
      failed("BCryptHashData", s);
  }
}

Sha256Digest Sha256::finish() {
  if (state_->finished) throw Error("SHA-256: finished twice");
  state_->finished = true;
  Sha256Digest digest;
  if (NTSTATUS s = cng().finish(state_->hash, digest.data(), digest.size(), 0); s < 0)
    failed("BCryptFinishHash", s);
  return digest;
}

}  // namespace base

#endif
