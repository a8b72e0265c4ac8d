// The list of files inside a game archive (*.bfs), read from its header alone: no file data,
// no decompression. Archives are whatever a player downloaded, so every offset, count and
// index is checked before it is used, and the memory a header may take is bounded:
//   the header itself   at most kMaxHeader bytes, refused before anything is read;
//   the names decoded   the first kMaxNames, which are all that entries can name, of at most
//                       kMaxName characters each: 64 MB in all;
//   the entries         at most one per 24 header bytes, 32 bytes each in memory.
//   the time            at most 8 steps per bit of the coded names, besides one per character
//                       and one per entry.
// A damaged header gives a BfsError whose text says what is wrong with it.
#pragma once

#include <atomic>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace mods {

inline constexpr std::uint32_t kMaxHeader = 64u << 20;
inline constexpr std::uint32_t kMaxName = 1024;
inline constexpr std::uint64_t kMaxNames = 65536;

// Entry flags.
inline constexpr std::uint8_t kBfsZlib = 0x01;
inline constexpr std::uint8_t kBfsCrc = 0x04;
// Compressed with zstd: an extension that the unmodified game cannot read.
inline constexpr std::uint8_t kBfsZstd = 0x08;

struct BfsFile {
  std::uint8_t flags = 0;
  std::uint32_t size = 0;              // unpacked
  std::uint32_t packed = 0;            // as stored
  std::uint32_t crc = 0;               // of the stored bytes, when flags has kBfsCrc
  std::uint16_t folder = 0, file = 0;  // indices into the names
  std::uint64_t key = 0;               // a hash of the path, for finding it in other archives
};

struct BfsListing {
  std::vector<std::string> names;
  std::vector<BfsFile> files;  // in entry order

  // "folder/file".
  std::string path(const BfsFile& file) const;
  bool zstd() const;  // whether any entry needs the extension
};

// The header is unreadable; the text (Windows-1251) is the reason, for "не удалось прочитать: ".
class BfsError : public base::Error {
 public:
  using base::Error::Error;
};

// The system refused to open or read the file: the text is its reason. The archive may be
// fine, and a later try may read it.
class BfsRefusal : public BfsError {
 public:
  using BfsError::BfsError;
};

// The caller's cancel flag was set during a read: no fault of the archive.
class BfsCancelled : public std::exception {
 public:
  const char* what() const noexcept override { return "the read was cancelled"; }
};

// The whole header part, header_end bytes or more. A cancel flag, when given, is looked at
// every few thousand steps, and once it is set the parse ends with BfsCancelled.
BfsListing ParseBfs(std::string_view header, const std::atomic<bool>* cancel = nullptr);

// The header's size as its first bytes state it (at least 12 of them), checked against the
// bound and the file's size; what ReadBfs reads.
std::uint32_t BfsHeaderSize(std::string_view start, std::uint64_t fileSize);

// Opens the archive and reads its header. A file that cannot be opened or read gives a
// BfsRefusal with the system's reason.
BfsListing ReadBfs(const std::string& file, const std::atomic<bool>* cancel = nullptr);

// The key of a path, as BfsFile::key holds it.
std::uint64_t BfsKey(std::string_view path);

}  // namespace mods
