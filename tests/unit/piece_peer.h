// A launcher of the test's own on loopback that holds one archive whole, for the fetches in
// pieces: it answers the list's ask for any name, the maps' and pieces' asks through a real
// swarm and its upload, and can be told to misbehave as a hostile or an older launcher would.
// Its archive lies in a subfolder of the game folder, so that the fetches in the same folder
// write their own files beside it. It may also announce itself and what it holds to the
// addresses given, as a launcher that passes pieces on does.
#pragma once

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"
#include "game_folder.h"
#include "lan/content.h"
#include "lan/pieceprotocol.h"
#include "lan/protocol.h"
#include "lan/swarm.h"
#include "lan/transfer.h"
#include "loopback.h"
#include "mods/makeup.h"
#include "mods/xxh3.h"

namespace {

// Bytes that differ from piece to piece, so that a piece sent twice or left out shows.
inline std::string piecedContent(std::size_t size, char seed) {
  std::string content(size, seed);
  for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>(seed + i * 7 + i / 4093);
  return content;
}

inline mods::PieceList listOf(const std::string& bytes) {
  mods::PieceList list{bytes.size(), mods::PieceSize(bytes.size()), {}};
  for (std::size_t i = 0; i < mods::PieceCount(bytes.size()); ++i) {
    auto span = mods::SpanOf(list, i);
    list.digests.push_back(
        base::Sha256::of(std::string_view(bytes).substr(span.offset, span.length)));
  }
  return list;
}

class PiecePeer {
 public:
  enum class Acts {
    Honestly,
    Old,         // knows no pieces: closes such an ask after 14 bytes, sends the file whole
    Refuses,     // "not shared" to everything
    SendsWrong,  // every piece it sends is wrong
    Lies,        // its map holds every piece; every piece's ask is refused
    Stalls,      // a piece's head and half of it, then nothing until it ends
    MakesWait,   // every other piece's ask is told to wait
    Slow,        // each piece goes after a pause, as from a slow link
  };

  // One archive, whose list it gives for any name.
  PiecePeer(std::string bytes, std::uint32_t ip, std::uint16_t port, Acts acts = Acts::Honestly)
      : PiecePeer({{"", std::move(bytes)}}, ip, port, acts) {}
  // Archives by their names in its make-up.
  PiecePeer(std::map<std::string, std::string> named, std::uint32_t ip, std::uint16_t port,
            Acts acts = Acts::Honestly)
      : acts_(acts), listener_(base::Socket::Listen({ip, port})), ip_(ip), port_(port) {
    std::filesystem::create_directories(folder());
    std::vector<lan::WholeArchive> shared;
    for (auto& [name, bytes] : named) {
      Held h{name, std::move(bytes), {}, {}, {}};
      h.list = listOf(h.bytes);
      h.facts = {name, h.bytes.size(), mods::Xxh3::of(h.bytes)};
      h.content = lan::ContentOf(h.list, h.facts.digest);
      std::string file = folder() + "/" + std::to_string(held_.size()) + ".bfs";
      GameFolder::write(file, h.bytes);
      shared.push_back({file, *base::fileStamp(file), h.facts.digest, h.list});
      held_.push_back(std::move(h));
    }
    swarm_.share(shared);
    thread_ = std::thread([this] { listen(); });
  }
  ~PiecePeer() {
    stop_ = true;
    thread_.join();
  }

  // The (first) archive's facts as a make-up gives them under the name.
  mods::FileFacts facts(const std::string& name) const {
    return {name, held_[0].facts.size, held_[0].facts.digest};
  }
  const mods::PieceList& list() const { return held_[0].list; }
  const lan::ContentId& content() const { return held_[0].content; }
  base::Endpoint at() const { return {ip_, port_}; }
  mods::MakeupSource source() const { return {ip_, port_, true}; }
  // The pieces' bytes it sent; the lists' and the files' asks, and the waits it told.
  std::uint64_t sent() const { return swarm_.sentBytes() + wrongSent_; }
  std::atomic<int> listAsks{0}, fileAsks{0}, waits{0};

  // Announces itself, and that it holds the (first) archive whole, to each address every 50 ms.
  void announceTo(std::vector<base::Endpoint> to, std::string name) {
    announcing_ = std::thread([this, to = std::move(to), name = std::move(name)] {
      auto udp = base::Socket::Udp({ip_, port_}, false);
      lan::Announcement a;
      a.instance = 0x5000 + ip_;
      a.port = port_;
      a.computer = name;
      auto count = static_cast<std::uint16_t>(list().digests.size());
      auto fetching = lan::FetchingDatagram({a.instance, port_, {{content(), count}}});
      while (!stop_) {
        for (const auto& e : to) udp.sendTo(e, lan::Datagram(a)), udp.sendTo(e, fetching);
        std::this_thread::sleep_for(50ms);
      }
    });
  }

 private:
  struct Held {
    std::string name, bytes;
    mods::PieceList list;
    mods::FileFacts facts;
    lan::ContentId content;
  };
  std::string folder() const { return "peer" + std::to_string(ip_ & 0xFF); }
  const Held* byName(const std::string& name) const {
    for (const auto& h : held_)
      if (h.name.empty() || h.name == name) return &h;
    return nullptr;
  }
  const Held* byContent(const lan::ContentId& content) const {
    for (const auto& h : held_)
      if (h.content == content) return &h;
    return nullptr;
  }

