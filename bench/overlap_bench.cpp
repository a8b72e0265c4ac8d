// The archives' lists: reading a header against copying its bytes, and the overlap marks of
// 100 checked mods: indexing their paths, linear in their number (100 of 5,000 files against
// 100 of 2,500), and a check mark once they are indexed; the files window's comparison, and
// one path repeated, linear in the entries (4,000 against 2,000).
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "bench_archives.h"
#include "mods/overlap.h"

namespace {

void ParseHeader(benchmark::State& state) {
  std::string header = BenchMod(0, 5000);
  for (auto _ : state) benchmark::DoNotOptimize(mods::ParseBfs(header));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * header.size()));
}
BENCHMARK(ParseHeader);

// The baseline of the row above: the header's bytes copied once.
void CopyHeader(benchmark::State& state) {
  std::string header = BenchMod(0, 5000), copy(header.size(), '\0');
  for (auto _ : state) {
    std::memcpy(copy.data(), header.data(), header.size());
    benchmark::DoNotOptimize(copy.data());
  }
}
BENCHMARK(CopyHeader);

// 100 mods of n files each, read.
std::vector<std::shared_ptr<const mods::BfsListing>> benchMods(int n) {
  std::vector<std::shared_ptr<const mods::BfsListing>> listings;
  for (int m = 0; m < 100; ++m)
    listings.push_back(std::make_shared<const mods::BfsListing>(mods::ParseBfs(BenchMod(m, n))));
  return listings;
}

std::string modName(int m) { return "mod_" + std::to_string(m) + ".bfs"; }

// Their paths indexed from nothing, as the worker does once.
void ShareGraphBuild(benchmark::State& state) {
  auto listings = benchMods(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    mods::ShareGraph graph;
    for (int m = 0; m < 100; ++m) graph.add(modName(m), listings[m]);
    benchmark::DoNotOptimize(graph.counts({modName(0)}));
  }
}
BENCHMARK(ShareGraphBuild)->Arg(2500)->Arg(5000)->Unit(benchmark::kMillisecond);

// A check mark once they are: every list known, the counts of the 100 names.
void ShareGraphCounts(benchmark::State& state) {
  auto listings = benchMods(5000);
  mods::ShareGraph graph;
  std::vector<std::string> names;
  for (int m = 0; m < 100; ++m) graph.add(modName(m), listings[m]), names.push_back(modName(m));
  for (auto _ : state) {
    for (int m = 0; m < 100; ++m) graph.add(names[m], listings[m]);  // known: nothing to do
    benchmark::DoNotOptimize(graph.counts(names));
  }
}
BENCHMARK(ShareGraphCounts)->Unit(benchmark::kMicrosecond);

// The files window's comparison: one mod's 5,000 files against the other 99 mods.
void FilesComparison(benchmark::State& state) {
  auto listings = benchMods(5000);
  std::vector<mods::Source> sources;
  for (int m = 0; m < 100; ++m) sources.push_back({modName(m), listings[m].get()});
  for (auto _ : state) benchmark::DoNotOptimize(mods::CompareFiles(sources, 50));
}
BENCHMARK(FilesComparison)->Unit(benchmark::kMillisecond);

// One path in n entries of each of two mods, all of other content: linear in n.
void OnePathRepeated(benchmark::State& state) {
  std::vector<mods::BfsListing> listings;
  for (std::uint32_t salt : {0u, 1u << 20}) {
    std::vector<bfs_writer::File> files;
    for (std::uint32_t i = 0; i < state.range(0); ++i)
      files.push_back({"data/a.dds", 1, 1, salt + i});
    listings.push_back(mods::ParseBfs(bfs_writer::Write(files).bytes));
  }
  std::vector<mods::Source> sources = {{"a.bfs", &listings[0]}, {"b.bfs", &listings[1]}};
  for (auto _ : state) {
    mods::ShareGraph graph;
    graph.add("a.bfs", {&listings[0], [](auto*) {}});
    graph.add("b.bfs", {&listings[1], [](auto*) {}});
    benchmark::DoNotOptimize(graph.counts({"a.bfs", "b.bfs"}));
    benchmark::DoNotOptimize(mods::CompareFiles(sources, 0));
  }
}
BENCHMARK(OnePathRepeated)->Arg(2000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
