// This computer's addresses as the host of a LAN race tells them to the others: private
// ranges first, since a LAN or a virtual LAN (a VPN adapter) is where the others are.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/hostaddress.h"

namespace lan {

std::string Dotted(std::uint32_t ip);
// 10/8, 172.16/12, 192.168/16 and the shared range 100.64/10.
bool IsPrivate(std::uint32_t ip);

// Loopback left out; private ranges first, then the rest, each in adapter order.
std::vector<base::HostAddress> HostOrder(std::vector<base::HostAddress> addresses);

// Whether an address lies on the adapter's subnet.
bool SameSubnet(std::uint32_t ip, const base::HostAddress& adapter);
// The adapter's address with the host bits set; none for a subnet of one or two addresses.
std::optional<std::uint32_t> SubnetBroadcast(const base::HostAddress& adapter);
// Whom the players' window hears: a source on the subnet of one of this computer's adapters,
// an address the player added by hand, or loopback.
bool Heard(std::uint32_t source, const std::vector<base::HostAddress>& adapters,
           const std::vector<std::uint32_t>& added);

// The status bar's text, "Адрес: a, b" or "Адрес: нет сети", and its tooltip: each address
// with its adapter, a line each.
std::string AddrText(const std::vector<base::HostAddress>& ordered);
std::string AddrTip(const std::vector<base::HostAddress>& ordered);

}  // namespace lan
