// The benchmark build's start-up marks: performance-counter readings, which are one clock for
// every process of the machine, so the measuring tool can set them against its own.
#include "win32/marks.h"

#include <windows.h>

#include <cstdio>

#include "base/filestream.h"

namespace win32 {

namespace {

struct Mark {
  const char* phase;
  LONGLONG counter;
};

Mark marks[16];
int count = 0;

}  // namespace

void mark(const char* phase) {
  LARGE_INTEGER now;
  QueryPerformanceCounter(&now);
  if (count < 16) marks[count++] = {phase, now.QuadPart};
}

void writeMarks() {
  FILE* f = std::fopen("startup-marks.txt", "w");
  if (!f) return;
  for (int i = 0; i < count; ++i) std::fprintf(f, "%s %lld\n", marks[i].phase, marks[i].counter);
  std::fclose(f);
  if (!(f = std::fopen("reader-counts.txt", "w"))) return;
  std::fprintf(f, "opened %lu\nbytes %llu\n", base::ReaderCounts::opened.load(),
               static_cast<unsigned long long>(base::ReaderCounts::bytes.load()));
  std::fclose(f);
}

}  // namespace win32
