// The asks of a fetch in pieces over TCP: whatever the bytes, an ask that is read is written
// back byte for byte, names only a safe archive, and is read whole by following the lengths
// that its bytes tell as they come, never past it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "check.h"
#include "lan/pieceprotocol.h"
#include "mods/archivename.h"

namespace {

// The longest ask: a map ask of 4,096 pieces.
constexpr std::size_t kLongest = 6 + lan::kContentIdSize + lan::kMaxPieceMapBytes;

// The bytes read from a stream as the answering side reads them; none where it would stop.
std::optional<std::string> readAsTold(std::string_view stream) {
  std::string got;
  while (auto length = lan::SwarmAskLength(got)) {
    check(*length >= got.size() && *length <= kLongest, "a length within bounds, never back");
    if (*length == got.size()) return got;
    if (*length > stream.size()) return std::nullopt;
    got = stream.substr(0, *length);
  }
  return std::nullopt;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  readAsTold(bytes);
  auto ask = lan::ReadSwarmAsk(bytes);
  if (!ask) return 0;
  check(lan::SwarmAskBytes(*ask) == bytes, "written again, it is the same ask");
  check(readAsTold(std::string(bytes) + "next") == bytes, "read whole as its lengths tell");
  if (auto* list = std::get_if<lan::PieceListAsk>(&*ask))
    check(mods::ArchiveNameFault(list->name) == mods::NameFault::None, "only a safe name");
  return 0;
}
