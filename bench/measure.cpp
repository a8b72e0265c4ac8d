// Measures programs under Wine from inside it:
//   measure startup RUNS A.exe B.exe...  time from process start to the main window shown,
//                                      painted and waiting for input; RUNS rounds of one start
//                                      of each, every round in its own order; medians. A
//                                      marks build also gives each phase of its start-up
//                                      ("A_marks.paint 21.4"), from the marks it writes at exit
//   measure idle SECONDS A.exe B.exe   CPU time each uses while idle side by side
//   measure refresh RUNS A.exe B.exe...time of a click on the mods tab's refresh button, or on
//                                      a baseline's button of the same ID; interleaved, medians
//   measure modset RUNS                the mod-set code of the folder's archives, computed from
//                                      nothing, against reading them with ReadFile in 1 MiB
//                                      blocks; medians of interleaved runs
//   measure pieces RUNS                the piece lists (SHA-256 of each piece, from the system) of
//                                      the folder's archives, against reading them with ReadFile
//                                      in 1 MiB blocks; medians of interleaved runs
//   measure checkmark RUNS Zandrel.exe time from a check mark to the new code in the status bar
//   measure makeup RUNS Zandrel.exe    time from the mod list menu's "Копировать состав модов"
//                                      to the make-up on the clipboard
//   measure calls RUNS                 the cost of each per-archive system call, in µs an archive
//   measure lan SECONDS RUNS Zandrel.exe
//                                      two launchers side by side, one with the players' window
//                                      open: the CPU time each uses while idle; then the time
//                                      from the other's window opening to its row in the first,
//                                      RUNS times, median. Only in a network namespace of its own
//   measure startcode RUNS DIR[:nofile]...
//                                      time from the start of DIR's Zandrel_marks.exe to the
//                                      code in its status bar, with the files its readers opened
//                                      and the bytes they read; ":nofile" removes the digest file
//                                      before each start; rounds in shuffled orders, medians
// Each prints "name value" lines that the benchmark script turns into its table.
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <numeric>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "../tests/e2e/threads.h"
#include "measure_common.h"
#include "mods/codeworker.h"
#include "mods/pieces.h"

namespace {

using measure::findControl;
using measure::findShown;
using measure::Found;
using measure::median;

// The performance counter in ms; one clock for all processes of the machine.
double counterMs(LONGLONG counter) {
  LARGE_INTEGER f;
  QueryPerformanceFrequency(&f);
  return static_cast<double>(counter) * 1000.0 / static_cast<double>(f.QuadPart);
}

double now() {
  LARGE_INTEGER c;
  QueryPerformanceCounter(&c);
  return counterMs(c.QuadPart);
}

// The phases that a marks build noted, each as the time since the previous mark, the first
// since the process was started at t0; the file goes, so a later start cannot reuse it.
std::vector<std::pair<std::string, double>> takeMarks(double t0) {
  std::vector<std::pair<std::string, double>> phases;
  FILE* f = std::fopen("startup-marks.txt", "r");
  if (!f) return phases;
  char phase[32];
  long long counter;
  double last = t0;
  while (std::fscanf(f, "%31s %lld", phase, &counter) == 2) {
    phases.emplace_back(phase, counterMs(counter) - last);
    last = counterMs(counter);
  }
  std::fclose(f);
  DeleteFileA("startup-marks.txt");
  return phases;
}

struct Running {
  PROCESS_INFORMATION pi{};
  HWND window = nullptr;
};

// Starts a program, in a folder if given, and waits until its window shows and the program
// then first waits for input, with every window painted: what the player waits for.
Running start(const std::wstring& exe, const wchar_t* folder = nullptr) {
  Running r;
  STARTUPINFOW si{};
  si.cb = sizeof si;
  std::wstring cmd = exe;
  if (!CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, folder, &si, &r.pi))
    return r;
  for (int i = 0; i < 3000 && !r.window; ++i) {
    Found f{r.pi.dwProcessId};
    EnumWindows(findShown, reinterpret_cast<LPARAM>(&f));
    r.window = f.hwnd;
    if (!r.window) Sleep(1);
  }
  if (r.window) WaitForInputIdle(r.pi.hProcess, 10000);
  return r;
}

