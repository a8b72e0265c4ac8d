/*
 * Checks that an endpoint turned into a sockaddr_in holds its address and port high byte first in
 * memory, whatever the host's byte order, and that turning it back gives the same endpoint.
 */
#include "base/socket_address.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace {

template <class T>
std::array<unsigned char, sizeof(T)> bytesOf(const T& field) {
  std::array<unsigned char, sizeof(T)> bytes;
  // The raw bytes are compared, since comparing integers would need the very conversion under
  // test: port 0x1234 must lie in memory as 12 34.
  std::memcpy(bytes.data(), &field, sizeof field);
  return bytes;
}

TEST(SocketAddress, TheFieldsHoldTheHighByteFirstAndGiveTheEndpointBack) {
  using Bytes4 = std::array<unsigned char, 4>;
  using Bytes2 = std::array<unsigned char, 2>;
  struct Case {
    base::Endpoint at;
    Bytes4 ip;
    Bytes2 port;
  } cases[] = {
      {{0x7F000001, 0x1234}, {127, 0, 0, 1}, {0x12, 0x34}},
      {{0xC0A80A0F, 23756}, {192, 168, 10, 15}, {0x5C, 0xCC}},
      {{0xFFFFFFFF, 0xFFFF}, {255, 255, 255, 255}, {0xFF, 0xFF}},
      {{0, 0}, {0, 0, 0, 0}, {0, 0}},
  };
  for (const auto& c : cases) {
    sockaddr_in a = base::inet::address(c.at);
    EXPECT_EQ(a.sin_family, AF_INET);
    EXPECT_EQ(bytesOf(a.sin_addr.s_addr), c.ip) << c.at.ip;
    EXPECT_EQ(bytesOf(a.sin_port), c.port) << c.at.port;
    base::Endpoint back = base::inet::endpoint(a);
    EXPECT_EQ(back.ip, c.at.ip);
    EXPECT_EQ(back.port, c.at.port);
  }
}

}  // namespace
