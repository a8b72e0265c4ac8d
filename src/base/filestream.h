// Large files read block by block, and a file's stamp (its size and last write), by which a
// digest of its content can be kept until the file changes.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace base {

struct FileStamp {
  std::uint64_t size = 0;
  std::int64_t writeTime = 0;  // in the system's own units
  bool operator==(const FileStamp&) const = default;
};

// The stamp of a regular file; none for a folder or a missing entry.
std::optional<FileStamp> fileStamp(const std::string& name);

// Reads a regular file from start to end into buffer, one block at a time, and hands each block
// to take, which returns false to stop early. Others may read and write the file meanwhile.
// Returns the stamp of the file as opened, none when it cannot be opened or read (missing, a
// folder, held by another program without sharing).
std::optional<FileStamp> readBlocks(const std::string& name, std::span<char> buffer,
                                    const std::function<bool(std::string_view)>& take);

}  // namespace base
