// The comparison of two make-ups, from the pasted text to the rows: 1,000 archives a side with
// 100 differences, and twice as many to show that it stays linear; and the same make-up asked
// of another launcher over loopback, as the players' window asks it.
#include <benchmark/benchmark.h>

#include "base/socket.h"
#include "lan/beacon.h"
#include "mods/makeup.h"
#include "mods/modset.h"

namespace {

// n archives; every tenth of the other side's differs: in content, missing, extra or moved.
std::pair<mods::Makeup, std::string> sides(int n) {
  mods::Makeup mine, theirs;
  for (int i = 0; i < n; ++i) {
    std::string name = "mod_" + std::to_string(i) + ".bfs";
    mods::FileFacts f{name, 1000u + i, 0x9E3779B97F4A7C15ull * (i + 1)};
    mine.archives.push_back(f);
    switch (i % 40) {
      case 0: f.digest ^= 1; break;                                           // other content
      case 10: continue;                                                      // missing there
      case 20: f.file = "extra_" + name; break;                               // another archive
      case 30: theirs.archives.insert(theirs.archives.begin(), f); continue;  // moved
    }
    theirs.archives.push_back(f);
  }
  mine.game = theirs.game = {{"Flatout2.exe", 3538944, 7}, {"fo2a.bfs", 734003200, 8}};
  std::vector<mods::Archive> records;
  for (const auto& a : theirs.archives) records.push_back({a.file, a.digest});
  theirs.code = mods::SetCode(mods::SetDigest(records));
  return {mine, mods::MakeupText(theirs)};
}

void MakeupCompare(benchmark::State& state) {
  auto [mine, pasted] = sides(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    auto read = mods::ReadMakeup(pasted);
    benchmark::DoNotOptimize(mods::CompareMakeups(mine, read->makeup));
  }
}
BENCHMARK(MakeupCompare)->Arg(1000)->Arg(2000);

// The other launcher's side on 127.0.0.1, which nothing is announced to but loopback's own asks.
void LanMakeupCompare(benchmark::State& state) {
  auto [mine, text] = sides(static_cast<int>(state.range(0)));
  constexpr std::uint32_t kLoopback = 0x7F000001;
  auto port = base::Socket::Udp({kLoopback, 0}, false).local().port;
  lan::Beacon other({kLoopback, port, lan::kPeriod});
  other.setMakeup(text);
  for (auto _ : state) {
    auto got = lan::FetchMakeup({kLoopback, port}, other.instance());
    auto read = mods::ReadMakeup(got.text);
    if (!read) {
      state.SkipWithError("no make-up came");
      break;
    }
    benchmark::DoNotOptimize(mods::CompareMakeups(mine, read->makeup));
  }
}
BENCHMARK(LanMakeupCompare)->Arg(1000)->UseRealTime();

}  // namespace
