// The players' window's network side, on threads of its own from its creation to its end:
// announces this launcher on each adapter's subnet and to 255.255.255.255 every period (and
// at once), asks each address added by hand directly, hears the announcements of others into
// the peer table, and answers a request for the make-up over TCP on the same port. Only
// sources that lie on an adapter's subnet, addresses added by hand and loopback are heard. Each
// connection reads its request on a thread of its own, so that no connection waits on another,
// and a few at most for one source address. Its end stops every wait at once and sends a
// goodbye. The window gives it what to announce and takes the rows and lines when the beacon
// tells it there is news. Beside the announcements it says what its swarm fetches, hears what
// the launchers of its rows fetch into the swarm, and answers the asks of a fetch in pieces:
// the piece lists of the archives it shares, and the maps and pieces of what the swarm holds.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/hostaddress.h"
#include "base/socket.h"
#include "lan/peers.h"
#include "lan/pool.h"
#include "lan/protocol.h"
#include "lan/share.h"
#include "lan/swarm.h"

namespace lan {

inline constexpr auto kPeriod = std::chrono::seconds(2);
inline constexpr auto kTimeOut = std::chrono::seconds(5);
// The connections reading a request or answering the make-up at once, in all and for one
// source address, and the time a request has from the connection to its last byte.
inline constexpr std::size_t kMaxRequests = 16, kRequestsPerSource = 2;
inline constexpr auto kRequestTime = std::chrono::seconds(2);
// The pieces sent at once, in all and to one source address; an ask past them is told to wait
// that long and ask again, or to take the piece from another.
inline constexpr std::size_t kMaxUploads = 8, kUploadsPerSource = 2;
inline constexpr auto kUploadWait = std::chrono::milliseconds(200);

struct BeaconSetup {
  std::uint32_t bindIp = 0;  // all of this computer's addresses
  std::uint16_t port = kPort;
  std::chrono::milliseconds period = kPeriod;
};

class Beacon {
 public:
  // news is called on one of the beacon's threads when rows or lines came up: once, and not
  // again before the next take() or takeLines(), so that a flood of datagrams calls it no more
  // often than the window takes them. It must not call back into the beacon. The swarm is its
  // own when none is given.
  explicit Beacon(BeaconSetup setup = {}, std::function<void()> news = {},
                  std::shared_ptr<Swarm> swarm = nullptr);
  ~Beacon();
  Beacon(const Beacon&) = delete;
  Beacon& operator=(const Beacon&) = delete;

  // A random id of this run, never 0.
  std::uint64_t instance() const { return instance_; }
  // What the next announcements say, sent at once when it changed; the instance and port are
  // the beacon's own.
  void announce(Announcement own);
  // The text that answers a request for the make-up.
  void setMakeup(std::string text);
  // What an archive's ask is answered from; none while the player does not share. The
  // archives with their piece lists go in pieces too.
  void share(std::optional<Shared> shared);
  // What it holds of the archives that go in pieces, and who else holds what.
  const std::shared_ptr<Swarm>& swarm() const { return swarm_; }
  // This computer's adapters: whom to announce to, at once when they changed, and whom to hear.
  void setAdapters(std::vector<base::HostAddress> adapters);
  // An address to ask directly, at once and every period, and to hear, from now on.
  void add(std::uint32_t ip);

  // The rows, when they changed since the last take.
  std::optional<std::vector<Peer>> take();
  // Lines for the window that came up since the last take, such as a port in use.
  std::vector<std::string> takeLines();

 private:
  void hearing();
  void answering();
  void sendAround(Kind kind);
  void receiveAll(Clock::time_point now);
  // Whether an ask from the source gets an answer now.
  bool mayAnswer(std::uint32_t source, Clock::time_point now);
  void serve(const std::shared_ptr<base::Socket>& connection, std::uint32_t source,
             const std::atomic<bool>& stop);
  void answer(const std::shared_ptr<base::Socket>& connection, std::uint32_t source,
              const SwarmAsk& ask, const std::atomic<bool>& stop);
  // A "fetching" datagram from a launcher of the rows, from an address of its row.
  void hearFetching(const Fetching& fetching, std::uint32_t source, Clock::time_point now);
  bool heard(std::uint32_t ip);
  // Publishes the rows when they changed and tells the news, if untold; takes the lock.
  void publish(bool changed);

  const std::function<void()> news_;
  const std::shared_ptr<Swarm> swarm_;

  const BeaconSetup setup_;
  const std::uint64_t instance_;
  std::atomic<bool> stop_{false}, sendNow_{false};
  std::atomic<std::uint16_t> tcpPort_;

  std::mutex mutex_;  // guards what follows
  Announcement own_;
  std::string makeup_;
  std::vector<base::HostAddress> adapters_;
  std::vector<std::uint32_t> added_;
  bool adaptersChanged_ = true;
  std::optional<std::vector<Peer>> fresh_;
  std::vector<std::string> lines_;
  bool newsTold_ = false;  // news_ called since the last take

  base::Socket udp_, listener_;
  // The hearing thread's own.
  std::vector<base::Socket> senders_;  // one per adapter, bound to its address
  std::vector<base::HostAddress> sendingOn_;
  PeerTable table_;
  std::vector<std::pair<std::uint32_t, Clock::time_point>> answered_;  // at most kMaxPeers

  Sharer sharer_{kTimeOut};
  ConnectionPool uploads_{kMaxUploads, kUploadsPerSource};
  std::thread hearing_, answering_;
  // Last, so that it ends first: its threads use what is above.
  ConnectionPool requests_{kMaxRequests, kRequestsPerSource};
};

// The make-up's text, or why it could not be had, in Russian.
struct Fetched {
  std::string text;
  std::string fault;  // empty for the text
};
// Asks the launcher of that instance at that endpoint for its make-up: the connection and the
// request within one time-out, the answer within another. stop ends it early, as a failure.
Fetched FetchMakeup(base::Endpoint at, std::uint64_t instance,
                    std::chrono::milliseconds timeOut = kTimeOut,
                    const std::atomic<bool>* stop = nullptr);

}  // namespace lan
