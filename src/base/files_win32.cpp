// The Windows file primitives. The ANSI calls keep names as the bytes the game uses.
#ifdef _WIN32

#include <windows.h>

#include "base/files.h"

namespace base {

namespace {

std::string systemReason(DWORD error) {
  char* buf = nullptr;
  DWORD n = FormatMessageA(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<char*>(&buf), 0, nullptr);
  std::string text(buf ? buf : "", n);
  LocalFree(buf);
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

HANDLE toHandle(FileOps::Handle h) { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(h)); }

class WindowsFileOps : public FileOps {
 public:
  Result checkWritable(const std::string& path) override {
    DWORD attr = GetFileAttributesA(path.c_str());
    bool readOnly = attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY);
    return {!readOnly, ERROR_ACCESS_DENIED};
  }
  Result createNew(const std::string& path, Handle& handle) override {
    HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    handle = static_cast<Handle>(reinterpret_cast<INT_PTR>(h));
    return {h != INVALID_HANDLE_VALUE, static_cast<int>(GetLastError())};
  }
  Result write(Handle handle, std::string_view bytes, std::size_t& written) override {
    DWORD n = 0;
    BOOL ok =
        WriteFile(toHandle(handle), bytes.data(), static_cast<DWORD>(bytes.size()), &n, nullptr);
    written = n;
    return {ok != FALSE, static_cast<int>(GetLastError())};
  }
  Result flush(Handle handle) override {
    return {FlushFileBuffers(toHandle(handle)) != FALSE, static_cast<int>(GetLastError())};
  }
  Result close(Handle handle) override {
    return {CloseHandle(toHandle(handle)) != FALSE, static_cast<int>(GetLastError())};
  }
  // Under Wine this is rename(2); ReplaceFile there fails on relative names.
  Result replace(const std::string& from, const std::string& to) override {
    BOOL ok =
        MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    return {ok != FALSE, static_cast<int>(GetLastError())};
  }
  void remove(const std::string& path) override { DeleteFileA(path.c_str()); }
  std::string reason(int error) override { return systemReason(static_cast<DWORD>(error)); }
};

[[noreturn]] void cannotOpen(const std::string& name, DWORD error) {
  throw Error("Cannot open file \"" + fullPath(name) + "\". " + systemReason(error));
}

}  // namespace

FileOps& systemFileOps() {
  static WindowsFileOps ops;
  return ops;
}

bool fileExists(const std::string& name) {
  DWORD attr = GetFileAttributesA(name.c_str());
  return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

std::string fullPath(const std::string& name) {
  char buf[MAX_PATH * 4];
  DWORD n = GetFullPathNameA(name.c_str(), sizeof buf, buf, nullptr);
  return n > 0 && n < sizeof buf ? std::string(buf, n) : name;
}

std::string readFile(const std::string& name, bool shareable) {
  DWORD share = shareable ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0;
  HANDLE h = CreateFileA(name.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) cannotOpen(name, GetLastError());
  std::string text;
  char buf[65536];
  DWORD n = 0;
  BOOL ok;
  while ((ok = ReadFile(h, buf, sizeof buf, &n, nullptr)) && n > 0) text.append(buf, n);
  DWORD error = GetLastError();
  CloseHandle(h);
  if (!ok) cannotOpen(name, error);
  return text;
}

std::vector<std::string> listDirectory(const std::string& pattern) {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA(pattern.c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  do names.emplace_back(data.cFileName);
  while (FindNextFileA(h, &data));
  FindClose(h);
  return names;
}

}  // namespace base

#endif
