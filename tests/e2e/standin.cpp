// A stand-in for the game: it appends the command-line tail it received, exactly as received,
// to "launches.txt" beside itself, one launch a line. Unless STANDIN_QUIET is set it also shows
// the tail, so that a player trying the demo folder sees what the game would get.
#include <windows.h>

#include <string>

namespace {

// The command line after the program's name and the blanks that follow it.
const char* tail(const char* line) {
  if (*line == '"') {
    ++line;
    while (*line && *line != '"') ++line;
    if (*line) ++line;
  } else {
    while (*line && *line != ' ' && *line != '\t') ++line;
  }
  while (*line == ' ' || *line == '\t') ++line;
  return line;
}

// Wide, so that a folder named outside the ANSI code page works too.
std::wstring recordPath() {
  wchar_t path[MAX_PATH];
  DWORD n = GetModuleFileNameW(nullptr, path, MAX_PATH);
  std::wstring s(path, n);
  return s.substr(0, s.find_last_of(L"\\/") + 1) + L"launches.txt";
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  std::string record = std::string(tail(GetCommandLineA())) + "\n";
  HANDLE h = CreateFileW(recordPath().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h != INVALID_HANDLE_VALUE) {
    DWORD n;
    WriteFile(h, record.data(), static_cast<DWORD>(record.size()), &n, nullptr);
    CloseHandle(h);
  }
  if (!GetEnvironmentVariableA("STANDIN_QUIET", nullptr, 0))
    MessageBoxA(nullptr, tail(GetCommandLineA()), "Flatout2.exe (stand-in)", MB_OK);
  return 0;
}