void stop(Running& r) {
  if (r.window) PostMessageW(r.window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(r.pi.hProcess, 10000) != WAIT_OBJECT_0)
    TerminateProcess(r.pi.hProcess, 1);
  CloseHandle(r.pi.hProcess);
  CloseHandle(r.pi.hThread);
}

// A process's CPU time in ms, summed over its threads: Wine answers GetProcessTimes for
// another process with the caller's own times.
double cpuMs(DWORD pid) {
  auto ms = [](FILETIME f) {
    return static_cast<double>((static_cast<ULONGLONG>(f.dwHighDateTime) << 32) | f.dwLowDateTime) /
           10000.0;
  };
  double total = 0;
  e2e::eachThread(pid, THREAD_QUERY_INFORMATION, [&](HANDLE thread) {
    FILETIME c, e, k, u;
    if (GetThreadTimes(thread, &c, &e, &k, &u)) total += ms(k) + ms(u);
  });
  return total;
}

// The mods tab's "Обновить" button; the tab is shown first, as its controls get their windows
// at its first showing.
HWND findButton(HWND root) {
  DWORD_PTR result;
  if (HWND tabs = findControl(root, "PageControl1"))
    SendMessageTimeoutW(tabs, TCM_SETCURFOCUS, 1, 0, SMTO_NORMAL, 10000, &result);
  return findControl(root, "Button5");
}

std::vector<std::string> archives() {
  std::vector<std::string> files;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA("*.bfs", &data);
  if (h == INVALID_HANDLE_VALUE) return files;
  do files.emplace_back(data.cFileName);
  while (FindNextFileA(h, &data));
  FindClose(h);
  return files;
}

double readAll(const std::vector<std::string>& files) {
  std::vector<char> buffer(1 << 20);
  double t0 = now();
  for (const auto& f : files) {
    HANDLE h = CreateFileA(f.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
    DWORD n = 0;
    while (ReadFile(h, buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr) && n > 0) {
    }
    CloseHandle(h);
  }
  return now() - t0;
}

// The same read on a thread of its own, as the code's worker reads: under Wine each call to
// the server costs a second thread more than the main one.
double readOnThread(const std::vector<std::string>& files) {
  double time = 0;
  std::thread reader([&] { time = readAll(files); });
  reader.join();
  return time;
}

// A fresh worker each time: no digest is known yet.
double codeOf(const std::vector<std::string>& files) {
  std::atomic<unsigned long> answered{0};
  mods::CodeWorker worker([&](mods::CodeState s) { answered = s.request; });
  double t0 = now();
  unsigned long request = worker.start(files);
  while (answered != request) Sleep(1);
  return now() - t0;
}

// The piece lists of the archives, as a sharer computes them; a list that cannot be had makes
// the figure negative.
double piecesOf(const std::vector<std::string>& files) {
  std::atomic<bool> cancel{false};
  double t0 = now();
  for (const auto& f : files)
    if (!mods::HashPieces(f, cancel)) return -1;
  return now() - t0;
}

// The cost of each per-archive system call, in µs an archive over the folder's archives: the
// stamp (full path, attributes), the reader's open and its stamp read the old way and the new
// ways, and the listing's find calls.
using Call = void (*)(const std::wstring& path);

HANDLE openRead(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}

// Each call on an open file pays the open and close as well; the "open" row is that part.
template <class F>
void onOpen(const std::wstring& path, F query) {
  HANDLE h = openRead(path);
  query(h);
  CloseHandle(h);
}

const std::pair<const char*, Call> kCalls[] = {
    {"fullpath",
     [](const std::wstring& path) {
       wchar_t full[MAX_PATH];
       GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr);
     }},
    {"attributes",
     [](const std::wstring& path) {
       WIN32_FILE_ATTRIBUTE_DATA data;
       GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data);
     }},
    {"open", [](const std::wstring& path) { onOpen(path, [](HANDLE) {}); }},
    {"handleinfo",
     [](const std::wstring& path) {
       onOpen(path, [](HANDLE h) {
         BY_HANDLE_FILE_INFORMATION info;
         GetFileInformationByHandle(h, &info);
       });
     }},
    {"sizetime",
     [](const std::wstring& path) {
       onOpen(path, [](HANDLE h) {
         LARGE_INTEGER size;
         FILETIME written;
         GetFileSizeEx(h, &size);
         GetFileTime(h, nullptr, nullptr, &written);
       });
     }},
    {"handleinfoex",
     [](const std::wstring& path) {
       onOpen(path, [](HANDLE h) {
         FILE_BASIC_INFO basic;
         FILE_STANDARD_INFO standard;
         GetFileInformationByHandleEx(h, FileBasicInfo, &basic, sizeof basic);
         GetFileInformationByHandleEx(h, FileStandardInfo, &standard, sizeof standard);
       });
     }},
};

