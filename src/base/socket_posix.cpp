// The POSIX twin of the sockets, for the native build.
#ifndef _WIN32

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "base/socket.h"
#include "base/socket_address.h"

namespace base {

namespace {

[[noreturn]] void fail(int error) { throw Error(std::strerror(error)); }

// Room for the connections that come while the beacon's thread hands the last ones on.
constexpr int kBacklog = 16;

using inet::address;
using inet::endpoint;

// Both flags go in with the type, so the descriptor is non-blocking and closed on exec from the
// start, with no later call that could fail.
int opened(int type) {
  int fd = socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) fail(errno);
  return fd;
}

void setFlag(int fd, int option) {
  int on = 1;
  if (setsockopt(fd, SOL_SOCKET, option, &on, sizeof on) != 0) fail(errno);
}

void bindTo(int fd, Endpoint at) {
  auto a = address(at);
  if (bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) fail(errno);
}

// Errors and hang-ups count as ready, since poll reports them unasked; a failed connect therefore
// ends the wait too. A timeout gives 0 and an interrupted call -1: both read as not ready, and
// writableBy then looks at its deadline and goes round again.
bool waitFor(int fd, short events, int ms) {
  pollfd p{fd, events, 0};
  return poll(&p, 1, ms) > 0;
}

// Rounded up, so that a wait does not end just short of the deadline: 0.3 ms left gives 1. A
// deadline already past gives 0, and poll looks once without waiting.
int msUntil(Socket::Clock::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Socket::Clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

}  // namespace

Socket::~Socket() {
  if (handle_ != kNone) close(static_cast<int>(handle_));
}

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    if (handle_ != kNone) close(static_cast<int>(handle_));
    handle_ = std::exchange(other.handle_, kNone);
  }
  return *this;
}

Socket Socket::Udp(Endpoint at, bool shared) {
  // s owns the descriptor before the steps that can throw, so a failed flag or bind closes it.
  Socket s(opened(SOCK_DGRAM));
  int fd = static_cast<int>(s.handle_);
  setFlag(fd, SO_BROADCAST);
  // Has to come before the bind, which is where the system decides whether the port may be shared.
  if (shared) setFlag(fd, SO_REUSEADDR);
  bindTo(fd, at);
  return s;
}

Socket Socket::Listen(Endpoint at) {
  Socket s(opened(SOCK_STREAM));
  int fd = static_cast<int>(s.handle_);
  bindTo(fd, at);
  if (listen(fd, kBacklog) != 0) fail(errno);
  return s;
}

Socket Socket::Connect(Endpoint to, Clock::time_point deadline, const std::atomic<bool>* stop,
                       std::uint32_t from) {
  Socket s(opened(SOCK_STREAM));
  int fd = static_cast<int>(s.handle_);
  if (from != 0) bindTo(fd, {from, 0});
  auto a = address(to);
  // A connect under way reports EINPROGRESS, which is no failure; the wait below sees it through.
  if (connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 && errno != EINPROGRESS)
    fail(errno);
  if (!s.writableBy(deadline, stop)) fail(waitFault(stop));
  int error = 0;
  socklen_t size = sizeof error;
  // Writable says only that the attempt is over. SO_ERROR says how it went: 0 when connected,
  // ECONNREFUSED when refused.
  getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size);
  if (error != 0) fail(error);
  return s;
}

Endpoint Socket::local() const {
  sockaddr_in a{};
  socklen_t size = sizeof a;
  if (getsockname(static_cast<int>(handle_), reinterpret_cast<sockaddr*>(&a), &size) != 0)
    fail(errno);
  return endpoint(a);
}

bool Socket::readable(std::chrono::milliseconds wait) const {
  return waitFor(static_cast<int>(handle_), POLLIN, static_cast<int>(wait.count()));
}

bool Socket::writable(Clock::time_point deadline) const {
  return waitFor(static_cast<int>(handle_), POLLOUT, msUntil(deadline));
}

std::optional<std::pair<std::string, Endpoint>> Socket::receiveFrom(std::size_t max) {
  for (;;) {
    // The spare byte shows up a datagram that recvfrom cut silently: with max 4, one of 9 bytes
    // gives n = 5 and is dropped, one of 4 gives 4 and is kept.
    std::string bytes(max + 1, '\0');
    sockaddr_in from{};
    socklen_t size = sizeof from;
    ssize_t n = recvfrom(static_cast<int>(handle_), bytes.data(), bytes.size(), 0,
                         reinterpret_cast<sockaddr*>(&from), &size);
    if (n < 0) return std::nullopt;
    if (static_cast<std::size_t>(n) > max) continue;  // cut by the buffer: dropped
    bytes.resize(static_cast<std::size_t>(n));
    return std::pair{std::move(bytes), endpoint(from)};
  }
}

std::optional<std::string> Socket::sendTo(Endpoint to, std::string_view bytes) {
  auto a = address(to);
  if (sendto(static_cast<int>(handle_), bytes.data(), bytes.size(), MSG_NOSIGNAL,
             reinterpret_cast<sockaddr*>(&a), sizeof a) < 0)
    return std::strerror(errno);
  return std::nullopt;
}

std::optional<std::pair<Socket, Endpoint>> Socket::accept() {
  sockaddr_in from{};
  socklen_t size = sizeof from;
  // On Linux an accepted descriptor does not take over the listener's non-blocking mode, so it is
  // asked for here.
  int fd = accept4(static_cast<int>(handle_), reinterpret_cast<sockaddr*>(&from), &size,
                   SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd < 0) return std::nullopt;
  return std::pair{Socket(fd), endpoint(from)};
}

std::optional<std::string> Socket::receive(std::size_t max) {
  std::string bytes(max, '\0');
  ssize_t n = recv(static_cast<int>(handle_), bytes.data(), bytes.size(), 0);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return std::nullopt;
  if (n < 0) fail(errno);
  bytes.resize(static_cast<std::size_t>(n));
  return bytes;
}

int Socket::waitFault(const std::atomic<bool>* stop) {
  return stop && *stop ? ECANCELED : ETIMEDOUT;
}

void Socket::sendAll(std::string_view bytes, Clock::time_point deadline,
                     const std::atomic<bool>* stop) {
  while (!bytes.empty()) {
    // Without MSG_NOSIGNAL, writing to a connection the other side has closed would raise SIGPIPE,
    // which by default ends the process; with it, send fails with EPIPE.
    ssize_t n = send(static_cast<int>(handle_), bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) fail(errno);
    if (bytes.empty()) return;
    // Checked after partial sends as well. Only a send that moved nothing waits: when 3 of 10
    // bytes went, the other 7 are tried at once.
    if (Clock::now() >= deadline || (stop && *stop) || (n <= 0 && !writableBy(deadline, stop)))
      fail(waitFault(stop));
  }
}

void Socket::shutdown() {
  // The handle is kept and closed later by the destructor, so its number cannot be reused under a
  // thread still waiting on it.
  if (handle_ != kNone) ::shutdown(static_cast<int>(handle_), SHUT_RDWR);
}

}  // namespace base

#endif
