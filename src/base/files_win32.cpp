// The Windows file primitives. Names come in as the ANSI bytes the game uses; every call
// takes the W path built from the folder's real name, which the ANSI calls would turn into
// "?" where the folder's name has letters outside the ANSI code page.
#ifdef _WIN32

#include <windows.h>

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "base/encoding.h"
#include "base/files.h"

namespace base {

namespace {

std::wstring fromCodePage(unsigned codePage, const std::string& text) {
  int size = static_cast<int>(text.size());
  int n = MultiByteToWideChar(codePage, 0, text.data(), size, nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(codePage, 0, text.data(), size, out.data(), n);
  return out;
}

std::wstring fromAnsi(const std::string& text) { return fromCodePage(CP_ACP, text); }

// The ANSI name that opens the same entry, if the ANSI code page holds every letter.
std::optional<std::string> toAnsi(const std::wstring& text) {
  // Every ANSI code page holds ASCII: most names need no conversion at all.
  if (std::all_of(text.begin(), text.end(), [](wchar_t c) { return c < 0x80; }))
    return std::string(text.begin(), text.end());
  static_assert(kNoBestFitChars == WC_NO_BEST_FIT_CHARS &&
                kErrInvalidChars == WC_ERR_INVALID_CHARS);
  AnsiConversion how = ansiConversion(GetACP());
  int size = static_cast<int>(text.size());
  BOOL lost = FALSE;
  BOOL* reportLoss = how.reportsLoss ? &lost : nullptr;
  int n =
      WideCharToMultiByte(CP_ACP, how.flags, text.data(), size, nullptr, 0, nullptr, reportLoss);
  if (n <= 0) return std::nullopt;
  std::string out(n, '\0');
  n = WideCharToMultiByte(CP_ACP, how.flags, text.data(), size, out.data(), n, nullptr, reportLoss);
  if (n <= 0 || lost || fromAnsi(out) != text) return std::nullopt;
  return out;
}

std::string shown(const std::wstring& text) {
  return fromUtf16(std::u16string(text.begin(), text.end()));
}

HANDLE toHandle(FileOps::Handle h) { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(h)); }

// An entry as the game can open it: its ANSI name, else its short name.
std::optional<std::string> ansiName(const WIN32_FIND_DATAW& data) {
  if (auto name = toAnsi(data.cFileName)) return name;
  if (data.cAlternateFileName[0] != L'\0') return toAnsi(data.cAlternateFileName);
  return std::nullopt;
}

class WindowsFileOps : public FileOps {
 public:
  Result checkWritable(const std::string& path) override {
    DWORD attr = GetFileAttributesW(widePath(path).c_str());
    bool readOnly = attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY);
    return {!readOnly, ERROR_ACCESS_DENIED};
  }
  Result createNew(const std::string& path, Handle& handle) override {
    HANDLE h = CreateFileW(widePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    handle = static_cast<Handle>(reinterpret_cast<INT_PTR>(h));
    return {h != INVALID_HANDLE_VALUE, static_cast<int>(GetLastError())};
  }
  bool nameTaken(int error) override {
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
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
  // The attributes that a new file does not get by itself; it gets the archive bit anyway.
  Result keepAttributes(const std::string& target, const std::string& temp) override {
    constexpr DWORD kKept =
        FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
    DWORD attr = GetFileAttributesW(widePath(target).c_str());
    if (attr == INVALID_FILE_ATTRIBUTES || !(attr & kKept)) return {true, 0};
    BOOL ok = SetFileAttributesW(widePath(temp).c_str(), (attr & kKept) | FILE_ATTRIBUTE_ARCHIVE);
    return {ok != FALSE, static_cast<int>(GetLastError())};
  }
  // Under Wine this is rename(2); ReplaceFile there fails on relative names.
  Result replace(const std::string& from, const std::string& to) override {
    BOOL ok = MoveFileExW(widePath(from).c_str(), widePath(to).c_str(),
                          MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH);
    return {ok != FALSE, static_cast<int>(GetLastError())};
  }
  bool inUse(int error) override {
    return error == ERROR_SHARING_VIOLATION || error == ERROR_ACCESS_DENIED ||
           error == ERROR_LOCK_VIOLATION;
  }
  void pause(int milliseconds) override { Sleep(static_cast<DWORD>(milliseconds)); }
  void remove(const std::string& path) override { DeleteFileW(widePath(path).c_str()); }
  std::string reason(int error) override { return systemReason(static_cast<DWORD>(error)); }
  Listing list(const std::string& pattern) override {
    Listing listing;
    std::wstring wide = fromAnsi(pattern);
    wide.erase(0, wide.find_last_of(L'\\') + 1);  // the entries' own part
    WIN32_FIND_DATAW data;
    HANDLE h = FindFirstFileW(widePath(pattern).c_str(), &data);
    if (h == INVALID_HANDLE_VALUE) return listing;
    do {
      if (!matchesWildcard<wchar_t>(wide, data.cFileName)) continue;  // by its short name alone
      if (auto name = ansiName(data))
        listing.names.push_back(std::move(*name));
      else
        listing.unnamed.push_back(shown(data.cFileName));
    } while (FindNextFileW(h, &data));
    FindClose(h);
    return listing;
  }
};

[[noreturn]] void cannotOpen(const std::string& name, DWORD error) {
  throw Error("Cannot open file \"" + fullPath(name) + "\". " + systemReason(error));
}

}  // namespace

std::string systemReason(unsigned long error) {
  wchar_t* buf = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::wstring text(buf ? buf : L"", n);
  LocalFree(buf);
  while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r')) text.pop_back();
  return shown(text);
}

FileOps& systemFileOps() {
  static WindowsFileOps ops;
  return ops;
}

namespace {

std::wstring fullWidePath(const std::wstring& relative) {
  std::wstring full(MAX_PATH, L'\0');
  for (;;) {
    DWORD n =
        GetFullPathNameW(relative.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
    if (n == 0) return relative;
    if (n < full.size()) return full.substr(0, n);
    full.resize(n);  // n counts the terminating zero when the buffer was too small
  }
}

}  // namespace

std::wstring widePath(const std::string& name) { return fullWidePath(fromAnsi(name)); }

std::wstring ownWidePath(const std::string& own, const std::string& inside) {
  std::wstring relative = fromCodePage(1251, own);
  if (!inside.empty()) relative += L"\\" + fromAnsi(inside);
  return fullWidePath(relative);
}

std::string fullPath(const std::string& name) { return shown(widePath(name)); }

std::optional<DiskSpace> diskSpace() {
  ULARGE_INTEGER free{}, total{};
  if (!GetDiskFreeSpaceExW(widePath(".").c_str(), &free, &total, nullptr)) return std::nullopt;
  return DiskSpace{free.QuadPart, total.QuadPart};
}

namespace {

// Without MOVEFILE_REPLACE_EXISTING the system refuses a taken name in the same step as the
// move: false then.
bool moveUnlessTaken(const std::wstring& from, const std::wstring& to) {
  if (MoveFileExW(from.c_str(), to.c_str(), 0)) return true;
  DWORD error = GetLastError();
  if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) return false;
  throw Error("Cannot move file \"" + shown(from) + "\". " + systemReason(error));
}

}  // namespace

bool moveIntoFolderAs(const std::string& name, const std::string& folder, const std::string& kept) {
  if (!CreateDirectoryW(ownWidePath(folder).c_str(), nullptr)) {
    DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS)
      throw Error("Cannot create folder \"" + shown(ownWidePath(folder)) + "\". " +
                  systemReason(error));
  }
  return moveUnlessTaken(widePath(name), ownWidePath(folder, kept));
}

void moveOutOfFolder(const std::string& kept, const std::string& folder, const std::string& name) {
  std::wstring from = ownWidePath(folder, kept);
  if (!moveUnlessTaken(from, widePath(name)))
    throw Error("Cannot move file \"" + shown(from) + "\". " + systemReason(ERROR_FILE_EXISTS));
  RemoveDirectoryW(ownWidePath(folder).c_str());  // only when nothing else is kept there
}

std::optional<std::string> inOwnFolder(const std::string& folder, const std::string& name) {
  std::optional<std::string> ansi = toAnsi(fromCodePage(1251, folder));
  if (!ansi) {
    std::wstring full = ownWidePath(folder);
    DWORD size = GetShortPathNameW(full.c_str(), nullptr, 0);
    std::wstring brief(size, L'\0');
    DWORD n = size ? GetShortPathNameW(full.c_str(), brief.data(), size) : 0;
    if (n == 0 || n >= size) return std::nullopt;
    brief.resize(n);
    ansi = toAnsi(brief.substr(brief.find_last_of(L'\\') + 1));
    if (!ansi) return std::nullopt;
  }
  return *ansi + "\\" + name;
}

void removeFile(const std::string& name) {
  if (!DeleteFileW(widePath(name).c_str()))
    throw Error("Cannot delete file \"" + fullPath(name) + "\". " + systemReason(GetLastError()));
}

bool fileExists(const std::string& name) {
  DWORD attr = GetFileAttributesW(widePath(name).c_str());
  return attr != INVALID_FILE_ATTRIBUTES && !(attr & FILE_ATTRIBUTE_DIRECTORY);
}

// Shared for deleting too, so that the player can still delete, rename or replace the file.
std::string readFile(const std::string& name, bool shareable) {
  std::lock_guard turn(fileTurn());
  DWORD share = FILE_SHARE_DELETE | (shareable ? FILE_SHARE_READ | FILE_SHARE_WRITE : 0);
  HANDLE h = CreateFileW(widePath(name).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) cannotOpen(name, GetLastError());
  std::string text;
  char buf[65536];
  DWORD n = 0;
  BOOL ok = FALSE;
  DWORD error = ERROR_NOT_ENOUGH_MEMORY;
  try {
    while ((ok = ReadFile(h, buf, sizeof buf, &n, nullptr)) && n > 0) text.append(buf, n);
    if (!ok) error = GetLastError();
  } catch (const std::exception&) {
    ok = FALSE;  // larger than this process can hold: bad_alloc, or length_error past 2 GiB
    std::string().swap(text);
  }
  CloseHandle(h);
  if (!ok) cannotOpen(name, error);
  return text;
}

unsigned long processId() { return GetCurrentProcessId(); }

}  // namespace base

#endif
