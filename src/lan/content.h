// What a fetch in pieces is of: an archive's piece list as bytes, and the content id by which
// launchers tell that they fetch the same archive. Both are parts of the LAN protocol (the
// README writes them out).
//
// The list's bytes, little-endian: the archive's size (u64), the piece size (u32), the count
// (u16), then each piece's SHA-256 (32 bytes) in order; nothing else, and all as the rule of
// mods/pieces.h gives it for the size.
// The content id, 48 bytes: the archive's size (u64), its XXH3-64 from the make-up (u64), and
// the SHA-256 of its list's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/sha256.h"
#include "lan/wire.h"
#include "mods/pieces.h"

namespace lan {

inline constexpr std::size_t kPieceListHead = 14;
inline constexpr std::size_t kMaxPieceListBytes = kPieceListHead + 32 * mods::kMaxPieces;

std::string PieceListBytes(const mods::PieceList& list);
// None for bytes that are not one whole list by the rule, or, when size is given, for a list
// of an archive of another size: a list that does not fit the make-up is never used.
std::optional<mods::PieceList> ReadPieceList(std::string_view bytes,
                                             std::optional<std::uint64_t> size = std::nullopt);

struct ContentId {
  std::uint64_t size = 0;
  std::uint64_t xxh3 = 0;
  base::Sha256Digest list{};
  auto operator<=>(const ContentId&) const = default;
};
inline constexpr std::size_t kContentIdSize = 48;

// The id of an archive of that list whose make-up gives it that XXH3-64.
ContentId ContentOf(const mods::PieceList& list, std::uint64_t xxh3);

namespace wire {

void putContent(std::string& out, const ContentId& id);
// The id; none past the end or for a size that has no piece list.
std::optional<ContentId> readContent(Cursor& in);

}  // namespace wire

}  // namespace lan
