// The SHA-256 examples of FIPS 180-4 (and the empty message), for the tests of the system's
// SHA-256: natively (sha256_test.cpp) and in the 32-bit build under Wine, through CNG
// (tests/e2e/pieces_units.cpp).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "base/sha256.h"

namespace sha256_vectors {

struct Vector {
  const char* what;
  std::string message;
  const char* digest;  // as the standard prints it
};

inline std::vector<Vector> vectors() {
  return {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"448 bits", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"one million a", std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
}

inline std::string hex(const base::Sha256Digest& digest) {
  std::string text;
  for (auto byte : digest) {
    text += "0123456789abcdef"[byte >> 4];
    text += "0123456789abcdef"[byte & 15];
  }
  return text;
}

// The digest of a message fed in pieces of the given size, an empty piece after each.
inline std::string digestInPieces(std::string_view message, std::size_t piece) {
  base::Sha256 hash;
  for (std::size_t at = 0; at < message.size(); at += piece) {
    hash.update(message.substr(at, piece));
    hash.update({});
  }
  return hex(hash.finish());
}

// Each example that comes out wrong, in one piece and in pieces that end on each side of a
// 64-byte block; none when all are right.
inline std::vector<std::string> wrongDigests() {
  std::vector<std::string> wrong;
  for (const auto& v : vectors()) {
    auto note = [&](const std::string& how, const std::string& got) {
      if (got != v.digest) wrong.push_back(std::string(v.what) + how + ": " + got);
    };
    note(" in one", hex(base::Sha256::of(v.message)));
    // The million a's not byte by byte: a million calls of the system take long under Wine.
    bool large = v.message.size() > 1000;
    for (std::size_t piece : {1, 3, 63, 64, 65, 1000})
      if (piece < v.message.size() && !(large && piece < 63))
        note(" in pieces of " + std::to_string(piece), digestInPieces(v.message, piece));
  }
  return wrong;
}

}  // namespace sha256_vectors
