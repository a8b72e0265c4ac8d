// Which pieces of an archive a launcher holds, and its bytes on the LAN: the count (u16, at
// most 4,096), then a bit a piece, the first piece in the lowest bit of the first byte; the
// bits past the count are 0. A map from another launcher may lie; it only tells whom to ask.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lan {

class PieceMap {
 public:
  PieceMap() = default;
  // Of that many pieces, each held or none.
  explicit PieceMap(std::size_t count, bool held = false) : bits_(count, held) {}
  std::size_t count() const { return bits_.size(); }
  bool has(std::size_t piece) const { return piece < bits_.size() && bits_[piece]; }
  void set(std::size_t piece, bool held = true) {
    if (piece < bits_.size()) bits_[piece] = held;
  }
  std::size_t held() const;
  bool whole() const { return held() == count(); }
  bool operator==(const PieceMap&) const = default;

 private:
  std::vector<bool> bits_;
};

inline constexpr std::size_t kMaxPieceMapBytes = 2 + 4096 / 8;

std::string PieceMapBytes(const PieceMap& map);
// None for bytes that are not one whole map, or, when count is given, a map of another count.
std::optional<PieceMap> ReadPieceMap(std::string_view bytes,
                                     std::optional<std::size_t> count = std::nullopt);

}  // namespace lan
