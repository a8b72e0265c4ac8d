// The benchmarks' mod archives: mod m of n files shares a quarter of its paths with mod m + 1
// and a quarter with mod m - 1, each with other content, and holds the rest alone.
#pragma once

#include <string>
#include <vector>

#include "../tests/unit/bfs_writer.h"

inline std::string BenchMod(int mod, int n) {
  std::vector<bfs_writer::File> files;
  auto u = [](int v) { return static_cast<std::uint32_t>(v); };
  for (int i = 0; i < n; ++i) {
    std::string path;
    if (i < n / 4)
      path = "data/shared/set_" + std::to_string(mod) + "/file_" + std::to_string(i) + ".dds";
    else if (i < n / 2)
      path = "data/shared/set_" + std::to_string(mod - 1) + "/file_" + std::to_string(i - n / 4) +
             ".dds";
    else
      path = "data/cars/mod_" + std::to_string(mod) + "/part_" + std::to_string(i / 50) + "/file_" +
             std::to_string(i) + ".dds";
    files.push_back({path, u(i), u(i), u(mod)});
  }
  return bfs_writer::Write(files).bytes;
}
