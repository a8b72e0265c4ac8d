// IPv4 sockets for the players' window on the LAN: UDP datagrams and TCP connections. Every
// socket is non-blocking, so that no call waits longer than it is told to; waits go through
// readable() and the deadlines given, each a deadline for the whole call, and a stop flag ends
// them early. Failures throw an Error with the system's reason, except where a lost datagram is
// nothing to report.
#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.h"

namespace base {

struct Endpoint {
  std::uint32_t ip = 0;  // a.b.c.d as a << 24 | b << 16 | c << 8 | d
  std::uint16_t port = 0;
  bool operator==(const Endpoint&) const = default;
};

class Socket {
 public:
  using Clock = std::chrono::steady_clock;

  Socket() = default;
  ~Socket();
  Socket(Socket&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}
  Socket& operator=(Socket&& other) noexcept;
  explicit operator bool() const { return handle_ != kNone; }

  // A UDP socket bound there, port 0 for any free one, allowed to send to broadcast addresses.
  // shared lets other sockets bind the same port, so that each of them hears its broadcasts.
  static Socket Udp(Endpoint at, bool shared);
  // A TCP socket listening there, on a port that no other socket may take while it listens.
  static Socket Listen(Endpoint at);
  // A TCP connection, made by the deadline. A stop flag set meanwhile ends the wait within
  // 100 ms, with an error: a host that drops the connection's packets sends no refusal. From
  // the address given, or any.
  static Socket Connect(Endpoint to, Clock::time_point deadline,
                        const std::atomic<bool>* stop = nullptr, std::uint32_t from = 0);

  Endpoint local() const;
  // Whether something waits to be read (a datagram, a connection, bytes, or the other side's
  // close), waiting for it at most that long.
  bool readable(std::chrono::milliseconds wait) const;

  // The next datagram and its sender; none when there is none, and a datagram longer than max
  // is dropped whole.
  std::optional<std::pair<std::string, Endpoint>> receiveFrom(std::size_t max);
  // Sends a datagram; the system's reason when it could not.
  std::optional<std::string> sendTo(Endpoint to, std::string_view bytes);

  // The next connection waiting, none when there is none.
  std::optional<std::pair<Socket, Endpoint>> accept();
  // What has come, at most max bytes; none while nothing has, "" once the other side closed.
  std::optional<std::string> receive(std::size_t max);
  // Sends every byte by the deadline, or throws: a reader that takes a little at a time does
  // not move it. A stop flag set meanwhile ends the wait within 100 ms, with an error.
  void sendAll(std::string_view bytes, Clock::time_point deadline,
               const std::atomic<bool>* stop = nullptr);
  // Ends the connection both ways: a wait or a send on it in another thread ends at once.
  void shutdown();

 private:
  static constexpr std::intptr_t kNone = -1;
  explicit Socket(std::intptr_t handle) : handle_(handle) {}
  // Waits until it can be written or the deadline passes; false at the deadline.
  bool writable(Clock::time_point deadline) const;
  // Waits in glances: true once it can be written (a connect under way is done), false at the
  // deadline or once stop is set.
  bool writableBy(Clock::time_point deadline, const std::atomic<bool>* stop) const {
    constexpr auto kGlance = std::chrono::milliseconds(100);
    while (!writable(std::min(deadline, Clock::now() + kGlance)))
      if (Clock::now() >= deadline || (stop && *stop)) return false;
    return true;
  }
  // Why a wait of writableBy ended without it.
  static int waitFault(const std::atomic<bool>* stop);

  std::intptr_t handle_ = kNone;
};

}  // namespace base
