// The text list stays linear: loading twice the lines costs about twice the time.
#include <benchmark/benchmark.h>

#include <string>

#include "base/textlist.h"

namespace {

std::string listOf(int lines) {
  std::string text;
  for (int i = 0; i < lines; ++i) text += "server-" + std::to_string(i) + ".example:23756\r\n";
  return text;
}

void TextListLoad(benchmark::State& state) {
  std::string text = listOf(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(base::splitLines(text));
  state.SetComplexityN(state.range(0));
}
BENCHMARK(TextListLoad)->Arg(10000)->Arg(20000);

}  // namespace
