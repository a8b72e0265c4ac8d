// Between an Endpoint and the system's IPv4 socket address, whose fields hold network byte
// order on both systems. The byte order is made by hand, which needs no import of the
// sockets' library.
#pragma once

#ifdef _WIN32
#include <winsock2.h>
#else
#include <netinet/in.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/socket.h"

namespace base::inet {

// The value's bytes, high first, as the field holds them.
template <class T>
T toNet(T value) {
  unsigned char bytes[sizeof(T)];
  for (std::size_t i = 0; i < sizeof(T); ++i)
    bytes[i] = static_cast<unsigned char>(value >> (8 * (sizeof(T) - 1 - i)));
  T field;
  std::memcpy(&field, bytes, sizeof field);
  return field;
}

template <class T>
T fromNet(T field) {
  unsigned char bytes[sizeof(T)];
  std::memcpy(bytes, &field, sizeof field);
  T value = 0;
  for (unsigned char b : bytes) value = static_cast<T>(value << 8 | b);
  return value;
}

inline sockaddr_in address(Endpoint e) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = toNet(e.port);
  a.sin_addr.s_addr = toNet(e.ip);
  return a;
}

inline Endpoint endpoint(const sockaddr_in& a) {
  return {fromNet<std::uint32_t>(a.sin_addr.s_addr), fromNet<std::uint16_t>(a.sin_port)};
}

}  // namespace base::inet
