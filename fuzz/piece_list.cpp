// Piece lists from the LAN: the first eight bytes are the make-up's size, the rest the list.
// Whatever the bytes, a list that is read follows the rule and is written back byte for byte,
// and a list is taken for the make-up exactly when it is one of the make-up's size.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"
#include "lan/content.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 8) return 0;
  std::uint64_t makeupSize = 0;
  for (int i = 7; i >= 0; --i) makeupSize = makeupSize << 8 | data[i];
  std::string_view bytes(reinterpret_cast<const char*>(data) + 8, size - 8);
  auto any = lan::ReadPieceList(bytes);
  auto fitting = lan::ReadPieceList(bytes, makeupSize);
  check(fitting == (any && any->size == makeupSize ? any : std::nullopt),
        "taken for the make-up exactly when of its size");
  if (!any) return 0;
  check(bytes.size() <= lan::kMaxPieceListBytes, "within its bound");
  check(mods::FollowsTheRule(*any), "a list read follows the rule");
  check(lan::PieceListBytes(*any) == bytes, "written again, it is the same bytes");
  return 0;
}
