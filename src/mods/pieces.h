// An archive in pieces: the piece size that its size gives, and the list of every piece's
// SHA-256, computed from the file off the window's thread. The launcher an archive comes from
// vouches for its list; a piece from anyone is kept only once it matches.
//
// The piece size is the smallest power of two at least a 1,024th of the archive's size, and
// from 1 to 8 MiB: 1 MiB up to 1 GiB, 2 MiB up to 2 GiB, 4 MiB up to 4 GiB, 8 MiB above. A list
// holds at most 4,096 pieces, so an archive of more than 32 GiB has none and goes whole.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/filestream.h"
#include "base/sha256.h"

namespace mods {

inline constexpr std::uint32_t kMinPiece = 1u << 20, kMaxPiece = 8u << 20;
inline constexpr std::size_t kMaxPieces = 4096;
inline constexpr std::uint64_t kMaxPiecedSize = std::uint64_t{kMaxPiece} * kMaxPieces;

// The piece size for an archive of that size, by the rule above.
std::uint32_t PieceSize(std::uint64_t archiveSize);
// How many pieces an archive of that size has, whether or not a list may hold them.
std::uint64_t PieceCount(std::uint64_t archiveSize);

struct PieceList {
  std::uint64_t size = 0;  // of the archive
  std::uint32_t pieceSize = kMinPiece;
  std::vector<base::Sha256Digest> digests;  // one a piece, in order
  bool operator==(const PieceList&) const = default;
};

// Whether the list is one that the rule gives for its size: its piece size, and a digest for
// each piece, at most kMaxPieces.
bool FollowsTheRule(const PieceList& list);

// Where a piece lies in the archive; the last may be shorter.
struct PieceSpan {
  std::uint64_t offset = 0;
  std::uint32_t length = 0;
};
PieceSpan SpanOf(const PieceList& list, std::size_t index);

// Whether the bytes are that piece of a list that follows the rule: its length, and its
// SHA-256.
bool IsPiece(const PieceList& list, std::size_t index, std::string_view bytes);

// The list of a file, read once, with the stamp that the file kept throughout; none when it
// cannot be read whole, is too large for a list, changes meanwhile or the cancel flag is set.
struct HashedPieces {
  base::FileStamp stamp;
  PieceList list;
};
std::optional<HashedPieces> HashPieces(const std::string& file, const std::atomic<bool>& cancel);

}  // namespace mods
