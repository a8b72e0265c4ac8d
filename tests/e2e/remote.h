// A block of the launcher's own memory. The messages of the common controls take pointers, which
// Wine carries to another process for none but the standard controls: they point into such a
// block, read back afterwards.
#pragma once

#include <windows.h>

#include <cstddef>

namespace e2e {

class RemoteBlock {
 public:
  RemoteBlock(HANDLE process, std::size_t size)
      : process_(process),
        at_(static_cast<char*>(
            VirtualAllocEx(process, nullptr, size, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE))) {}
  ~RemoteBlock() {
    if (at_) VirtualFreeEx(process_, at_, 0, MEM_RELEASE);
  }
  char* at(std::size_t offset = 0) const { return at_ + offset; }
  void write(std::size_t offset, const void* bytes, std::size_t size) const {
    WriteProcessMemory(process_, at_ + offset, bytes, size, nullptr);
  }
  void read(std::size_t offset, void* bytes, std::size_t size) const {
    ReadProcessMemory(process_, at_ + offset, bytes, size, nullptr);
  }

 private:
  HANDLE process_;
  char* at_;
};

}  // namespace e2e
