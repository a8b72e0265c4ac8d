// mkzip ARCHIVE UNIX-TIME FILE...: writes the files of the current folder into ARCHIVE, in
// that order, under their names and with that time, the same bytes on every run. The archive
// is replaced atomically, so a failure leaves no half-written one.
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "base/files.h"
#include "zipfile.h"

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: mkzip ARCHIVE UNIX-TIME FILE...\n");
    return 2;
  }
  std::int64_t time = 0;
  const char* end = argv[2] + std::strlen(argv[2]);
  auto [stop, error] = std::from_chars(argv[2], end, time);
  if (error != std::errc() || stop != end) {
    std::fprintf(stderr, "mkzip: not a time in seconds: %s\n", argv[2]);
    return 2;
  }
  try {
    std::vector<zipfile::Entry> entries;
    for (int i = 3; i < argc; ++i) entries.push_back({argv[i], base::readFile(argv[i])});
    base::saveFile(argv[1], zipfile::archive(entries, time));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "mkzip: %s\n", e.what());
    return 1;
  }
  return 0;
}
