// The scenario runner: the registry of scenarios, the checks, the game folder's files and the
// entry point that runs one scenario by name.
#include <cstdio>
#include <map>

#include "driver.h"
#include "win32/text.h"

namespace e2e {

namespace {

// The map is built on first use, so scenarios can register during static initialisation whatever
// order the source files are initialised in.
std::map<std::string, Scenario>& scenarios() {
  static std::map<std::string, Scenario> all;
  return all;
}

// Raised by expect and turned into the exit status by wmain.
int failures = 0;

// Keeps line ends and non-ASCII bytes visible in a report: "45\r\n" prints as 45\x0D\x0A. The
// backslash is escaped too, so a literal one can't pass for an escape.
std::string printable(const std::string& bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    char buf[8];
    if (c >= 32 && c < 127 && c != '\\') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(buf, sizeof buf, "\\x%02X", c);
      out += buf;
    }
  }
  return out;
}

}  // namespace

std::string utf8(const std::wstring& w) {
  // The first call only measures. The length is passed explicitly, so zero characters inside the
  // text are kept and no terminator is counted.
  int n = WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr,
                              nullptr);
  std::string s(n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr,
                      nullptr);
  return s;
}

// A name registered twice keeps the later scenario. The result carries nothing; it lets a call
// serve as a variable's initialiser.
int registerScenario(const char* name, Scenario run) {
  scenarios()[name] = std::move(run);
  return 0;
}

// A failure is counted and the scenario goes on, so one run can report several. The flush gets the
// line out even if the process dies later.
void expect(bool ok, const std::string& what) {
  if (ok) return;
  ++failures;
  std::printf("FAILED: %s\n", what.c_str());
  std::fflush(stdout);
}

void expectEq(const std::wstring& got, const std::wstring& want, const std::string& what) {
  expect(got == want, what + ": got \"" + utf8(got) + "\", want \"" + utf8(want) + "\"");
}

void expectBytes(const std::string& got, const std::string& want, const std::string& what) {
  expect(got == want, what + ": got \"" + printable(got) + "\", want \"" + printable(want) + "\"");
}

std::string cp1251(const std::wstring& text) { return win32::narrow(text); }

std::wstring fromCp1251(const std::string& text) { return win32::widen(text); }

void writeFile(const std::string& name, const std::string& bytes) {
  // Binary mode, so "\r\n" and zero bytes reach the disk as given.
  FILE* f = std::fopen(name.c_str(), "wb");
  if (!f) return expect(false, "cannot write " + name);
  std::fwrite(bytes.data(), 1, bytes.size(), f);
  std::fclose(f);
}

// A file that can't be opened reads as empty; exists tells it from one that is really empty.
std::string readFile(const std::string& name) {
  std::string bytes;
  FILE* f = std::fopen(name.c_str(), "rb");
  if (!f) return bytes;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) bytes.append(buf, n);
  std::fclose(f);
  return bytes;
}

bool exists(const std::string& name) {
  DWORD attr = GetFileAttributesA(name.c_str());
  return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

bool waitFor(const std::function<bool()>& condition, int timeoutMs) {
  DWORD start = GetTickCount();
  while (!condition()) {
    // The unsigned difference stays right when the tick counter wraps: from 0xFFFFFFF0 to 0x10 is
    // 32 ms. The condition is tested before the clock, so it gets at least one try even with a
    // timeout of 0.
    if (static_cast<int>(GetTickCount() - start) > timeoutMs) return false;
    Sleep(20);  // polling interval, not a wait for a state
  }
  return true;
}

std::string launches() { return readFile("launches.txt"); }

}  // namespace e2e

int wmain(int argc, wchar_t** argv) {
  auto& all = e2e::scenarios();
  if (argc != 2) {
    std::printf("usage: driver SCENARIO\nscenarios:\n");
    for (auto& [name, run] : all) std::printf("  %s\n", name.c_str());
    return 2;
  }
  // Names are registered as narrow strings, so the argument is converted before the lookup.
  std::string name = e2e::cp1251(argv[1]);
  auto it = all.find(name);
  if (it == all.end()) {
    std::printf("no scenario %s\n", name.c_str());
    return 2;
  }
  it->second();
  std::printf("%s: %s\n", name.c_str(), e2e::failures ? "FAILED" : "passed");
  // 1 means failed checks, while 2 above means that no scenario ran.
  return e2e::failures ? 1 : 0;
}