// The listing: one find over the folder, per entry found.
double findPerEntry() {
  WIN32_FIND_DATAW data;
  double t0 = now();
  int n = 0;
  HANDLE h = FindFirstFileW(L"*.bfs", &data);
  if (h == INVALID_HANDLE_VALUE) return 0;
  do ++n;
  while (FindNextFileW(h, &data));
  FindClose(h);
  return (now() - t0) * 1000.0 / n;
}

void callCosts(int runs) {
  std::vector<std::wstring> paths;
  for (const auto& f : archives()) paths.emplace_back(f.begin(), f.end());
  if (paths.empty()) return;
  std::vector<std::vector<double>> times(std::size(kCalls) + 1);
  for (int i = 0; i < runs; ++i) {
    for (std::size_t k = 0; k < std::size(kCalls); ++k) {
      double t0 = now();
      for (const auto& path : paths) kCalls[k].second(path);
      times[k].push_back((now() - t0) * 1000.0 / static_cast<double>(paths.size()));
    }
    times.back().push_back(findPerEntry());
  }
  for (std::size_t k = 0; k < std::size(kCalls); ++k)
    std::printf("calls.%s %.1f\n", kCalls[k].first, median(times[k]));
  std::printf("calls.find %.1f\n", median(times.back()));
}

std::wstring windowText(HWND hwnd) {
  wchar_t buf[256] = {};
  DWORD_PTR result;
  SendMessageTimeoutW(hwnd, WM_GETTEXT, 256, reinterpret_cast<LPARAM>(buf), SMTO_NORMAL, 10000,
                      &result);
  return buf;
}

// The status bar shows a code, "Моды: XXXX-XXXX" and " *" after it for a list not saved, and
// no progress.
bool showsCode(const std::wstring& text) {
  return (text.size() == 15 || text.size() == 17) && text.rfind(L"Моды: ", 0) == 0 &&
         text[10] == L'-';
}

// Waits up to 10 s for a code other than the one given; the time it took.
double nextCode(HWND bar, const std::wstring& old) {
  double t0 = now();
  for (std::wstring t = windowText(bar); !showsCode(t) || t == old; t = windowText(bar)) {
    if (now() - t0 > 10000) break;
    Sleep(1);
  }
  return now() - t0;
}

// The launcher started on its mods tab, with its first code shown: every digest read once.
struct ModsTab {
  Running running;
  HWND bar = nullptr, list = nullptr;
};

ModsTab openModsTab(const std::wstring& exe) {
  ModsTab tab{start(exe)};
  if (!tab.running.window) return tab;
  DWORD_PTR result;
  SendMessageTimeoutW(findControl(tab.running.window, "PageControl1"), TCM_SETCURFOCUS, 1, 0,
                      SMTO_NORMAL, 10000, &result);
  tab.bar = findControl(tab.running.window, "StatusBar1");
  tab.list = findControl(tab.running.window, "CheckListBox1");
  if (tab.bar && tab.list) nextCode(tab.bar, L"");
  return tab;
}

// The menu that the launcher shows now, waited for up to 10 s.
HWND shownMenu(DWORD pid) {
  double t0 = now();
  for (;;) {
    for (HWND m = FindWindowExW(nullptr, nullptr, L"#32768", nullptr); m;
         m = FindWindowExW(nullptr, m, L"#32768", nullptr)) {
      DWORD owner = 0;
      GetWindowThreadProcessId(m, &owner);
      if (owner == pid && IsWindowVisible(m)) return m;
    }
    if (now() - t0 > 10000) return nullptr;
    Sleep(1);
  }
}

