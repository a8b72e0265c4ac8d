// Piece maps from the LAN: the first two bytes are the count the reader expects, the rest the
// map. Whatever the bytes, a map that is read holds no more than its count, is written back
// byte for byte, and is of the count expected exactly when it is taken with it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"
#include "lan/piecemap.h"
#include "mods/pieces.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  std::size_t count = data[0] | data[1] << 8;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
  auto any = lan::ReadPieceMap(bytes);
  auto counted = lan::ReadPieceMap(bytes, count);
  check(counted == (any && any->count() == count ? any : std::nullopt),
        "taken with a count exactly when of that count");
  if (!any) return 0;
  check(any->count() <= mods::kMaxPieces && any->held() <= any->count(), "within its bounds");
  check(lan::PieceMapBytes(*any) == bytes, "written again, it is the same bytes");
  return 0;
}
