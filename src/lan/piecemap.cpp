/*
 * Packs a map of held pieces into bytes for another launcher and reads it back, refusing anything
 * but exactly one map.
 */
#include "lan/piecemap.h"

#include <algorithm>

#include "lan/wire.h"
#include "mods/pieces.h"

namespace lan {

std::size_t PieceMap::held() const {
  return static_cast<std::size_t>(std::count(bits_.begin(), bits_.end(), true));
}

std::string PieceMapBytes(const PieceMap& map) {
  std::string out;
  wire::putInt(out, map.count(), 2);
  // Rounded up: 10 pieces take 2 bytes, piece 9 being bit 1 of the second.
  std::string bits((map.count() + 7) / 8, '\0');
  for (std::size_t i = 0; i < map.count(); ++i)
    if (map.has(i)) bits[i / 8] = static_cast<char>(bits[i / 8] | 1 << (i % 8));
  return out + bits;
}

std::optional<PieceMap> ReadPieceMap(std::string_view bytes, std::optional<std::size_t> count) {
  wire::Cursor in(bytes);
  auto n = static_cast<std::size_t>(in.integer(2));
  auto bits = in.bytes((n + 7) / 8);
  if (!in.atEnd() || n > mods::kMaxPieces || (count && n != *count)) return std::nullopt;
  PieceMap map(n);
  // Goes over the padding too: with 10 pieces, a bit set among the last 6 refuses the map.
  for (std::size_t i = 0; i < bits.size() * 8; ++i) {
    bool held = static_cast<unsigned char>(bits[i / 8]) >> (i % 8) & 1;
    if (held && i >= n) return std::nullopt;
    map.set(i, held);
  }
  return map;
}

}  // namespace lan
