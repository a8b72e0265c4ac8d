// Measures the archives' file lists under Wine, in a folder of its own:
//   measure_headers make MODS FILES    writes MODS mod archives of FILES files each, all
//                                      checked in "patch"
//   measure_headers read RUNS          reading every archive's header part with ReadFile,
//                                      against the header worker, first with nothing known
//                                      ("cold") and then with every list known ("warm");
//                                      medians of interleaved runs
//   measure_headers overlap RUNS       indexing the paths of the folder's archives for their
//                                      overlap marks, and the marks once they are indexed
//   measure_headers marks RUNS Zandrel.exe
//                                      time from a check mark on the first mod to the new
//                                      mark of the second, every list known
// Each prints "name value" lines for the benchmark script's table.
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "bench_archives.h"
#include "measure_common.h"
#include "mods/headerworker.h"
#include "mods/overlap.h"

namespace {

using measure::findControl;
using measure::findShown;
using measure::median;

double now() {
  LARGE_INTEGER c, f;
  QueryPerformanceCounter(&c);
  QueryPerformanceFrequency(&f);
  return static_cast<double>(c.QuadPart) * 1000.0 / static_cast<double>(f.QuadPart);
}

std::vector<std::string> modFiles() {
  std::vector<std::string> files;
  for (int i = 0;; ++i) {
    std::string name = "mod_" + std::to_string(i) + ".bfs";
    if (GetFileAttributesA(name.c_str()) == INVALID_FILE_ATTRIBUTES) return files;
    files.push_back(name);
  }
}

// As the reader does: the first 12 bytes, then the rest of the header part.
double readFileBaseline(const std::vector<std::string>& files) {
  std::vector<char> buffer;
  double t0 = now();
  for (const auto& f : files) {
    HANDLE h = CreateFileA(f.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    char start[12];
    DWORD n = 0;
    if (ReadFile(h, start, 12, &n, nullptr) && n == 12) {
      DWORD end;
      std::memcpy(&end, start + 8, 4);
      buffer.resize(end);
      ReadFile(h, buffer.data(), end - 12, &n, nullptr);
    }
    CloseHandle(h);
  }
  return now() - t0;
}

// The headers' worker, and the number of the latest request it answered.
struct Headers {
  std::mutex mutex;
  unsigned long answered = 0;
  mods::HeaderWorker worker{[this](base::Reply<mods::HeaderAnswer> reply) {
    std::lock_guard lock(mutex);
    answered = reply.request;
  }};
};

// The headers alone, as the game's archives are read: no mod among them to count marks for.
double readHeaders(Headers& headers, const std::vector<std::string>& files) {
  double t0 = now();
  unsigned long request =
      headers.worker.start({.game = files, .mods = {}, .listed = {}, .shown = ""});
  for (;;) {
    {
      std::lock_guard lock(headers.mutex);
      if (headers.answered == request) break;
    }
    Sleep(0);
  }
  return now() - t0;
}

// A list box entry's whole string, the mark's note after a tab.
std::wstring entry(HWND list, int index) {
  DWORD_PTR n = 0;
  SendMessageTimeoutW(list, LB_GETTEXTLEN, index, 0, SMTO_NORMAL, 10000, &n);
  std::wstring s(n + 1, L'\0');
  SendMessageTimeoutW(list, LB_GETTEXT, index, reinterpret_cast<LPARAM>(s.data()), SMTO_NORMAL,
                      10000, &n);
  s.resize(n);
  return s;
}

// Waits up to 10 s for the entry to read other than it did; the time it took.
double nextEntry(HWND list, int index, const std::wstring& old) {
  double t0 = now();
  while (entry(list, index) == old && now() - t0 < 10000) Sleep(0);
  return now() - t0;
}

int marks(int runs, std::wstring exe) {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, exe.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi))
    return 1;
  measure::Found shown{pi.dwProcessId};
  for (int i = 0; i < 10000 && !shown.hwnd; ++i) {
    EnumWindows(findShown, reinterpret_cast<LPARAM>(&shown));
    if (!shown.hwnd) Sleep(1);
  }
  DWORD_PTR result;
  HWND list = nullptr;
  if (shown.hwnd) {
    SendMessageTimeoutW(findControl(shown.hwnd, "PageControl1"), TCM_SETCURFOCUS, 1, 0, SMTO_NORMAL,
                        10000, &result);
    list = findControl(shown.hwnd, "CheckListBox1");
  }
  std::vector<double> times;
  if (list) {
    // Every list read once: the second mod's mark shows.
    for (double t0 = now(); entry(list, 1).find(L'\t') == std::wstring::npos && now() - t0 < 60000;)
      Sleep(1);
    for (int i = 0; i < runs; ++i) {
      std::wstring old = entry(list, 1);
      double t0 = now();
      // A click on the first entry's mark.
      SendMessageTimeoutW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 5), SMTO_NORMAL, 10000,
                          &result);
      SendMessageTimeoutW(list, WM_LBUTTONUP, 0, MAKELPARAM(4, 5), SMTO_NORMAL, 10000, &result);
      nextEntry(list, 1, old);
      times.push_back(now() - t0);
    }
  }
  std::printf("marks %.1f\n", median(times));
  if (shown.hwnd) PostMessageW(shown.hwnd, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(pi.hProcess, 10000) != WAIT_OBJECT_0) TerminateProcess(pi.hProcess, 1);
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  return times.empty() ? 1 : 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  std::wstring mode = argc > 1 ? argv[1] : L"";
  if (mode == L"make" && argc == 4) {
    int mods = _wtoi(argv[2]), files = _wtoi(argv[3]);
    std::string patch = "patch1.bfs";
    for (int m = 0; m < mods; ++m) {
      std::string name = "mod_" + std::to_string(m) + ".bfs";
      std::ofstream(name, std::ios::binary) << BenchMod(m, files);
      patch += "\r\n" + name;
    }
    std::ofstream("patch", std::ios::binary) << patch;
    return 0;
  }
  if (mode == L"read" && argc == 3) {
    int runs = _wtoi(argv[2]);
    std::vector<std::string> files = modFiles();
    std::vector<double> baseline, cold, warm;
    readFileBaseline(files);  // the system's cache warm
    for (int i = 0; i < runs; ++i) {
      baseline.push_back(readFileBaseline(files));
      Headers headers;
      cold.push_back(readHeaders(headers, files));
      warm.push_back(readHeaders(headers, files));
    }
    std::printf("readfile %.2f\ncold %.2f\nwarm %.2f\n", median(baseline), median(cold),
                median(warm));
    return 0;
  }
  if (mode == L"overlap" && argc == 3) {
    std::vector<std::string> files = modFiles();
    std::vector<mods::Header> listed;
    for (const auto& file : files)
      listed.push_back({file, std::make_shared<const mods::BfsListing>(mods::ReadBfs(file)), ""});
    std::vector<double> build, count;
    for (int i = 0; i < _wtoi(argv[2]); ++i) {
      mods::ShareGraph graph;
      double t0 = now();
      for (const auto& h : listed) graph.add(h.file, h.listing);
      double t1 = now();
      graph.counts(files);
      build.push_back(t1 - t0);
      count.push_back(now() - t1);
    }
    std::printf("index %.2f\ncount %.3f\n", median(build), median(count));
    return 0;
  }
  if (mode == L"marks" && argc == 4) return marks(_wtoi(argv[2]), argv[3]);
  std::printf(
      "usage: measure_headers make MODS FILES | measure_headers read RUNS | measure_headers "
      "marks RUNS Zandrel.exe\n");
  return 2;
}
