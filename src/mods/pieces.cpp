/*
 * Splits an archive by its size alone and hashes a file into a list of such pieces. PieceSize
 * fixes the layout, FollowsTheRule holds a list against it, and SpanOf gives the lengths that both
 * HashPieces and IsPiece go by.
 */
#include "mods/pieces.h"

#include <algorithm>
#include <bit>

namespace mods {

namespace {

constexpr std::size_t kReadBlock = 1u << 20;  // a piece size is a whole number of them

}  // namespace

std::uint32_t PieceSize(std::uint64_t archiveSize) {
  // Division rounded up without a sum that could overflow: 3 GiB gives 3 MiB, which bit_ceil makes
  // 4 MiB.
  std::uint64_t least = archiveSize / 1024 + (archiveSize % 1024 != 0);
  std::uint64_t size = std::bit_ceil(std::min<std::uint64_t>(least, kMaxPiece));
  return static_cast<std::uint32_t>(std::max<std::uint64_t>(size, kMinPiece));
}

std::uint64_t PieceCount(std::uint64_t archiveSize) {
  std::uint32_t piece = PieceSize(archiveSize);
  return archiveSize / piece + (archiveSize % piece != 0);
}

bool FollowsTheRule(const PieceList& list) {
  return list.size <= kMaxPiecedSize && list.pieceSize == PieceSize(list.size) &&
         list.digests.size() == PieceCount(list.size);
}

PieceSpan SpanOf(const PieceList& list, std::size_t index) {
  // 64 bits wide, as index 4,095 at 8 MiB passes 32 bits; past the archive's end the length is 0.
  std::uint64_t offset = std::uint64_t{list.pieceSize} * index;
  std::uint64_t rest = list.size > offset ? list.size - offset : 0;
  return {offset, static_cast<std::uint32_t>(std::min<std::uint64_t>(rest, list.pieceSize))};
}

bool IsPiece(const PieceList& list, std::size_t index, std::string_view bytes) {
  // The index is tested first, as digests[index] needs it.
  return index < list.digests.size() && bytes.size() == SpanOf(list, index).length &&
         base::Sha256::of(bytes) == list.digests[index];
}

std::optional<HashedPieces> HashPieces(const std::string& file, const std::atomic<bool>& cancel) {
  base::FileReader reader(file);
  if (!reader.stamp() || reader.stamp()->size > kMaxPiecedSize) return std::nullopt;
  HashedPieces hashed{*reader.stamp(), {reader.stamp()->size, PieceSize(reader.stamp()->size), {}}};
  std::vector<char> buffer(kReadBlock);
  std::uint64_t done = 0;
  while (done < hashed.list.size) {
    base::Sha256 piece;
    // The digests so far number the piece under way.
    std::uint32_t length = SpanOf(hashed.list, hashed.list.digests.size()).length;
    for (std::uint32_t got = 0; got < length;) {
      auto n = reader.read({buffer.data(), std::min<std::size_t>(kReadBlock, length - got)});
      if (!n || *n == 0 || cancel) return std::nullopt;
      piece.update({buffer.data(), *n});
      got += static_cast<std::uint32_t>(*n);
    }
    hashed.list.digests.push_back(piece.finish());
    done += length;
  }
  // One byte more must find the end: a file that grew since its stamp gives no list.
  std::array<char, 1> more;
  if (reader.read(more) != std::size_t{0} || !reader.unchanged()) return std::nullopt;
  return hashed;
}

}  // namespace mods
