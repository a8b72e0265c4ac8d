// The Windows sockets. Winsock is loaded from the system folder at the first socket, not with
// the exe: a DLL loaded at start costs Wine time before the first window, and most runs never
// open the players' window.
#ifdef _WIN32

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>

#include "base/socket.h"
#include "base/socket_address.h"
#include "base/systemdll.h"

namespace base {

namespace {

// The calls used, by name from ws2_32.dll; byte order is made by hand (socket_address.h), as the
// library's own htons would be one more import.
struct Winsock {
  decltype(&::WSAStartup) startup;
  decltype(&::WSAGetLastError) lastError;
  decltype(&::socket) open;
  decltype(&::closesocket) close;
  decltype(&::ioctlsocket) control;
  decltype(&::setsockopt) setOption;
  decltype(&::getsockopt) getOption;
  decltype(&::bind) bind;
  decltype(&::listen) listen;
  decltype(&::connect) connect;
  decltype(&::accept) accept;
  decltype(&::getsockname) name;
  decltype(&::select) select;
  decltype(&::recvfrom) receiveFrom;
  decltype(&::sendto) sendTo;
  decltype(&::recv) receive;
  decltype(&::send) send;
  decltype(&::shutdown) shutdown;
};

// Fills each pointer or throws, so callers test none for null. WSAStartup has to succeed before
// any other call through the table is made.
Winsock load() {
  HMODULE dll = systemDll(L"ws2_32.dll");
  // The field's own type is deduced through f, so each address is cast to the signature declared
  // in Winsock.
  auto find = [dll](auto& f, const char* name) { requireFunction(dll, "ws2_32.dll", f, name); };
  Winsock w{};
  find(w.startup, "WSAStartup");
  find(w.lastError, "WSAGetLastError");
  find(w.open, "socket");
  find(w.close, "closesocket");
  find(w.control, "ioctlsocket");
  find(w.setOption, "setsockopt");
  find(w.getOption, "getsockopt");
  find(w.bind, "bind");
  find(w.listen, "listen");
  find(w.connect, "connect");
  find(w.accept, "accept");
  find(w.name, "getsockname");
  find(w.select, "select");
  find(w.receiveFrom, "recvfrom");
  find(w.sendTo, "sendto");
  find(w.receive, "recv");
  find(w.send, "send");
  find(w.shutdown, "shutdown");
  WSADATA data;
  // WSAStartup returns its error directly; WSAGetLastError is not to be relied on before it has
  // succeeded.
  if (int r = w.startup(MAKEWORD(2, 2), &data); r != 0) throw Error(systemReason(r));
  return w;
}

// The first call loads the library, and threads that arrive meanwhile wait for it. If load()
// throws, the static stays unset and the next call tries again.
const Winsock& ws() {
  static const Winsock w = load();
  return w;
}

[[noreturn]] void fail(int error) { throw Error(systemReason(static_cast<unsigned long>(error))); }
// Call it right after the failed call: another Winsock call in between may replace the thread's
// last error.
[[noreturn]] void failLast() { fail(ws().lastError()); }

// Room for the connections that come while the beacon's thread hands the last ones on.
constexpr int kBacklog = 16;

using inet::address;
using inet::endpoint;

// INVALID_SOCKET has all bits set, so it and kNone are the same value across this cast.
SOCKET handleOf(std::intptr_t h) { return static_cast<SOCKET>(h); }

std::intptr_t opened(int type, int protocol) {
  SOCKET s = ws().open(AF_INET, type, protocol);
  if (s == INVALID_SOCKET) failLast();
  u_long on = 1;
  // Winsock's socket() takes no non-blocking flag, so a second call sets it. Nothing owns s yet,
  // hence the close by hand, and the error is read first because closesocket may overwrite it.
  if (ws().control(s, FIONBIO, &on) != 0) {
    int error = ws().lastError();
    ws().close(s);
    fail(error);
  }
  return static_cast<std::intptr_t>(s);
}

void setFlag(SOCKET s, int option) {
  BOOL on = TRUE;
  if (ws().setOption(s, SOL_SOCKET, option, reinterpret_cast<const char*>(&on), sizeof on) != 0)
    failLast();
}

void bindTo(SOCKET s, Endpoint at) {
  auto a = address(at);
  if (ws().bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) failLast();
}

// select on one socket; the set then holds it exactly when it is ready, so no FD_ISSET, which
// is one more import.
bool ready(SOCKET s, bool write, int ms) {
  // Winsock's fd_set is a count and an array of handles, not a bit mask, so it can be filled
  // directly whatever the handle's value.
  fd_set set{}, errors{};
  set.fd_count = 1, set.fd_array[0] = s;
  errors.fd_count = 1, errors.fd_array[0] = s;
  // Split into seconds and microseconds: 1250 ms gives 1 and 250000.
  timeval wait{ms / 1000, (ms % 1000) * 1000};
  // Winsock ignores the first argument. The error set goes along only with a write wait, as a
  // refused connect shows there and not in the write set.
  int n = ws().select(0, write ? nullptr : &set, write ? &set : nullptr, write ? &errors : nullptr,
                      &wait);
  return n > 0;
}

// Part of a millisecond counts as a whole one: 99.2 ms left gives 100, and a deadline gone by
// gives 0, a look without a wait.
int msUntil(Socket::Clock::time_point deadline) {
  auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Socket::Clock::now());
  return static_cast<int>(std::max<long long>(0, left.count()));
}

}  // namespace

