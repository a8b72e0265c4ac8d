// The Windows file reader. Names are the launcher's bytes; the calls take the W path built from
// the folder's real name, as the other file primitives do.
#ifdef _WIN32

#include <windows.h>
// after windows.h, which it needs
#include <winioctl.h>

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

// Two cheap calls: GetFileInformationByHandle asks for the volume too, which under Wine costs
// far more than reading a small file.
std::optional<FileStamp> stampOf(HANDLE h) {
  LARGE_INTEGER size;
  FILETIME written;
  if (!GetFileSizeEx(h, &size) || !GetFileTime(h, nullptr, nullptr, &written)) return std::nullopt;
  return stampOf(static_cast<DWORD>(size.QuadPart >> 32), size.LowPart, written);
}

}  // namespace

std::optional<FileStamp> fileStamp(const std::string& name) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(widePath(name).c_str(), GetFileExInfoStandard, &data) ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
    return std::nullopt;
  return stampOf(data.nFileSizeHigh, data.nFileSizeLow, data.ftLastWriteTime);
}

// Asked of the volume, which needs no access rights. A share, a drive that does not answer,
// Windows 7 and Wine give no answer.
bool readsWithoutSeeking(const std::string& name) {
  wchar_t root[MAX_PATH];
  if (!GetVolumePathNameW(widePath(name).c_str(), root, MAX_PATH) || root[1] != L':') return false;
  std::wstring volume = std::wstring(L"\\\\.\\") + root[0] + L':';
  HANDLE h = CreateFileW(volume.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  STORAGE_PROPERTY_QUERY query{};
  query.PropertyId = StorageDeviceSeekPenaltyProperty;
  query.QueryType = PropertyStandardQuery;
  DEVICE_SEEK_PENALTY_DESCRIPTOR seek{};
  DWORD n = 0;
  BOOL ok = DeviceIoControl(h, IOCTL_STORAGE_QUERY_PROPERTY, &query, sizeof query, &seek,
                            sizeof seek, &n, nullptr);
  CloseHandle(h);
  return ok && n >= sizeof seek && !seek.IncursSeekPenalty;
}

// A folder cannot be opened this way, which is what the reader wants.
FileReader::FileReader(const std::string& name) {
  HANDLE h = CreateFileW(widePath(name).c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    error_ = static_cast<int>(GetLastError());
    return;
  }
  handle_ = static_cast<long long>(reinterpret_cast<INT_PTR>(h));
  ++ReaderCounts::opened;
  stamp_ = stampOf(h);
  if (!stamp_) error_ = static_cast<int>(GetLastError());
}

bool FileReader::unchanged() const { return stamp_ && stampOf(toHandle(handle_)) == stamp_; }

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
  ReaderCounts::bytes += n;
  return n;
}

}  // namespace base

#endif
