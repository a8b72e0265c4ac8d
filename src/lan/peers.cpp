#include "lan/peers.h"

#include <algorithm>

#include "base/cp1251.h"
#include "lan/addresses.h"

namespace lan {

bool PeerTable::hear(const Announcement& a, std::uint32_t source, Clock::time_point now) {
  if (a.instance == own_) return false;
  auto row = std::find_if(rows_.begin(), rows_.end(),
                          [&](const Peer& p) { return p.last.instance == a.instance; });
  if (a.kind == Kind::Goodbye) {
    if (row == rows_.end()) return false;
    rows_.erase(row);
    return true;
  }
  if (row == rows_.end()) {
    if (rows_.size() == kMaxPeers)
      rows_.erase(std::min_element(rows_.begin(), rows_.end(),
                                   [](const Peer& x, const Peer& y) { return x.heard < y.heard; }));
    rows_.push_back({a, {}, now});
    row = rows_.end() - 1;
  }
  bool changed = !(row->last == a);
  row->last = a;
  row->heard = now;
  auto s = std::find_if(row->sources.begin(), row->sources.end(),
                        [&](const Source& x) { return x.ip == source; });
  if (s == row->sources.end()) {
    row->sources.push_back({source, now});
    changed = true;
  } else {
    s->heard = now;
  }
  return changed;
}

bool PeerTable::expire(Clock::time_point now) {
  bool changed = false;
  auto quiet = [&](Clock::time_point heard) { return now - heard >= kQuiet; };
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

std::string ModsText(const Announcement& mine, const Announcement& theirs) {
  if (mine.code.empty() || theirs.code.empty()) return "считаются…"_cp;
  bool same = mine.code == theirs.code && mine.gameDigest == theirs.gameDigest;
  return same ? "совпадают"_cp : "отличаются"_cp;
}

std::vector<std::string> PeerRow(const Peer& peer, const Announcement& mine) {
  std::string addresses;
  for (auto ip : PeerAddresses(peer)) addresses += (addresses.empty() ? "" : ", ") + Dotted(ip);
  return {peer.last.computer, peer.last.player, ModeText(peer.last.mode, peer.last.net), addresses,
          ModsText(mine, peer.last)};
}

}  // namespace lan