// Opens the mod list's menu from the keyboard and chooses its item; the time from the choice
// until the clipboard changes, read by its sequence number, which needs no opening of it.
double copyMakeup(DWORD pid, HWND list, int item) {
  PostMessageW(list, WM_KEYDOWN, VK_APPS, 1);
  PostMessageW(list, WM_KEYUP, VK_APPS, 0xC0000001);
  HWND menu = shownMenu(pid);
  if (!menu) return -1;
  for (int i = 0; i <= item; ++i) PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 1);
  DWORD before = GetClipboardSequenceNumber();
  double t0 = now();
  PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 1);
  while (GetClipboardSequenceNumber() == before && now() - t0 < 10000) Sleep(1);
  return now() - t0;
}

// Opens the players' window from the launch button's menu; the window, once it shows.
HWND openPlayers(const Running& r) {
  HWND button = findControl(r.window, "Button9");
  PostMessageW(button, WM_KEYDOWN, VK_APPS, 1);
  PostMessageW(button, WM_KEYUP, VK_APPS, 0xC0000001);
  HWND menu = shownMenu(r.pi.dwProcessId);
  if (!menu) return nullptr;
  for (int i = 0; i <= 2; ++i) PostMessageW(menu, WM_KEYDOWN, VK_DOWN, 1);
  PostMessageW(menu, WM_KEYDOWN, VK_RETURN, 1);
  double t0 = now();
  while (now() - t0 < 10000) {
    for (HWND w = FindWindowExW(nullptr, nullptr, nullptr, L"Игроки в сети"); w;
         w = FindWindowExW(nullptr, w, nullptr, L"Игроки в сети")) {
      DWORD owner = 0;
      GetWindowThreadProcessId(w, &owner);
      if (owner == r.pi.dwProcessId && IsWindowVisible(w)) return w;
    }
    Sleep(1);
  }
  return nullptr;
}

int rowCount(HWND list) {
  DWORD_PTR n = 0;
  SendMessageTimeoutW(list, LVM_GETITEMCOUNT, 0, 0, SMTO_NORMAL, 10000, &n);
  return static_cast<int>(n);
}

// Waits up to 10 s for the list's row count to be n; the time it took.
double rowsBecome(HWND list, int n) {
  double t0 = now();
  while (rowCount(list) != n && now() - t0 < 10000) Sleep(1);
  return now() - t0;
}

void lanFigures(int seconds, int runs, const std::wstring& exe) {
  Running open = start(exe), closed = start(exe);
  HWND players = open.window ? openPlayers(open) : nullptr;
  if (!players || !closed.window) return;
  Sleep(1000);  // past the first announcements
  double a0 = cpuMs(open.pi.dwProcessId), b0 = cpuMs(closed.pi.dwProcessId);
  Sleep(seconds * 1000);
  double a1 = cpuMs(open.pi.dwProcessId), b1 = cpuMs(closed.pi.dwProcessId);
  std::printf("open %.1f\nclosed %.1f\n", a1 - a0, b1 - b0);
  HWND list = findControl(players, "ListView1");
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) {
    HWND other = openPlayers(closed);
    if (!other) break;
    double t0 = now();
    rowsBecome(list, 1);
    times.push_back(now() - t0);
    PostMessageW(other, WM_CLOSE, 0, 0);
    rowsBecome(list, 0);
  }
  std::printf("row %.1f\n", median(times));
  stop(open);
  stop(closed);
}

// One start to the code, in a folder of its own, and what its readers did meanwhile.
struct CodeStart {
  double ms = -1, opened = -1, bytes = -1;
};

