// The Windows block reader. Names are the launcher's bytes, as for the other file primitives.
#ifdef _WIN32

#include <windows.h>

#include "base/filestream.h"

namespace base {

namespace {

FileStamp stampOf(DWORD sizeHigh, DWORD sizeLow, FILETIME written) {
  return {(std::uint64_t{sizeHigh} << 32) | sizeLow,
          static_cast<std::int64_t>((std::uint64_t{written.dwHighDateTime} << 32) |
                                    written.dwLowDateTime)};
}

}  // namespace

std::optional<FileStamp> fileStamp(const std::string& name) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExA(name.c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  return stampOf(data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime);
}

std::optional<FileStamp> readBlocks(const std::string& name, std::span<char> buffer,
                                    const std::function<bool(std::string_view)>& take) {
  // A folder cannot be opened this way, which is what the caller wants.
  HANDLE h = CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION info;
  std::optional<FileStamp> stamp;
  if (GetFileInformationByHandle(h, &info))
    stamp = stampOf(info.nFileSizeHigh, info.nFileSizeLow, info.ftLastWriteTime);
  DWORD n = 0;
  BOOL ok = TRUE;
  while (stamp &&
         (ok = ReadFile(h, buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr)) && n > 0)
    if (!take({buffer.data(), n})) break;
  CloseHandle(h);
  return ok ? stamp : std::nullopt;
}

}  // namespace base

#endif
