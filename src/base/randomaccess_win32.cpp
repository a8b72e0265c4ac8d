// The Windows file read and written at any offset: each call gives its offset in an OVERLAPPED
// of its own on a handle opened for plain, waiting calls, so no shared file pointer moves.
#ifdef _WIN32

#include <windows.h>

#include <algorithm>

#include "base/error.h"
#include "base/files.h"
#include "base/randomaccess.h"

namespace base {

namespace {

HANDLE toHandle(long long h) { return reinterpret_cast<HANDLE>(static_cast<INT_PTR>(h)); }

// An OVERLAPPED holds the offset in two 32-bit halves: 0x100000005 becomes Offset 5 and OffsetHigh
// 1. The rest stays zero, so no event is set.
OVERLAPPED at(std::uint64_t offset) {
  OVERLAPPED o{};
  o.Offset = static_cast<DWORD>(offset);
  o.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return o;
}

// ReadFile and WriteFile take a 32-bit count. Uncapped, a part of exactly 4 GiB would be cast to
// 0; at 1 GiB a time the loops below carry on with the rest.
constexpr std::size_t kMostAtOnce = 1u << 30;

}  // namespace

RandomAccessFile::RandomAccessFile(const std::string& name, Access access) : name_(name) {
  bool write = access == Access::ReadWrite;
  // A reader must share writing too, or it could not open a file that a ReadWrite object holds.
  // The writer in turn shares only reading, which keeps out a second writer.
  DWORD share = write ? FILE_SHARE_READ : FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  HANDLE h =
      CreateFileW(widePath(name).c_str(), GENERIC_READ | (write ? GENERIC_WRITE : 0), share,
                  nullptr, write ? OPEN_ALWAYS : OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  // A throw here skips the destructor, so CloseHandle never gets the invalid handle.
  if (h == INVALID_HANDLE_VALUE) failed("open", static_cast<int>(GetLastError()));
  handle_ = static_cast<long long>(reinterpret_cast<INT_PTR>(h));
}

RandomAccessFile::~RandomAccessFile() { CloseHandle(toHandle(handle_)); }

std::uint64_t RandomAccessFile::size() {
  LARGE_INTEGER size;
  if (!GetFileSizeEx(toHandle(handle_), &size)) failed("read", static_cast<int>(GetLastError()));
  return static_cast<std::uint64_t>(size.QuadPart);
}

void RandomAccessFile::resize(std::uint64_t size) {
  LARGE_INTEGER to;
  to.QuadPart = static_cast<LONGLONG>(size);
  // SetEndOfFile cuts or extends at the file pointer, so the pointer has to be moved first. Where
  // it is left does not matter to read and write, which give their own offsets.
  if (!SetFilePointerEx(toHandle(handle_), to, nullptr, FILE_BEGIN) ||
      !SetEndOfFile(toHandle(handle_)))
    failed("write", static_cast<int>(GetLastError()));
}

// A full disk can report success with fewer bytes, and then nothing more.
void RandomAccessFile::write(std::uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    OVERLAPPED o = at(offset);
    DWORD n = 0;
    auto part = static_cast<DWORD>(std::min(bytes.size(), kMostAtOnce));
    if (!WriteFile(toHandle(handle_), bytes.data(), part, &n, &o))
      failed("write", static_cast<int>(GetLastError()));
    // The call succeeded, so there is no last error to report, and going on would loop forever.
    if (n == 0) failed("write", ERROR_DISK_FULL);
    bytes.remove_prefix(n);
    offset += n;
  }
}

std::size_t RandomAccessFile::read(std::uint64_t offset, std::span<char> buffer) {
  std::size_t got = 0;
  while (got < buffer.size()) {
    OVERLAPPED o = at(offset + got);
    DWORD n = 0;
    auto part = static_cast<DWORD>(std::min(buffer.size() - got, kMostAtOnce));
    if (!ReadFile(toHandle(handle_), buffer.data() + got, part, &n, &o)) {
      DWORD error = GetLastError();
      // With an OVERLAPPED, a read that starts at or past the end fails with this code instead of
      // succeeding with 0 bytes. Both mean the end, so both leave the loop with what was got.
      if (error == ERROR_HANDLE_EOF) break;
      failed("read", static_cast<int>(error));
    }
    if (n == 0) break;
    got += n;
  }
  return got;
}

void RandomAccessFile::flush() {
  // FlushFileBuffers needs write access, so this throws for a file opened with Access::Read.
  if (!FlushFileBuffers(toHandle(handle_))) failed("write", static_cast<int>(GetLastError()));
}

// Callers pass the code in, since the calls made while the message is built may change the last
// error.
void RandomAccessFile::failed(const char* what, int error) const {
  throw Error(std::string("Cannot ") + what + " file \"" + fullPath(name_) + "\". " +
              systemReason(static_cast<DWORD>(error)));
}

}  // namespace base

#endif