  void listen() {
    std::vector<std::thread> answering;
    while (!stop_) {
      if (!listener_.readable(20ms)) continue;
      while (auto c = listener_.accept()) {
        auto connection = std::make_shared<base::Socket>(std::move(c->first));
        auto from = c->second.ip;
        answering.emplace_back([this, connection, from] {
          try {
            answer(*connection, from);
          } catch (const base::Error&) {
          }
        });
      }
    }
    if (announcing_.joinable()) announcing_.join();
    for (auto& t : answering) t.join();
  }

  // The ask's bytes, until whole says they are, the asker closes, or the bound passes.
  template <class Whole>
  std::string readAsk(base::Socket& c, Whole whole) {
    std::string ask;
    for (auto end = std::chrono::steady_clock::now() + kBound;
         !whole(ask) && std::chrono::steady_clock::now() < end && !stop_;) {
      if (!c.readable(20ms)) continue;
      auto got = c.receive(4096);
      if (!got || got->empty()) break;
      ask += *got;
    }
    return ask;
  }

  static bool wholeFileAsk(const std::string& ask) {
    auto length = ask.size() >= lan::kFileAskHead ? lan::FileAskLength(ask) : std::nullopt;
    return length && ask.size() >= *length;
  }
  static bool wholeSwarmAsk(const std::string& ask) {
    auto length = lan::SwarmAskLength(ask);
    return !length || ask.size() >= *length;
  }

  void answer(base::Socket& c, std::uint32_t from) {
    auto end = std::chrono::steady_clock::now() + kBound;
    if (acts_ == Acts::Old) {
      // As an older launcher's beacon reads: the head, then a make-up's ask of 14 bytes.
      auto bytes = readAsk(c, [](const std::string& a) {
        return a.size() >= 14 && (!lan::IsFileAsk(a) || wholeFileAsk(a));
      });
      auto ask = wholeFileAsk(bytes) ? lan::ReadFileAsk(bytes) : std::nullopt;
      if (!ask) return;  // closed without a word
      ++fileAsks;
      const Held* h = byName(ask->name);
      if (!h) return c.sendAll(lan::FileRefusal(lan::Refusal::NotInMakeup), end);
      return c.sendAll(lan::FileAnswerHead(h->bytes.size()) + h->bytes, end);
    }
    auto ask = lan::ReadSwarmAsk(readAsk(c, wholeSwarmAsk));
    if (!ask) return;
    auto asked = static_cast<lan::Asked>(ask->index());
    if (acts_ == Acts::Refuses)
      return c.sendAll(lan::SwarmRefusalBytes(asked, lan::SwarmStatus::NotShared), end);
    if (auto* list = std::get_if<lan::PieceListAsk>(&*ask)) {
      ++listAsks;
      const Held* h = byName(list->name);
      if (!h) return c.sendAll(lan::SwarmRefusalBytes(asked, lan::SwarmStatus::NotInMakeup), end);
      return c.sendAll(lan::SwarmAnswerBytes(asked, lan::PieceListBytes(h->list)), end);
    }
    if (auto* map = std::get_if<lan::PieceMapAsk>(&*ask)) {
      bool claimsAll = acts_ == Acts::Lies || acts_ == Acts::SendsWrong || acts_ == Acts::Stalls;
      if (!claimsAll) return c.sendAll(swarm_.mapAnswer(*map, from), end);
      auto all = lan::PieceMapBytes(lan::PieceMap(map->held.count(), true));
      return c.sendAll(lan::SwarmAnswerBytes(asked, all), end);
    }
    auto piece = std::get<lan::PieceAsk>(*ask);
    const Held* h = byContent(piece.content);
    if (!h) return c.sendAll(lan::SwarmRefusalBytes(asked, lan::SwarmStatus::NoContent), end);
    auto span = mods::SpanOf(h->list, piece.index);
    std::string bytes = h->bytes.substr(span.offset, span.length);
    switch (acts_) {
      case Acts::Lies:
        return c.sendAll(lan::SwarmRefusalBytes(asked, lan::SwarmStatus::NoPiece), end);
      case Acts::SendsWrong:
        bytes[0] ^= 1;
        wrongSent_ += bytes.size();
        return c.sendAll(lan::SwarmAnswerBytes(asked, bytes), end);
      case Acts::Stalls: {
        auto whole = lan::SwarmAnswerBytes(asked, bytes);
        c.sendAll(whole.substr(0, whole.size() / 2), end);
        while (!stop_ && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
        return;
      }
      case Acts::MakesWait:
        if (!waitNext_.exchange(!waitNext_)) break;
        ++waits;
        return c.sendAll(lan::SwarmWaitBytes(asked, 30ms), end);
      case Acts::Slow: std::this_thread::sleep_for(25ms); break;
      default: break;
    }
    lan::SendPiece(c, piece, swarm_, stop_);
  }

  std::vector<Held> held_;
  Acts acts_;
  lan::Swarm swarm_;
  base::Socket listener_;
  std::uint32_t ip_;
  std::uint16_t port_;
  std::atomic<bool> stop_{false}, waitNext_{false};
  std::atomic<std::uint64_t> wrongSent_{0};
  std::thread thread_, announcing_;
};

}  // namespace
