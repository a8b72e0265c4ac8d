// The POSIX twin of the block reader, for the native build.
#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/filestream.h"

namespace base {

namespace {

std::optional<FileStamp> stampOf(const struct stat& st) {
  if (!S_ISREG(st.st_mode)) return std::nullopt;
  return FileStamp{static_cast<std::uint64_t>(st.st_size),
                   st.st_mtim.tv_sec * 1'000'000'000LL + st.st_mtim.tv_nsec};
}

}  // namespace

std::optional<FileStamp> fileStamp(const std::string& name) {
  struct stat st;
  if (stat(name.c_str(), &st) != 0) return std::nullopt;
  return stampOf(st);
}

std::optional<FileStamp> readBlocks(const std::string& name, std::span<char> buffer,
                                    const std::function<bool(std::string_view)>& take) {
  int fd = open(name.c_str(), O_RDONLY);
  if (fd < 0) return std::nullopt;
  struct stat st;
  std::optional<FileStamp> stamp;
  if (fstat(fd, &st) == 0) stamp = stampOf(st);
  ssize_t n = 0;
  while (stamp && (n = read(fd, buffer.data(), buffer.size())) > 0)
    if (!take({buffer.data(), static_cast<std::size_t>(n)})) break;
  close(fd);
  return n < 0 ? std::nullopt : stamp;
}

}  // namespace base

#endif
