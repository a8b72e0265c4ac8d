/*
 * Tests IPv4 addresses, held as 32-bit numbers with the first octet in the top byte, against
 * address ranges, and words them for display. The fixed ranges and an adapter's own subnet go
 * through the same prefix comparison. The two text functions keep the order they are given, so
 * HostOrder has to run before them.
 */
#include "lan/addresses.h"

#include <algorithm>

#include "base/cp1251.h"

namespace lan {

namespace {

// Shifts the host part out of both addresses and compares what is left. bits must be 1 to 32: at 0
// the shift would be by the type's full width, which C++ leaves undefined.
bool inRange(std::uint32_t ip, std::uint32_t net, int bits) {
  return (ip >> (32 - bits)) == (net >> (32 - bits));
}

}  // namespace

std::string Dotted(std::uint32_t ip) {
  std::string text;
  for (int shift = 24; shift >= 0; shift -= 8) {
    if (!text.empty()) text += '.';
    text += std::to_string((ip >> shift) & 0xFF);
  }
  return text;
}

bool IsPrivate(std::uint32_t ip) {
  return inRange(ip, 0x0A000000, 8) || inRange(ip, 0xAC100000, 12) || inRange(ip, 0xC0A80000, 16) ||
         inRange(ip, 0x64400000, 10);
}

std::vector<base::HostAddress> HostOrder(std::vector<base::HostAddress> addresses) {
  std::erase_if(addresses, [](const auto& a) { return inRange(a.ip, 0x7F000000, 8); });
  std::stable_partition(addresses.begin(), addresses.end(),
                        [](const auto& a) { return IsPrivate(a.ip); });
  return addresses;
}

bool SameSubnet(std::uint32_t ip, const base::HostAddress& adapter) {
  // A mask of no bits would put the whole Internet on the LAN: it is read as the address alone.
  int bits = adapter.prefix >= 1 && adapter.prefix <= 32 ? adapter.prefix : 32;
  return inRange(ip, adapter.ip, bits);
}

std::optional<std::uint32_t> SubnetBroadcast(const base::HostAddress& adapter) {
  if (adapter.prefix < 1 || adapter.prefix > 30) return std::nullopt;
  return adapter.ip | (0xFFFFFFFFu >> adapter.prefix);
}

bool Heard(std::uint32_t source, const std::vector<base::HostAddress>& adapters,
           const std::vector<std::uint32_t>& added) {
  return inRange(source, 0x7F000000, 8) ||
         std::any_of(adapters.begin(), adapters.end(),
                     [&](const auto& a) { return SameSubnet(source, a); }) ||
         std::find(added.begin(), added.end(), source) != added.end();
}

std::string AddrText(const std::vector<base::HostAddress>& ordered) {
  if (ordered.empty()) return "Адрес: нет сети"_cp;
  std::string text = "Адрес: "_cp;
  for (std::size_t i = 0; i < ordered.size(); ++i) text += (i ? ", " : "") + Dotted(ordered[i].ip);
  return text;
}

std::string AddrTip(const std::vector<base::HostAddress>& ordered) {
  std::string tip;
  for (const auto& a : ordered)
    tip += (tip.empty() ? "" : "\r\n") + Dotted(a.ip) + " — "_cp + a.adapter;
  return tip;
}

}  // namespace lan
