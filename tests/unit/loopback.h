// Two computers on loopback for the network's tests, 127.0.0.1 and 127.0.0.2, and a port that
// both have free: each side asks the other directly, so nothing is ever broadcast. Other
// addresses of 127/8 stand for more computers, hostile ones among them.
#pragma once

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/socket.h"
#include "base/socket_address.h"
#include "lan/beacon.h"

namespace {

using namespace std::chrono_literals;
using base::Endpoint;
using base::Socket;

constexpr std::uint32_t kOne = 0x7F000001, kTwo = 0x7F000002, kThree = 0x7F000003;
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

// Sends a beacon at `to` count announcements of new launchers from one address, then asks it
// directly until it answers: by then it has read the flood, or what its buffers could not hold
// was dropped. True once answered; bounded.
inline bool floodThenAsk(Endpoint to, int count, std::uint32_t from = kTwo) {
  auto sender = Socket::Udp({from, 0}, false);
  lan::Announcement a;
  a.computer = "FLOOD";
  a.port = to.port;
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

// A TCP connection from a loopback address of the test's choice, made with the system's own
// calls, since the launcher's sockets never choose their source. A receive buffer given makes
// an asker that reads nothing hold its sender soon. Non-blocking, and no call waits unbounded.
class Connection {
 public:
  Connection(std::uint32_t from, Endpoint to, int buffer = 0)
      : fd_(socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)) {
    if (buffer > 0) setsockopt(fd_, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    auto own = base::inet::address({from, 0}), other = base::inet::address(to);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&own), sizeof own) != 0) return;
    if (connect(fd_, reinterpret_cast<sockaddr*>(&other), sizeof other) != 0 &&
        errno != EINPROGRESS)
      return;
    pollfd p{fd_, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    connected_ = poll(&p, 1, 1000) == 1 &&
                 getsockopt(fd_, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
  }
  ~Connection() {
    if (fd_ >= 0) close(fd_);
  }
  Connection(Connection&& other) noexcept
      : fd_(std::exchange(other.fd_, -1)), connected_(other.connected_) {}
  Connection& operator=(Connection&& other) noexcept {
    std::swap(fd_, other.fd_);
    std::swap(connected_, other.connected_);
    return *this;
  }
  bool connected() const { return connected_; }
  int fd() const { return fd_; }
  void send(std::string_view bytes) { ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); }
  bool readable(std::chrono::milliseconds wait) const {
    pollfd p{fd_, POLLIN, 0};
    return poll(&p, 1, static_cast<int>(wait.count())) == 1;
  }
  // The next n bytes, or fewer once the other side closed; bounded.
  std::string read(std::size_t n) {
    std::string got;
    char bytes[4096];
    while (got.size() < n && readable(kBound)) {
      auto r = recv(fd_, bytes, std::min(sizeof bytes, n - got.size()), 0);
      if (r <= 0) break;
      got.append(bytes, static_cast<std::size_t>(r));
    }
    return got;
  }
  // What has come, dropped; false once the other side has closed or reset the connection.
  bool open() {
    char bytes[4096];
    for (;;) {
      auto n = recv(fd_, bytes, sizeof bytes, 0);
      if (n > 0) continue;
      return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
  }

 private:
  int fd_;
  bool connected_ = false;
};

// A hostile computer's connections that send nothing, count of them, each opened again as
// soon as the other side closes it, on a thread of its own for as long as the object lives.
class IdleConnections {
 public:
  IdleConnections(std::uint32_t from, Endpoint to, int count)
      : thread_([this, from, to, count] {
          std::vector<Connection> held;
          for (int i = 0; i < count; ++i) {
            held.emplace_back(from, to);
            opened_ += held.back().connected();
          }
          while (!stop_) {
            std::vector<pollfd> wait;
            for (auto& c : held) {
              if (!c.connected() || !c.open()) {
                c = Connection(from, to);
                opened_ += c.connected();
              }
              wait.push_back({c.fd(), POLLIN, 0});
            }
            poll(wait.data(), wait.size(), 20);
          }
        }) {}
  ~IdleConnections() {
    stop_ = true;
    thread_.join();
  }
  // How many connections it has made so far.
  int opened() const { return opened_; }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<int> opened_{0};
  std::thread thread_;
};

}  // namespace
