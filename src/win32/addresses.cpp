#include "win32/addresses.h"

// winsock2.h must come before windows.h, which iphlpapi.h pulls in.
#include <winsock2.h>
#include <ws2tcpip.h>
// iphlpapi.h needs both before it.
#include <iphlpapi.h>

#include "win32/system_dll.h"
#include "win32/text.h"

namespace win32 {

namespace {

// The adapters' list; it is asked again with the size it asks for while adapters come and go.
// The IP helper is loaded at the first reading, which only host mode asks for.
std::vector<unsigned char> adapterList() {
  static const auto read =
      systemFunction<decltype(&GetAdaptersAddresses)>(L"iphlpapi.dll", "GetAdaptersAddresses");
  if (!read) return {};
  constexpr ULONG flags =
      GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;
  ULONG size = 16 * 1024;
  std::vector<unsigned char> buffer;
  for (int attempt = 0; attempt < 4; ++attempt) {
    buffer.resize(size);
    ULONG r = read(AF_INET, flags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(buffer.data()),
                   &size);
    if (r == NO_ERROR) return buffer;
    if (r != ERROR_BUFFER_OVERFLOW) break;
  }
  return {};
}

}  // namespace

std::vector<base::HostAddress> readHostAddresses() {
  std::vector<base::HostAddress> found;
  std::vector<unsigned char> list = adapterList();
  if (list.empty()) return found;
  for (auto* a = reinterpret_cast<IP_ADAPTER_ADDRESSES*>(list.data()); a; a = a->Next) {
    if (a->OperStatus != IfOperStatusUp || a->IfType == IF_TYPE_SOFTWARE_LOOPBACK) continue;
    std::string name = narrow(a->FriendlyName ? a->FriendlyName : L"");
    for (auto* u = a->FirstUnicastAddress; u; u = u->Next) {
      if (!u->Address.lpSockaddr || u->Address.lpSockaddr->sa_family != AF_INET) continue;
      // The address's bytes in network order, a first.
      auto* in = reinterpret_cast<sockaddr_in*>(u->Address.lpSockaddr);
      auto* b = reinterpret_cast<const unsigned char*>(&in->sin_addr);
      found.push_back(
          {std::uint32_t{b[0]} << 24 | b[1] << 16 | b[2] << 8 | b[3], name, u->OnLinkPrefixLength});
    }
  }
  return found;
}

}  // namespace win32