CodeStart startToCode(const std::wstring& folder, bool noFile) {
  wchar_t full[MAX_PATH];
  GetFullPathNameW(folder.c_str(), MAX_PATH, full, nullptr);
  std::wstring dir = full;
  if (noFile) DeleteFileW((dir + L"\\zandrel-digests.txt").c_str());
  CodeStart c;
  double t0 = now();
  Running r = start(dir + L"\\Zandrel_marks.exe", dir.c_str());
  if (HWND bar = r.window ? findControl(r.window, "StatusBar1") : nullptr) {
    nextCode(bar, L"");
    c.ms = now() - t0;
  }
  stop(r);
  std::wstring counts = dir + L"\\reader-counts.txt";
  if (FILE* f = _wfopen(counts.c_str(), L"r")) {
    unsigned long long opened = 0, bytes = 0;
    if (std::fscanf(f, "opened %llu bytes %llu", &opened, &bytes) == 2)
      c.opened = static_cast<double>(opened), c.bytes = static_cast<double>(bytes);
    std::fclose(f);
  }
  DeleteFileW(counts.c_str());
  DeleteFileW((dir + L"\\startup-marks.txt").c_str());
  return c;
}

std::string name(const std::wstring& exe) {
  std::string s(exe.begin(), exe.end());
  return s.substr(0, s.find('.'));
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3) {
    std::printf(
        "usage: measure startup|idle|refresh N A.exe B.exe... | measure checkmark|makeup N "
        "Zandrel.exe | measure modset|pieces|calls N\n");
    return 2;
  }
  std::wstring mode = argv[1];
  int n = _wtoi(argv[2]);
  if (mode == L"lan") {
    if (argc != 5) return 2;
    lanFigures(n, _wtoi(argv[3]), argv[4]);
    return 0;
  }
  if ((mode == L"checkmark" || mode == L"makeup") && argc != 4) return 2;
  if (mode == L"refresh") {
    // Every program's window open side by side, their buttons clicked in turn.
    std::vector<std::wstring> exes(argv + 3, argv + argc);
    std::vector<Running> running;
    std::vector<HWND> buttons;
    for (const auto& exe : exes) {
      running.push_back(start(exe));
      buttons.push_back(running.back().window ? findButton(running.back().window) : nullptr);
    }
    std::vector<std::vector<double>> times(exes.size());
    for (int i = 0; i < n; ++i) {
      for (std::size_t k = 0; k < exes.size(); ++k) {
        if (!buttons[k]) continue;
        DWORD_PTR result;
        double t0 = now();
        SendMessageTimeoutW(buttons[k], BM_CLICK, 0, 0, SMTO_NORMAL, 60000, &result);
        times[k].push_back(now() - t0);
      }
    }
    for (std::size_t k = 0; k < exes.size(); ++k) {
      std::printf("%s %.1f\n", name(exes[k]).c_str(), median(times[k]));
      stop(running[k]);
    }
    return 0;
  }
  if (mode == L"checkmark") {
    auto [r, bar, list] = openModsTab(argv[3]);
    DWORD_PTR result;
    std::vector<double> times;
    for (int i = 0; i < n && bar && list; ++i) {
      std::wstring old = windowText(bar);
      double t0 = now();
      // A click on the first entry's mark.
      SendMessageTimeoutW(list, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(4, 5), SMTO_NORMAL, 10000,
                          &result);
      SendMessageTimeoutW(list, WM_LBUTTONUP, 0, MAKELPARAM(4, 5), SMTO_NORMAL, 10000, &result);
      nextCode(bar, old);
      times.push_back(now() - t0);
    }
    std::printf("checkmark %.1f\n", median(times));
    stop(r);
    return 0;
  }
  if (mode == L"calls") {
    callCosts(n);
    return 0;
  }
  if (mode == L"startcode") {
    std::vector<std::wstring> folders(argv + 3, argv + argc);
    std::vector<std::vector<CodeStart>> starts(folders.size());
    std::vector<bool> noFile;
    for (auto& f : folders) {
      noFile.push_back(f.ends_with(L":nofile"));
      if (noFile.back()) f.resize(f.size() - 7);
    }
    for (std::size_t k = 0; k < folders.size(); ++k) startToCode(folders[k], noFile[k]);  // warm
    std::vector<std::size_t> order(folders.size());
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 shuffle(22);
    for (int i = 0; i < n; ++i) {
      std::shuffle(order.begin(), order.end(), shuffle);
      for (std::size_t k : order) starts[k].push_back(startToCode(folders[k], noFile[k]));
    }
    for (std::size_t k = 0; k < folders.size(); ++k) {
      std::string label = name(folders[k]) + (noFile[k] ? "-nofile" : "");
      auto of = [&](double CodeStart::*field) {
        std::vector<double> v;
        for (const auto& c : starts[k]) v.push_back(c.*field);
        return median(v);
      };
      std::printf("%s %.1f\n%s.opened %.0f\n%s.bytes %.0f\n", label.c_str(), of(&CodeStart::ms),
                  label.c_str(), of(&CodeStart::opened), label.c_str(), of(&CodeStart::bytes));
    }
    return 0;
  }
  if (mode == L"makeup") {
    auto [r, bar, list] = openModsTab(argv[3]);
    std::vector<double> times;
    for (int i = 0; i < n && bar && list; ++i)
      times.push_back(copyMakeup(r.pi.dwProcessId, list, 1));
    std::printf("makeup %.1f\n", median(times));
    stop(r);
    return 0;
  }
  if (mode == L"modset") {
    std::vector<std::string> files = archives();
    std::vector<double> code, read, onThread;
    readAll(files);  // the system's cache warm
    for (int i = 0; i < n; ++i) {
      read.push_back(readAll(files));
      code.push_back(codeOf(files));
      onThread.push_back(readOnThread(files));
    }
    std::printf("modset %.1f\nreadfile %.1f\nreadthread %.1f\n", median(code), median(read),
                median(onThread));
    return 0;
  }
  if (mode == L"pieces") {
    std::vector<std::string> files = archives();
    std::vector<double> hashed, read;
    readAll(files);  // the system's cache warm
    for (int i = 0; i < n; ++i) {
      read.push_back(readAll(files));
      hashed.push_back(piecesOf(files));
    }
    std::printf("pieces %.1f\nreadfile %.1f\n", median(hashed), median(read));
    return 0;
  }
  if (mode == L"startup") {
    std::vector<std::wstring> exes(argv + 3, argv + argc);
    std::vector<std::vector<double>> times(exes.size());
    // Per program, each phase in the order noted, with its times.
    std::vector<std::vector<std::pair<std::string, std::vector<double>>>> phases(exes.size());
    DeleteFileA("startup-marks.txt");
    // Each round in an order of its own, the same in every run: under Wine a start depends on
    // the program that ran before it, by 20 ms and more, so each follows every other alike.
    std::vector<std::size_t> order(exes.size());
    std::iota(order.begin(), order.end(), 0);
    std::mt19937 shuffle(22);
    for (int i = 0; i < n; ++i) {
      std::shuffle(order.begin(), order.end(), shuffle);
      for (std::size_t k : order) {
        double t0 = now();
        Running r = start(exes[k]);
        times[k].push_back(now() - t0);
        stop(r);
        for (auto& [phase, ms] : takeMarks(t0)) {
          auto same = [&](auto& p) { return p.first == phase; };
          auto it = std::find_if(phases[k].begin(), phases[k].end(), same);
          if (it == phases[k].end()) it = phases[k].insert(it, {phase, {}});
          it->second.push_back(ms);
        }
      }
    }
    for (std::size_t k = 0; k < exes.size(); ++k) {
      std::printf("%s %.1f\n", name(exes[k]).c_str(), median(times[k]));
      for (auto& [phase, ms] : phases[k])
        std::printf("%s.%s %.1f\n", name(exes[k]).c_str(), phase.c_str(), median(ms));
    }
    return 0;
  }
  if (argc != 5) return 2;
  std::wstring exes[2] = {argv[3], argv[4]};
  Running r[2] = {start(exes[0]), start(exes[1])};
  Sleep(1000);  // past the first paint
  double before[2] = {cpuMs(r[0].pi.dwProcessId), cpuMs(r[1].pi.dwProcessId)};
  Sleep(n * 1000);
  for (int k = 0; k < 2; ++k)
    std::printf("%s %.1f\n", name(exes[k]).c_str(), cpuMs(r[k].pi.dwProcessId) - before[k]);
  for (auto& x : r) stop(x);
  return 0;
}
