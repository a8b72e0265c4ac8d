// The POSIX twin of the file reader, for the native build.
#ifndef _WIN32

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/filestream.h"

namespace base {

namespace {

// Anything but a regular file, such as a folder or a device, gets no stamp.
std::optional<FileStamp> stampOf(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  // The write time is whole nanoseconds: 2 s and 5 ns give 2'000'000'005.
  return FileStamp{static_cast<std::uint64_t>(st.st_size),
                   st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec};
}

}  // namespace

std::optional<FileStamp> fileStamp(const std::string& name) {
  struct stat st;
  if (stat(name.c_str(), &st) != 0) return std::nullopt;
  return stampOf(st);
}

// The native build reads one large file at a time.
bool readsWithoutSeeking(const std::string&) { return false; }

FileReader::FileReader(const std::string& name) : handle_(open(name.c_str(), O_RDONLY)) {
  struct stat st;
  if (handle_ >= 0) ++ReaderCounts::opened;
  // A failed open skips the count and fstat, so errno is still the one open set. A folder does
  // open read-only; it then gets EISDIR and no stamp, and its descriptor stays open until the
  // destructor.
  if (handle_ < 0 || fstat(static_cast<int>(handle_), &st) != 0)
    error_ = errno;
  else if (!(stamp_ = stampOf(st)))
    error_ = EISDIR;
}

FileReader::~FileReader() {
  if (handle_ >= 0) close(static_cast<int>(handle_));
}

bool FileReader::unchanged() const {
  struct stat st;
  // The stamp is tested first, so fstat never gets the -1 of a failed open.
  return stamp_ && fstat(static_cast<int>(handle_), &st) == 0 && stampOf(st) == stamp_;
}

std::optional<std::size_t> FileReader::read(std::span<char> buffer) {
  // error_ keeps the constructor's reason here.
  if (!stamp_) return std::nullopt;
  ssize_t n = ::read(static_cast<int>(handle_), buffer.data(), buffer.size());
  if (n < 0) {
    error_ = errno;
    return std::nullopt;
  }
  ReaderCounts::bytes += static_cast<std::size_t>(n);
  return static_cast<std::size_t>(n);
}

}  // namespace base

#endif
