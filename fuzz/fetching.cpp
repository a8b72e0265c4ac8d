// "Fetching" datagrams from the LAN: whatever the bytes, one that is read is within its bounds
// and written back byte for byte, and no datagram reads both as it and as an announcement, so
// that an older launcher takes none of it for one.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string_view>

#include "check.h"
#include "lan/pieceprotocol.h"
#include "lan/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  auto read = lan::ReadFetching(bytes);
  if (!read) return 0;
  check(!lan::ReadDatagram(bytes), "never an announcement too");
  check(size <= lan::kMaxDatagram, "within an announcement's bound");
  check(read->instance != 0 && read->port != 0, "an instance and a port");
  std::set<lan::ContentId> contents;
  for (const auto& h : read->contents) {
    check(h.held <= mods::PieceCount(h.content.size), "no more pieces held than there are");
    contents.insert(h.content);
  }
  check(contents.size() == read->contents.size(), "no content twice");
  check(lan::FetchingDatagram(*read) == bytes, "written again, it is the same bytes");
  return 0;
}
