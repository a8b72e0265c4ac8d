// Announcements from the LAN: whatever the bytes, one that is read is within its bounds, and
// written again it reads back the same.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"
#include "lan/protocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto read = lan::ReadDatagram({reinterpret_cast<const char*>(data), size});
  if (!read) return 0;
  check(size <= lan::kMaxDatagram, "no datagram over its size is read");
  check(read->instance != 0 && read->port != 0, "an instance and a port");
  check(read->computer.size() <= lan::kMaxName && read->player.size() <= lan::kMaxName,
        "names within their bound");
  check(read->computer.find('\0') == std::string::npos &&
            read->player.find('\0') == std::string::npos,
        "no zero byte in a name");
  check(lan::ReadDatagram(lan::Datagram(*read)) == read, "written again, it reads back the same");
  return 0;
}
