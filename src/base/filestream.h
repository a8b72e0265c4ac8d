// Large files read piece by piece, and a file's stamp (its size and last write), by which a
// digest of its content can be kept until the file changes.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace base {

struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t writeTime = 0;  // in the system's own units
  bool operator==(const FileStamp&) const = default;
};

// The stamp of a regular file; none for a folder or a missing entry.
std::optional<FileStamp> fileStamp(const std::string& name);

// Whether the drive that holds the file says that it reads without seeking, as a solid-state
// drive does: several large files can then be read at once without slowing each other. False
// where the drive does not say.
bool readsWithoutSeeking(const std::string& name);

// What the readers of this process opened and read so far; the benchmark's marks build reports
// it at exit, to tell which files a start read.
struct ReaderCounts {
  static inline std::atomic<unsigned long> opened{0};
  static inline std::atomic<std::uint64_t> bytes{0};
};

// A regular file open for reading; others may read, write, rename and delete it meanwhile.
class FileReader {
 public:
  explicit FileReader(const std::string& name);
  ~FileReader();
  FileReader(const FileReader&) = delete;
  FileReader& operator=(const FileReader&) = delete;

  // The stamp of the file as opened; none when it could not be opened (missing, a folder,
  // held by another program without sharing).
  const std::optional<FileStamp>& stamp() const { return stamp_; }
  // Reads the next bytes into buffer: how many, 0 at the end, none when reading fails.
  std::optional<std::size_t> read(std::span<char> buffer);
  // Whether the file still has the stamp it was opened with: a file cut, grown or written
  // meanwhile has not.
  bool unchanged() const;
  // The system's code of the last failure, to be worded by FileOps::reason.
  int error() const { return error_; }

 private:
  long long handle_ = -1;
  std::optional<FileStamp> stamp_;
  int error_ = 0;
};

}  // namespace base
