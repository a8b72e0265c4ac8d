// SHA-256 as the 32-bit exe gets it, from CNG under Wine, against the standard's examples: the
// native tests run libcrypto's. Prints what comes out wrong; the exit status is how many.
#include <cstdio>
#include <exception>

#include "sha256_vectors.h"

int main() {
  try {
    auto wrong = sha256_vectors::wrongDigests();
    for (const auto& w : wrong) std::printf("%s\n", w.c_str());
    std::printf("%s\n", wrong.empty() ? "every example" : "FAILED");
    return static_cast<int>(wrong.size());
  } catch (const std::exception& e) {
    std::printf("FAILED: %s\n", e.what());
    return 100;
  }
}