Socket::~Socket() {
  // An empty or moved-from socket does not reach ws(), so destroying one does not load Winsock.
  if (handle_ != kNone) ws().close(handleOf(handle_));
}

Socket& Socket::operator=(Socket&& other) noexcept {
  if (this != &other) {
    if (handle_ != kNone) ws().close(handleOf(handle_));
    handle_ = std::exchange(other.handle_, kNone);
  }
  return *this;
}

Socket Socket::Udp(Endpoint at, bool shared) {
  Socket s(opened(SOCK_DGRAM, IPPROTO_UDP));
  setFlag(handleOf(s.handle_), SO_BROADCAST);
  if (shared) setFlag(handleOf(s.handle_), SO_REUSEADDR);
  bindTo(handleOf(s.handle_), at);
  return s;
}

Socket Socket::Listen(Endpoint at) {
  Socket s(opened(SOCK_STREAM, IPPROTO_TCP));
  // On Windows another socket could set SO_REUSEADDR and bind a port already in use; this option
  // refuses that, and it has to be set before the bind.
  setFlag(handleOf(s.handle_), SO_EXCLUSIVEADDRUSE);
  bindTo(handleOf(s.handle_), at);
  if (ws().listen(handleOf(s.handle_), kBacklog) != 0) failLast();
  return s;
}

