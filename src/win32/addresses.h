// This computer's IPv4 addresses, read from the adapters' own configuration; nothing is sent.
#pragma once

#include <vector>

#include "base/hostaddress.h"

namespace win32 {

// Unicast addresses of the adapters that are up, loopback aside, in adapter order.
std::vector<base::HostAddress> readHostAddresses();

}  // namespace win32
