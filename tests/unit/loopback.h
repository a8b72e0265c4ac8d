// Two computers on loopback for the network's tests, 127.0.0.1 and 127.0.0.2, and a port that
// both have free: each side asks the other directly, so nothing is ever broadcast.
#pragma once

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "base/socket.h"
#include "lan/beacon.h"

namespace {

using namespace std::chrono_literals;
using base::Endpoint;
using base::Socket;

constexpr std::uint32_t kOne = 0x7F000001, kTwo = 0x7F000002;
constexpr auto kBound = 10s;  // many times what any wait here takes

// A port free for UDP and TCP on both loopback addresses, and the next 15 for TCP too.
inline std::uint16_t freePort() {
  for (int attempt = 0; attempt < 50; ++attempt) {
    auto port = Socket::Udp({kOne, 0}, false).local().port;
    try {
      std::vector<Socket> held;
      held.push_back(Socket::Udp({kTwo, port}, false));
      for (int more = 0; more <= lan::kMorePorts; ++more)
        for (auto ip : {kOne, kTwo})
          held.push_back(Socket::Listen({ip, static_cast<std::uint16_t>(port + more)}));
      return port;
    } catch (const base::Error&) {
    }
  }
  throw std::runtime_error("no free port on loopback");
}

template <class Check>
bool waitFor(Check check) {
  for (auto end = std::chrono::steady_clock::now() + kBound; std::chrono::steady_clock::now() < end;
       std::this_thread::sleep_for(5ms))
    if (check()) return true;
  return false;
}

// Sends a beacon at `to` count announcements of new launchers, then asks it directly until
// it answers: by then it has read the flood, or what its buffers could not hold was dropped.
// True once answered; bounded.
inline bool floodThenAsk(Endpoint to, int count) {
  auto sender = Socket::Udp({kTwo, 0}, false);
  lan::Announcement a;
  a.computer = "FLOOD";
  for (int i = 0; i < count; ++i) {
    a.instance = 1000 + static_cast<std::uint64_t>(i);
    sender.sendTo(to, lan::Datagram(a));
  }
  a.kind = lan::Kind::Ask;
  a.instance = 7;
  return waitFor([&] {
    sender.sendTo(to, lan::Datagram(a));
    return sender.readable(200ms) && sender.receiveFrom(lan::kMaxDatagram);
  });
}

}  // namespace
