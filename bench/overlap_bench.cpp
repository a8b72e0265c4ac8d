// The archives' lists: reading a header against copying its bytes, and the overlap marks of
// 100 checked mods, linear in the number of paths (100 of 5,000 files against 100 of 2,500).
#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <string>

#include "../tests/unit/bfs_writer.h"
#include "mods/overlap.h"

namespace {

// A mod of n files in folders of 50, a quarter of its paths shared with the next mod.
std::string modHeader(int mod, int n) {
  std::vector<bfs_writer::File> files;
  for (int i = 0; i < n; ++i) {
    int owner = i < n / 4 ? mod + 1 : mod;
    files.push_back({"data/cars/car_" + std::to_string(owner) + "/part_" + std::to_string(i / 50) +
                         "/file_" + std::to_string(i) + ".dds",
                     static_cast<std::uint32_t>(i), static_cast<std::uint32_t>(i),
                     static_cast<std::uint32_t>(mod)});
  }
  return bfs_writer::Write(files).bytes;
}

void ParseHeader(benchmark::State& state) {
  std::string header = modHeader(0, 5000);
  for (auto _ : state) benchmark::DoNotOptimize(mods::ParseBfs(header));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * header.size()));
}
BENCHMARK(ParseHeader);

// The baseline of the row above: the header's bytes copied once.
void CopyHeader(benchmark::State& state) {
  std::string header = modHeader(0, 5000), copy(header.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), header.data(), header.size());
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(CopyHeader);

void SharedMods(benchmark::State& state) {
  int files = static_cast<int>(state.range(0));
  std::deque<mods::BfsListing> listings;
  std::vector<mods::Source> sources;
  for (int m = 0; m < 100; ++m) {
    listings.push_back(mods::ParseBfs(modHeader(m, files)));
    sources.push_back({"mod_" + std::to_string(m), &listings.back(), false});
  }
  for (auto _ : state) benchmark::DoNotOptimize(mods::SharedMods(sources));
}
BENCHMARK(SharedMods)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);

}  // namespace
