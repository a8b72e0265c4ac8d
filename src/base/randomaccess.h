// A file read and written at any offset, such as the partial data of an archive that comes in
// pieces. Each read and write names its offset, so threads may share one file. Every write is
// checked whole: a full disk that takes fewer bytes is an error, never a quiet gap. A file may
// also be opened only to be read, beside one open for writing, as a piece that goes out is.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace base {

class RandomAccessFile {
 public:
  enum class Access {
    // Made empty when missing; other programs may read it meanwhile, not write it.
    ReadWrite,
    // Only an existing file, read; others may read, write, rename and delete it meanwhile.
    Read,
  };
  // Opens the file. Throws "Cannot open file "<full path>". <reason>".
  explicit RandomAccessFile(const std::string& name, Access access = Access::ReadWrite);
  ~RandomAccessFile();
  RandomAccessFile(const RandomAccessFile&) = delete;
  RandomAccessFile& operator=(const RandomAccessFile&) = delete;

  // Each throws "Cannot write file "<full path>". <reason>", or "Cannot read file …".
  std::uint64_t size();
  // Cuts the file or makes it longer; the bytes added read as zeros.
  void resize(std::uint64_t size);
  // All the bytes at that offset; a file shorter than the offset grows.
  void write(std::uint64_t offset, std::string_view bytes);
  // Fills the buffer from that offset: how many bytes there were, fewer only at the file's end.
  std::size_t read(std::uint64_t offset, std::span<char> buffer);
  // What was written, on the disk.
  void flush();

 private:
  [[noreturn]] void failed(const char* what, int error) const;

  std::string name_;
  long long handle_ = -1;
};

}  // namespace base
