// The Windows file reader. Names are the launcher's bytes; the calls take the W path built from
// the folder's real name, as the other file primitives do.
#ifdef _WIN32

#include <windows.h>

#include "base/files.h"
#include "base/filestream.h"

namespace base {

namespace {

FileStamp stampOf(DWORD sizeHigh, DWORD sizeLow, FILETIME written) {
  return {(std::uint64_t{sizeHigh} << 32) | sizeLow,
          static_cast<std::int64_t>((std::uint64_t{written.dwHighDateTime} << 32) |
                                    written.dwLowDateTime)};
}

HANDLE toHandle(long long h) { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(h)); }

}  // namespace

std::optional<FileStamp> fileStamp(const std::string& name) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(widePath(name).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  return stampOf(data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime);
}

// A folder cannot be opened this way, which is what the reader wants.
FileReader::FileReader(const std::string& name) {
  HANDLE h = CreateFileW(widePath(name).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error_ = static_cast<int>(GetLastError());
    return;
  }
  handle_ = static_cast<long long>(reinterpret_cast<INT_PTR>(h));
  // Size and last write alone: GetFileInformationByHandle asks for the volume as well, which
  // under Wine costs about half a millisecond an archive.
  LARGE_INTEGER size;
  FILETIME written;
  if (GetFileSizeEx(h, &size) && GetFileTime(h, nullptr, nullptr, &written))
    stamp_ = stampOf(static_cast<DWORD>(size.HighPart), size.LowPart, written);
  else
    error_ = static_cast<int>(GetLastError());
}

FileReader::~FileReader() {
  if (handle_ != -1) CloseHandle(toHandle(handle_));
}

std::optional<std::size_t> FileReader::read(std::span<char> buffer) {
  DWORD n = 0;
  if (!stamp_) return std::nullopt;
  if (!ReadFile(toHandle(handle_), buffer.data(), static_cast<DWORD>(buffer.size()), &n, nullptr)) {
    error_ = static_cast<int>(GetLastError());
    return std::nullopt;
  }
  return n;
}

}  // namespace base

#endif
