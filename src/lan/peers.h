// The other launchers heard on the LAN: a row per instance, with every address its datagrams
// came from, kept while it is heard and dropped 10 s after it went quiet or at once when it says
// goodbye; at most 64 rows, the quietest going first when a new one comes. Also each row's
// texts as the window shows them.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "lan/protocol.h"

namespace lan {

using Clock = std::chrono::steady_clock;

inline constexpr auto kQuiet = std::chrono::seconds(10);
inline constexpr std::size_t kMaxPeers = 64;

struct Source {
  std::uint32_t ip = 0;
  Clock::time_point heard;
};

struct Peer {
  Announcement last;            // its latest announcement
  std::vector<Source> sources;  // in the order first heard
  Clock::time_point heard;      // the latest of its sources
};

class PeerTable {
 public:
  explicit PeerTable(std::uint64_t ownInstance) : own_(ownInstance) {}
  // True when the rows changed. The own instance is not listed.
  bool hear(const Announcement& announcement, std::uint32_t source, Clock::time_point now);
  // Drops sources, and rows, quiet for kQuiet; true when the rows changed.
  bool expire(Clock::time_point now);
  const std::vector<Peer>& rows() const { return rows_; }
  const Peer* find(std::uint64_t instance) const;

 private:
  std::uint64_t own_;
  std::vector<Peer> rows_;  // in the order first heard
};

// A peer's addresses: private ranges first, then the rest, loopback last, each in the order
// first heard.
std::vector<std::uint32_t> PeerAddresses(const Peer& peer);
// The address to join a host at: the first that shares a subnet with one of ours, as given by
// the caller's test, else the first of PeerAddresses.
template <class SameNet>
std::uint32_t JoinAddress(const Peer& peer, SameNet sameNet) {
  auto all = PeerAddresses(peer);
  for (auto ip : all)
    if (sameNet(ip)) return ip;
  return all.empty() ? 0 : all.front();
}

// "Сервер, Lan", "Подключение, Internet", "Одиночная", "—".
std::string ModeText(Mode mode, Net net);
// "совпадают", "отличаются", or "считаются…" while either side's code is not known.
std::string ModsText(const Announcement& mine, const Announcement& theirs);

// The columns of a row: computer, player, mode, addresses, mods.
std::vector<std::string> PeerRow(const Peer& peer, const Announcement& mine);

}  // namespace lan
