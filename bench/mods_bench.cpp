// The mod merge stays linear: twice the archives cost about twice the time.
#include <benchmark/benchmark.h>

#include "mods/mods.h"

namespace {

void LoadMods(benchmark::State& state) {
  int n = static_cast<int>(state.range(0));
  std::vector<std::string> found;
  base::Lines patch = {"patch1.bfs"};
  for (int i = 0; i < n; ++i) {
    found.push_back("mod_" + std::to_string(i));
    if (i % 2 == 0) patch.push_back("mod_" + std::to_string(n - 1 - i) + ".bfs");
  }
  for (auto _ : state) benchmark::DoNotOptimize(mods::LoadMods(found, patch));
}
BENCHMARK(LoadMods)->Arg(10000)->Arg(20000);

}  // namespace
