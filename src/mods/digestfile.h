// The archives' digests kept between runs, in a file beside config.cfg, so that a start reads
// no archive that is unchanged since its digest was taken. Lines end with CR LF:
//
//   Zandrel digests v2
//   file 1048576 01DB4C6E5A3F2000 5F3D0A9C21B4E877 patch1.bfs   size, last write, digest, name
//   head 734003200 01DB4C6E5A3F2000 1234567890ABCDEF fo2a.bfs   a base archive's header part
//   pieces 1048576 01DB4C6E5A3F2000 1048576 CA97...48BB patch1.bfs
//          size, last write, piece size, each piece's SHA-256, name: an archive's piece list
//   sum 0123456789ABCDEF                                        XXH3-64 of the lines above
//
// The last write is the system's 64-bit value in hexadecimal; the records are sorted by kind,
// then name. A piece list is kept only beside the whole file's digest of the same name and
// stamp, and only with at least one piece; the SHA-256 digests are 64 hexadecimal digits each,
// one after another. A file without piece lists is written as version 1, which has no
// "pieces" lines, so that a launcher that reads only that version still reads it; both
// versions are read. A file in any other form, with a wrong sum, or larger than 16 MiB, is
// ignored whole. A later form gets a new version in the first line.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/filestream.h"
#include "mods/pieces.h"

namespace mods {

inline constexpr const char* kDigestFile = "zandrel-digests.txt";
inline constexpr std::uint64_t kDigestFileLimit = 16 << 20;

struct KnownDigest {
  std::string file;
  bool header = false;  // of a base archive's header part, not of its whole content
  base::FileStamp stamp{};
  std::uint64_t digest = 0;
  bool operator==(const KnownDigest&) const = default;
};

// An archive's piece list, under the stamp it was computed at.
struct KnownPieces {
  std::string file;
  base::FileStamp stamp{};
  PieceList list;
  bool operator==(const KnownPieces&) const = default;
};

struct DigestRecords {
  std::vector<KnownDigest> digests;
  std::vector<KnownPieces> pieces;
  bool operator==(const DigestRecords&) const = default;
};

// The file's text for these records.
std::string DigestText(std::vector<KnownDigest> records,
                       const std::vector<KnownPieces>& pieces = {});
// The records of a whole file of either version, in the text's order; none for anything else.
std::optional<DigestRecords> ReadDigestRecords(std::string_view text);
// The same, the digests alone.
std::optional<std::vector<KnownDigest>> ReadDigests(std::string_view text);

// The file in the current folder, remembered as last read or written so that records that did
// not change are not written again.
class DigestFile {
 public:
  // The records on file; none for a file that is missing, unreadable, damaged or too large.
  std::vector<KnownDigest> load();
  // The piece lists that the last load read, or the last save was given.
  const std::vector<KnownPieces>& pieces() const { return pieces_; }
  // Writes the records when the file holds others. A folder or file that cannot be written
  // stays as it is, without a message: the next save tries again. The first form keeps the
  // piece lists as they are, each for as long as its file's digest stays.
  void save(const std::vector<KnownDigest>& records);
  void save(const std::vector<KnownDigest>& records, std::vector<KnownPieces> pieces);

 private:
  // The text on file, when it is known to be one that reads; before a load, as if none were
  // there.
  std::optional<std::string> onFile_ = DigestText({});
  std::vector<KnownPieces> pieces_;
};

}  // namespace mods
