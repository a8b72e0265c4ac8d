// The other launchers heard on the LAN: a row per instance, with every address its datagrams
// came from, kept while it is heard and dropped 10 s after it went quiet or at once when it says
// goodbye from each of them. Any computer may forge an instance id, since every announcement
// broadcasts it, so a goodbye removes only the addresses it came from, and only the address a
// row was first heard from changes what it says; another joins it only by saying the same.
// The rows are bounded per address as well as in all: a flood of new ids from one address, or
// from many, never pushes out a row heard again and again. Also each row's texts as the window
// shows them.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "lan/protocol.h"

namespace lan {

using Clock = std::chrono::steady_clock;

inline constexpr auto kQuiet = std::chrono::seconds(10);
inline constexpr std::size_t kMaxPeers = 64;
// Two launchers on one computer, and a restart or two before the old rows go quiet.
inline constexpr std::size_t kRowsPerSource = 4;
// A computer has a few adapters.
inline constexpr std::size_t kSourcesPerRow = 8;

struct Source {
  std::uint32_t ip = 0;
  Clock::time_point heard;
};

struct Peer {
  Announcement last;            // its latest announcement from its first source
  std::vector<Source> sources;  // in the order first heard
  Clock::time_point heard;      // the latest of its sources
  bool again = false;           // heard more than once
};

class PeerTable {
 public:
  explicit PeerTable(std::uint64_t ownInstance) : own_(ownInstance) {}
  // True when the rows changed. The own instance is not listed. A new row that its source has
  // no room for, or a full table none of whose rows was heard only once, leaves it unlisted.
  bool hear(const Announcement& announcement, std::uint32_t source, Clock::time_point now);
  // Drops sources, and rows, quiet for kQuiet; true when the rows changed.
  bool expire(Clock::time_point now);
  const std::vector<Peer>& rows() const { return rows_; }
  const Peer* find(std::uint64_t instance) const;

 private:
  bool goodbye(std::uint64_t instance, std::uint32_t source);
  bool added(const Announcement& a, std::uint32_t source, Clock::time_point now);
  // How many rows list the source.
  std::size_t rowsOf(std::uint32_t source) const;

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
// "совпадают", "отличаются", or "считаются…" while either side's code is not known; where they
// differ, needs instead when it is given (what a join needs: lan::NeedsText).
std::string ModsText(const Announcement& mine, const Announcement& theirs,
                     std::string_view needs = {});

// The columns of a row: computer, player, mode, addresses, mods.
std::vector<std::string> PeerRow(const Peer& peer, const Announcement& mine,
                                 std::string_view needs = {});

}  // namespace lan
