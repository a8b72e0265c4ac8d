/*
 * Keeps a table of launchers by instance id and words its rows for display. A datagram enters
 * through hear, which hands a goodbye and an unknown id to helpers and updates a known row itself;
 * expire must be called as time passes, since hear drops nothing for being quiet. Rows without a
 * source are erased at once, so the first source of a row can be relied on. The table has no lock,
 * and a change to it may invalidate pointers from find.
 */
#include "lan/peers.h"

#include <algorithm>

#include "base/cp1251.h"
#include "lan/addresses.h"

namespace lan {

namespace {

// Whether two datagrams say the same, an ask and an announcement alike.
bool saySame(const Announcement& x, Announcement y) {
  y.kind = x.kind;
  return x == y;
}

}  // namespace

bool PeerTable::hear(const Announcement& a, std::uint32_t source, Clock::time_point now) {
  if (a.instance == own_) return false;
  if (a.kind == Kind::Goodbye) return goodbye(a.instance, source);
  auto row = std::find_if(rows_.begin(), rows_.end(),
                          [&](const Peer& p) { return p.last.instance == a.instance; });
  if (row == rows_.end()) return added(a, source, now);
  // The first source is whichever stands at the front now: when that one leaves, the next moves up
  // and may change what the row says.
  auto s = std::find_if(row->sources.begin(), row->sources.end(),
                        [&](const Source& x) { return x.ip == source; });
  bool same = saySame(row->last, a);
  // Any other source that says otherwise is a conflict, which changes nothing.
  if (!same && s != row->sources.begin()) return false;
  // Settled before the push_back below, which may invalidate s.
  bool joins = s == row->sources.end();
  if (joins) {
    // The row itself is not in rowsOf's count yet, so a source already in 4 rows is refused a
    // fifth. A refusal leaves the row's times as they were.
    if (row->sources.size() >= kSourcesPerRow || rowsOf(source) >= kRowsPerSource) return false;
    row->sources.push_back({source, now});
  } else {
    s->heard = now;
  }
  if (!same) row->last = a;
  row->heard = now;
  row->again = true;
  // A plain repeat renews the times yet reports no change.
  return !same || joins;
}

bool PeerTable::goodbye(std::uint64_t instance, std::uint32_t source) {
  auto row = std::find_if(rows_.begin(), rows_.end(),
                          [&](const Peer& p) { return p.last.instance == instance; });
  if (row == rows_.end() ||
      std::erase_if(row->sources, [&](const Source& s) { return s.ip == source; }) == 0)
    return false;
  // The row stays, with fewer addresses, while another source still vouches for it; that counts as
  // a change too.
  if (row->sources.empty()) rows_.erase(row);
  return true;
}

// When the table is full, the quietest row heard only once makes room: rows heard again and
// again keep their places against a flood of ids heard once.
bool PeerTable::added(const Announcement& a, std::uint32_t source, Clock::time_point now) {
  // Tested before any row is evicted, so a source at its limit cannot push others out. At 4 rows a
  // source, filling all 64 takes at least 16 addresses.
  if (rowsOf(source) >= kRowsPerSource) return false;
  if (rows_.size() >= kMaxPeers) {
    auto quietest = rows_.end();
    for (auto r = rows_.begin(); r != rows_.end(); ++r)
      if (!r->again && (quietest == rows_.end() || r->heard < quietest->heard)) quietest = r;
    if (quietest == rows_.end()) return false;
    rows_.erase(quietest);
  }
  rows_.push_back({a, {{source, now}}, now});
  return true;
}

std::size_t PeerTable::rowsOf(std::uint32_t source) const {
  return static_cast<std::size_t>(std::count_if(rows_.begin(), rows_.end(), [&](const Peer& p) {
    return std::any_of(p.sources.begin(), p.sources.end(),
                       [&](const Source& s) { return s.ip == source; });
  }));
}

bool PeerTable::expire(Clock::time_point now) {
  bool changed = false;
  auto quiet = [&](Clock::time_point heard) { return now - heard >= kQuiet; };
  // A row goes with its last source, so counting erased sources covers erased rows. Heard from one
  // source at 0 s and another at 6 s, it loses the first at 10 s and goes at 16 s. A known source
  // that contradicts the row is not renewed by hear and ages out likewise.
  for (auto& row : rows_)
    changed |= std::erase_if(row.sources, [&](const Source& s) { return quiet(s.heard); }) > 0;
  std::erase_if(rows_, [](const Peer& p) { return p.sources.empty(); });
  return changed;
}

const Peer* PeerTable::find(std::uint64_t instance) const {
  for (const auto& row : rows_)
    if (row.last.instance == instance) return &row;
  return nullptr;
}

std::vector<std::uint32_t> PeerAddresses(const Peer& peer) {
  std::vector<std::uint32_t> all;
  for (const auto& s : peer.sources) all.push_back(s.ip);
  auto rank = [](std::uint32_t ip) { return IsPrivate(ip) ? 0 : ip >> 24 == 127 ? 2 : 1; };
  // Stable, since a plain sort could swap addresses of equal rank and lose the order they were
  // heard in.
  std::stable_sort(all.begin(), all.end(),
                   [&](std::uint32_t x, std::uint32_t y) { return rank(x) < rank(y); });
  return all;
}

std::string ModeText(Mode mode, Net net) {
  std::string text;
  switch (mode) {
    case Mode::None: return "—"_cp;
    case Mode::Server: text = "Сервер"_cp; break;
    case Mode::Join: text = "Подключение"_cp; break;
    case Mode::Single: return "Одиночная"_cp;
  }
  if (net == Net::Lan) text += ", Lan";
  if (net == Net::Internet) text += ", Internet";
  return text;
}

std::string ModsText(const Announcement& mine, const Announcement& theirs, std::string_view needs) {
  // Comes first, or two codes not yet known would be equal and could pass for a match.
  if (mine.code.empty() || theirs.code.empty()) return "считаются…"_cp;
  if (mine.code == theirs.code && mine.gameDigest == theirs.gameDigest) return "совпадают"_cp;
  return needs.empty() ? "отличаются"_cp : std::string(needs);
}

std::vector<std::string> PeerRow(const Peer& peer, const Announcement& mine,
                                 std::string_view needs) {
  std::string addresses;
  for (auto ip : PeerAddresses(peer)) addresses += (addresses.empty() ? "" : ", ") + Dotted(ip);
  return {peer.last.computer, peer.last.player, ModeText(peer.last.mode, peer.last.net), addresses,
          ModsText(mine, peer.last, needs)};
}

}  // namespace lan
