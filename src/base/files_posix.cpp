// The POSIX twin of the file primitives, for the native build.
#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>  // renameat2
#include <cstring>
#include <filesystem>
#include <thread>

#include "base/files.h"

namespace base {

namespace {

class PosixFileOps : public FileOps {
 public:
  Result checkWritable(const std::string& path) override {
    struct stat st;
    if (stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && !(st.st_mode & S_IWUSR))
      return {false, EACCES};
    return {true, 0};
  }
  Result createNew(const std::string& path, Handle& handle) override {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    handle = fd;
    return {fd >= 0, errno};
  }
  bool nameTaken(int error) override { return error == EEXIST; }
  Result write(Handle handle, std::string_view bytes, std::size_t& written) override {
    ssize_t n = ::write(static_cast<int>(handle), bytes.data(), bytes.size());
    written = n > 0 ? static_cast<std::size_t>(n) : 0;
    return {n >= 0, errno};
  }
  Result flush(Handle handle) override { return {fsync(static_cast<int>(handle)) == 0, errno}; }
  Result close(Handle handle) override { return {::close(static_cast<int>(handle)) == 0, errno}; }
  // The permissions stand for the attributes here.
  Result keepAttributes(const std::string& target, const std::string& temp) override {
    struct stat st;
    if (stat(target.c_str(), &st) != 0) return {true, 0};
    return {chmod(temp.c_str(), st.st_mode & 07777) == 0, errno};
  }
  Result replace(const std::string& from, const std::string& to) override {
    return {rename(from.c_str(), to.c_str()) == 0, errno};
  }
  bool inUse(int error) override { return error == EBUSY || error == ETXTBSY; }
  void pause(int milliseconds) override {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }
  void remove(const std::string& path) override { unlink(path.c_str()); }
  std::string reason(int error) override { return std::strerror(error); }
  // Every name is the bytes that open it.
  Listing list(const std::string& pattern) override {
    Listing listing;
    std::size_t slash = pattern.find_last_of('/');
    std::string folder = slash == std::string::npos ? "." : pattern.substr(0, slash);
    std::string own = pattern.substr(slash == std::string::npos ? 0 : slash + 1);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return listing;
    while (dirent* e = readdir(dir))
      if (matchesWildcard<char>(own, e->d_name)) listing.names.emplace_back(e->d_name);
    closedir(dir);
    return listing;
  }
};

[[noreturn]] void cannotOpen(const std::string& name, int error) {
  throw Error("Cannot open file \"" + fullPath(name) + "\". " + std::strerror(error));
}

}  // namespace

FileOps& systemFileOps() {
  static PosixFileOps ops;
  return ops;
}

std::optional<std::string> inOwnFolder(const std::string& folder, const std::string& name) {
  return folder + "/" + name;
}

void removeFile(const std::string& name) {
  if (std::remove(name.c_str()) != 0)
    throw Error("Cannot delete file \"" + fullPath(name) + "\". " + std::strerror(errno));
}

bool fileExists(const std::string& name) {
  // stat() follows symbolic links, so a link to a regular file counts and a dangling one does not.
  struct stat st;
  return stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<DiskSpace> diskSpace() {
  struct statvfs fs;
  if (statvfs(".", &fs) != 0) return std::nullopt;
  return DiskSpace{static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize,
                   static_cast<std::uint64_t>(fs.f_blocks) * fs.f_frsize};
}

namespace {

// False when the target's name is taken: RENAME_NOREPLACE decides that in the same step as
// the move, where a plain rename would replace.
bool moveUnlessTaken(const std::string& from, const std::string& to) {
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  throw Error("Cannot move file \"" + fullPath(from) + "\". " + std::strerror(errno));
}

}  // namespace

bool moveIntoFolderAs(const std::string& name, const std::string& folder, const std::string& kept) {
  if (mkdir(folder.c_str(), 0777) != 0 && errno != EEXIST)
    throw Error("Cannot create folder \"" + fullPath(folder) + "\". " + std::strerror(errno));
  return moveUnlessTaken(name, folder + "/" + kept);
}

void moveOutOfFolder(const std::string& kept, const std::string& folder, const std::string& name) {
  if (!moveUnlessTaken(folder + "/" + kept, name))
    throw Error("Cannot move file \"" + fullPath(folder + "/" + kept) + "\". " +
                std::strerror(EEXIST));
  rmdir(folder.c_str());  // only when nothing else is kept there
}

std::string fullPath(const std::string& name) {
  // Resolves "." and ".." in the text alone, so the file need not exist.
  return std::filesystem::absolute(name).lexically_normal().string();
}

std::string readFile(const std::string& name, bool) {
  // The mutex is not recursive: a caller that already holds fileTurn() must not call this.
  std::lock_guard turn(fileTurn());
  int fd = open(name.c_str(), O_RDONLY);
  if (fd < 0) cannotOpen(name, errno);
  std::string text;
  char buf[65536];
  ssize_t n;
  while ((n = read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<std::size_t>(n));
  // Kept before close(), which may overwrite errno.
  int error = errno;
  close(fd);
  // A read that fails midway throws too, so a partial text is never returned.
  if (n < 0) cannotOpen(name, error);
  return text;
}

unsigned long processId() { return static_cast<unsigned long>(getpid()); }

}  // namespace base

#endif
