// An IPv4 address of this computer and the adapter that has it.
#pragma once

#include <cstdint>
#include <string>

namespace base {

struct HostAddress {
  std::uint32_t ip = 0;  // a.b.c.d as a << 24 | b << 16 | c << 8 | d
  std::string adapter;   // the adapter's friendly name
  int prefix = 32;       // the length of its subnet's mask in bits
  bool operator==(const HostAddress&) const = default;
};

}  // namespace base