Socket Socket::Connect(Endpoint to, Clock::time_point deadline, const std::atomic<bool>* stop,
                       std::uint32_t from) {
  Socket s(opened(SOCK_STREAM, IPPROTO_TCP));
  SOCKET h = handleOf(s.handle_);
  if (from != 0) bindTo(h, {from, 0});
  auto a = address(to);
  // WSAEWOULDBLOCK here means that the connect is under way, what POSIX calls EINPROGRESS.
  if (ws().connect(h, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 &&
      ws().lastError() != WSAEWOULDBLOCK)
    failLast();
  if (!s.writableBy(deadline, stop)) fail(waitFault(stop));
  int error = 0, size = sizeof error;
  // The wait ends for a refused connect as for a made one, and only this value tells them apart; 0
  // means connected.
  ws().getOption(h, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &size);
  if (error != 0) fail(error);
  return s;
}

// Tells the port the system picked when the socket was bound to port 0.
Endpoint Socket::local() const {
  sockaddr_in a{};
  int size = sizeof a;
  if (ws().name(handleOf(handle_), reinterpret_cast<sockaddr*>(&a), &size) != 0) failLast();
  return endpoint(a);
}

bool Socket::readable(std::chrono::milliseconds wait) const {
  return ready(handleOf(handle_), false, static_cast<int>(wait.count()));
}

// A failed connect shows in the error set, which counts as ready; SO_ERROR then tells.
bool Socket::writable(Clock::time_point deadline) const {
  return ready(handleOf(handle_), true, msUntil(deadline));
}

std::optional<std::pair<std::string, Endpoint>> Socket::receiveFrom(std::size_t max) {
  for (;;) {
    // An overlong datagram is caught in two places. With max 4 the buffer holds 5: a datagram of 5
    // bytes fits and falls to the length check, while one of 6 fails with WSAEMSGSIZE. An empty
    // datagram gives n = 0 and is returned as an empty string.
    std::string bytes(max + 1, '\0');
    sockaddr_in from{};
    int size = sizeof from;
    int n = ws().receiveFrom(handleOf(handle_), bytes.data(), static_cast<int>(bytes.size()), 0,
                             reinterpret_cast<sockaddr*>(&from), &size);
    if (n < 0) {
      // Too long for the buffer, or an earlier send's port was unreachable: next one.
      int error = ws().lastError();
      if (error == WSAEMSGSIZE || error == WSAECONNRESET) continue;
      return std::nullopt;
    }
    if (static_cast<std::size_t>(n) > max) continue;
    bytes.resize(static_cast<std::size_t>(n));
    return std::pair{std::move(bytes), endpoint(from)};
  }
}

std::optional<std::string> Socket::sendTo(Endpoint to, std::string_view bytes) {
  auto a = address(to);
  if (ws().sendTo(handleOf(handle_), bytes.data(), static_cast<int>(bytes.size()), 0,
                  reinterpret_cast<sockaddr*>(&a), sizeof a) < 0)
    return systemReason(static_cast<unsigned long>(ws().lastError()));
  return std::nullopt;
}

std::optional<std::pair<Socket, Endpoint>> Socket::accept() {
  sockaddr_in from{};
  int size = sizeof from;
  SOCKET s = ws().accept(handleOf(handle_), reinterpret_cast<sockaddr*>(&from), &size);
  if (s == INVALID_SOCKET) return std::nullopt;
  // Owned before the next call, so that the connection is closed if it cannot be made
  // non-blocking.
  Socket taken(static_cast<std::intptr_t>(s));
  u_long on = 1;
  if (ws().control(s, FIONBIO, &on) != 0) return std::nullopt;
  return std::pair{std::move(taken), endpoint(from)};
}

std::optional<std::string> Socket::receive(std::size_t max) {
  std::string bytes(max, '\0');
  int n = ws().receive(handleOf(handle_), bytes.data(), static_cast<int>(bytes.size()), 0);
  if (n < 0 && ws().lastError() == WSAEWOULDBLOCK) return std::nullopt;
  // A connection that was reset throws here, while an orderly close gives n = 0 and passes on as
  // an empty string.
  if (n < 0) failLast();
  bytes.resize(static_cast<std::size_t>(n));
  return bytes;
}

int Socket::waitFault(const std::atomic<bool>* stop) {
  return stop && *stop ? WSAECANCELLED : WSAETIMEDOUT;
}

void Socket::sendAll(std::string_view bytes, Clock::time_point deadline,
                     const std::atomic<bool>* stop) {
  while (!bytes.empty()) {
    // send takes its length as an int, so a call offers at most 1 MiB, and the deadline and the
    // stop flag are looked at between calls: 2.5 MiB takes at least three.
    int chunk = static_cast<int>(std::min<std::size_t>(bytes.size(), 1 << 20));
    int n = ws().send(handleOf(handle_), bytes.data(), chunk, 0);
    if (n > 0) bytes.remove_prefix(static_cast<std::size_t>(n));
    if (n < 0 && ws().lastError() != WSAEWOULDBLOCK) failLast();
    // Comes before the deadline check, so that a call whose last byte has been taken does not fail
    // for being late.
    if (bytes.empty()) return;
    // The order matters: writableBy is reached only when this send moved nothing and neither the
    // deadline nor the stop flag has ended the call.
    if (Clock::now() >= deadline || (stop && *stop) || (n <= 0 && !writableBy(deadline, stop)))
      fail(waitFault(stop));
  }
}

void Socket::shutdown() {
  // Leaves the handle open for the destructor, so a thread still using it does not find it closed
  // or given to another socket.
  if (handle_ != kNone) ws().shutdown(handleOf(handle_), SD_BOTH);
}

}  // namespace base

#endif
