// The POSIX twin of the file read and written at any offset, for the native build.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/error.h"
#include "base/files.h"
#include "base/randomaccess.h"

namespace base {

namespace {

int fd(long long handle) { return static_cast<int>(handle); }

}  // namespace

RandomAccessFile::RandomAccessFile(const std::string& name, Access access) : name_(name) {
  // There is no O_TRUNC, so a file that already exists keeps its content.
  handle_ = access == Access::Read ? open(name.c_str(), O_RDONLY)
                                   : open(name.c_str(), O_RDWR | O_CREAT, 0644);
  if (handle_ < 0) failed("open", errno);
  // Read-only, a folder opens too, as it does not on Windows.
  struct stat st;
  if (fstat(fd(handle_), &st) != 0 || S_ISDIR(st.st_mode)) {
    // Closed by hand, since the destructor does not run for an object whose constructor throws.
    close(fd(handle_));
    failed("open", EISDIR);
  }
}

RandomAccessFile::~RandomAccessFile() { close(fd(handle_)); }

std::uint64_t RandomAccessFile::size() {
  struct stat st;
  if (fstat(fd(handle_), &st) != 0) failed("read", errno);
  return static_cast<std::uint64_t>(st.st_size);
}

void RandomAccessFile::resize(std::uint64_t size) {
  // The same call cuts and extends.
  if (ftruncate(fd(handle_), static_cast<off_t>(size)) != 0) failed("write", errno);
}

void RandomAccessFile::write(std::uint64_t offset, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = pwrite(fd(handle_), bytes.data(), bytes.size(), static_cast<off_t>(offset));
    // A signal came before any byte was written, so the same part is tried again.
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes taken would repeat this loop forever, and sets no errno, so it is reported as a
    // full disk.
    if (n <= 0) failed("write", n < 0 ? errno : ENOSPC);
    // A short write moves both on: if 60 of 100 bytes at offset 10 are taken, the other 40 go to
    // offset 70.
    bytes.remove_prefix(static_cast<std::size_t>(n));
    offset += static_cast<std::uint64_t>(n);
  }
}

std::size_t RandomAccessFile::read(std::uint64_t offset, std::span<char> buffer) {
  std::size_t got = 0;
  while (got < buffer.size()) {
    ssize_t n = pread(fd(handle_), buffer.data() + got, buffer.size() - got,
                      static_cast<off_t>(offset + got));
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) failed("read", errno);
    // The end of the file: what was got before it is returned, 0 when the offset is at or past the
    // end.
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got;
}

void RandomAccessFile::flush() {
  if (fsync(fd(handle_)) != 0) failed("write", errno);
}

// The code comes in as an argument because fullPath runs before strerror and may change errno.
void RandomAccessFile::failed(const char* what, int error) const {
  throw Error(std::string("Cannot ") + what + " file \"" + fullPath(name_) + "\". " +
              std::strerror(error));
}

}  // namespace base

#endif
