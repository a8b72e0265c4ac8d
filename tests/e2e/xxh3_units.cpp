// The mod-set hash as the 32-bit exe builds it, through each vector unit that this processor
// has, against xxHash's sanity values: the native tests run the 64-bit build's code only.
// Prints what a unit gets wrong; the exit status is the number of units that got any wrong.
#include <cstdio>

#include "xxh3_vectors.h"

int main() {
  using Unit = mods::Xxh3::Unit;
  const struct {
    Unit unit;
    const char* name;
  } units[] = {{Unit::Avx2, "AVX2"}, {Unit::Sse2, "SSE2"}, {Unit::Plain, "plain"}};
  int failed = 0;
  for (const auto& u : units) {
    if (!xxh3_vectors::runsHere(u.unit)) {
      std::printf("%s: not on this processor\n", u.name);
      continue;
    }
    auto wrong = xxh3_vectors::wrongDigests(u.unit);
    for (const auto& w : wrong) std::printf("%s: %s\n", u.name, w.c_str());
    std::printf("%s: %s\n", u.name, wrong.empty() ? "every sanity value" : "FAILED");
    failed += !wrong.empty();
  }
  return failed;
}
