/*
 * Keeps what this launcher holds, what it heard that others hold and what it has offered, and
 * answers the swarm's asks from that. A content enters own_ with fetching(), gains pieces with
 * got(), becomes whole with fetched(), and leaves with ended() unless it is whole by then. share()
 * sets the other archives to serve and also decides whether the fetched ones are served. The mutex
 * guards all of this; own(), whole() and offer() take no lock and need the caller to hold it.
 * SendPiece takes a PieceSource from source() and does its disk and network work outside the lock.
 */
#include "lan/swarm.h"

#include <algorithm>
#include <random>

#include "base/error.h"
#include "base/randomaccess.h"
#include "lan/peers.h"

namespace lan {

namespace {

constexpr auto kRefusalTime = std::chrono::seconds(5);

// Makes room for one entry that the caller then appends, so the front is always the one renewed
// longest ago. With room for three, renewing B in A, B, C drops only the old B, while a new D
// drops A. most must be at least 1.
template <class Table, class Same>
void keepBounded(Table& table, std::size_t most, Same same) {
  auto found = std::find_if(table.begin(), table.end(), same);
  if (found != table.end()) table.erase(found);
  if (table.size() >= most) table.erase(table.begin());
}

}  // namespace

Swarm::Swarm() : random_(std::random_device{}()) {}

// The pointer goes into the vector, so it holds only under the lock and until own_ is next
// changed.
Swarm::Own* Swarm::own(const ContentId& content) {
  auto found =
      std::find_if(own_.begin(), own_.end(), [&](const Own& o) { return o.content == content; });
  return found == own_.end() ? nullptr : &*found;
}

const Swarm::Own* Swarm::own(const ContentId& content) const {
  // The cast only lets both forms share one search, which changes nothing.
  return const_cast<Swarm*>(this)->own(content);
}

const Swarm::Whole* Swarm::whole(const ContentId& content) const {
  if (!shared_) return nullptr;
  auto found = std::find_if(shared_->begin(), shared_->end(),
                            [&](const Whole& w) { return w.content == content; });
  return found == shared_->end() ? nullptr : &*found;
}

void Swarm::fetching(const ContentId& content, const mods::PieceList& list, std::string data,
                     const PieceMap& held) {
  std::lock_guard lock(mutex_);
  std::erase_if(own_, [&](const Own& o) { return o.content == content; });
  // The list is held by a shared pointer so that a PieceSource already handed out keeps it after
  // this entry is gone.
  own_.push_back({content, std::make_shared<const mods::PieceList>(list), std::move(data), held});
  changed_ = true;
}

void Swarm::got(const ContentId& content, std::size_t piece) {
  std::lock_guard lock(mutex_);
  auto* o = own(content);
  // A piece reported after the fetch ended, or after the archive became whole, is ignored.
  if (!o || o->whole) return;
  o->held.set(piece);
  // Those who heard that it holds nothing hear at once that it holds some.
  if (o->held.held() == 1) changed_ = true;
}

void Swarm::fetched(const ContentId& content, std::string archive) {
  std::lock_guard lock(mutex_);
  auto* o = own(content);
  if (!o) return;
  // Pieces are now read from the finished archive and no longer from the data file, and the map is
  // filled to match.
  o->file = std::move(archive);
  o->held = PieceMap(o->held.count(), true);
  o->whole = true;
  changed_ = true;
}

void Swarm::ended(const ContentId& content) {
  std::lock_guard lock(mutex_);
  // A whole entry stays, so calling this after fetched() does not take the archive back.
  std::erase_if(own_, [&](const Own& o) { return o.content == content && !o.whole; });
  changed_ = true;
}

void Swarm::share(std::optional<std::vector<WholeArchive>> archives) {
  std::lock_guard lock(mutex_);
  bool was = shared_.has_value();
  shared_.reset();
  if (archives) {
    // An empty list still counts as sharing and lets the fetched archives be served; only none
    // turns sharing off.
    shared_.emplace();
    // Braces evaluate their parts from left to right, so ContentOf reads the list before it is
    // moved away.
    for (auto& a : *archives)
      shared_->push_back({ContentOf(a.list, a.xxh3),
                          std::make_shared<const mods::PieceList>(std::move(a.list)),
                          std::move(a.file), a.stamp});
  }
  // A seed's offers start again with what it shares.
  std::erase_if(seeding_, [&](const auto& s) {
    const Own* o = own(s.first);
    // The same condition under which mapAnswer makes offers: the askers' maps and the counts of
    // copies given are kept for contents still offered and dropped for the rest.
    return !whole(s.first) && !(o && o->whole && shared_);
  });
  // Only turning sharing on or off is marked as a change here, not a new set of archives.
  if (was != shared_.has_value()) changed_ = true;
}

void Swarm::heard(const Fetching& datagram, std::uint32_t ip, const std::string& computer,
                  Clock::time_point now) {
  std::lock_guard lock(mutex_);
  // Quiet peers go first, so that a live one is pushed out only when the table is full of live
  // ones. The key has the instance too, as two launchers may share one address.
  std::erase_if(heard_, [&](const Heard& h) { return now - h.when > kQuiet; });
  keepBounded(heard_, kMaxPeers,
              [&](const Heard& h) { return h.ip == ip && h.instance == datagram.instance; });
  heard_.push_back({ip, datagram.port, datagram.instance, computer, datagram.contents, now});
}

std::vector<SwarmPeer> Swarm::holders(const ContentId& content, Clock::time_point now) const {
  std::lock_guard lock(mutex_);
  std::vector<SwarmPeer> peers;
  for (const auto& h : heard_) {
    // Tested again because heard() alone removes quiet peers, and it may not have run lately.
    if (now - h.when > kQuiet) continue;
    for (const auto& c : h.contents)
      if (c.content == content && c.held > 0) peers.push_back({{h.ip, h.port}, h.computer, c.held});
  }
  return peers;
}

std::string Swarm::mapAnswer(const PieceMapAsk& ask, std::uint32_t source) {
  std::lock_guard lock(mutex_);
  const Own* o = own(ask.content);
  // While fetching, the answer is the true map. For a whole archive it is an offer, a chosen part
  // of the pieces.
  if (o && !o->whole) return SwarmAnswerBytes(Asked::Map, PieceMapBytes(o->held));
  const Whole* w = whole(ask.content);
  // A map of another count is no map of this content: kept, it would skew the offers to all.
  std::size_t count = o ? o->held.count() : w ? w->list->digests.size() : 0;
  if (((o && shared_) || w) && ask.held.count() == count)
    return offer(ask.content, ask.held, source);
  return SwarmRefusalBytes(Asked::Map, SwarmStatus::NoContent);
}

// The asker's map is kept as the latest word on what it holds, and each piece offered counts
// as a copy given, so that the next asker is offered others.
std::string Swarm::offer(const ContentId& content, const PieceMap& asker, std::uint32_t source) {
  Seeding& seeding = seeding_[content];
  keepBounded(seeding.known, kMaxPeers, [&](const auto& k) { return k.first == source; });
  seeding.known.push_back({source, asker});
  // The asker has just been added, so known is never empty and the division for the limit is
  // sound.
  std::vector<PieceMap> known;
  for (const auto& k : seeding.known) known.push_back(k.second);
  // Earlier counts are kept and new places start at 0.
  seeding.given.resize(asker.count());
  // A small archive among many askers is offered a little to each at a time, so that each
  // piece goes to one of them first.
  auto limit = std::clamp<std::size_t>(asker.count() / (2 * known.size()), 1, kOfferedPieces);
  // With 40 pieces and 5 known askers the limit is 40 / 10 = 4, or kOfferedPieces if that is
  // lower. With 6 pieces the division gives 0, which is raised to 1.
  PieceMap offered = SeedOffer(asker, known, seeding.given, limit, random_);
  for (std::size_t i = 0; i < offered.count(); ++i) seeding.given[i] += offered.has(i);
  return SwarmAnswerBytes(Asked::Map, PieceMapBytes(offered));
}

std::variant<PieceSource, SwarmStatus> Swarm::source(const PieceAsk& ask) const {
  std::lock_guard lock(mutex_);
  const Own* o = own(ask.content);
  if (o && !o->whole) {
    if (!o->held.has(ask.index)) return SwarmStatus::NoPiece;
    // No stamp goes with a partial file, as each piece written changes it; SendPiece then relies
    // on the piece's digest alone.
    return PieceSource{o->file, o->list, std::nullopt};
  }
  if (o && shared_) return PieceSource{o->file, o->list, std::nullopt};
  if (const Whole* w = whole(ask.content)) return PieceSource{w->file, w->list, w->stamp};
  return SwarmStatus::NoContent;
}

std::vector<Holding> Swarm::holdings() const {
  std::lock_guard lock(mutex_);
  std::vector<Holding> said;
  for (const auto& o : own_)
    if (!o.whole) said.push_back({o.content, static_cast<std::uint16_t>(o.held.held())});
  // Fetches under way come first, then the whole ones from the newest entry back, so the cut at
  // kMaxHoldings drops the oldest whole ones first. Archives known only through share() are not
  // listed.
  if (shared_)
    for (auto o = own_.rbegin(); o != own_.rend(); ++o)
      if (o->whole) said.push_back({o->content, static_cast<std::uint16_t>(o->held.count())});
  if (said.size() > kMaxHoldings) said.resize(kMaxHoldings);
  return said;
}

std::chrono::milliseconds PieceTime(std::uint32_t pieceSize) {
  constexpr std::uint32_t kMiB = 1u << 20;
  // Five seconds for each MiB begun: 1 MiB has 5 s, two and a half have 15 s, and a size of 0
  // still has 5 s.
  return std::chrono::duration_cast<std::chrono::milliseconds>(kRefusalTime) *
         std::max<std::uint32_t>(1, (pieceSize + kMiB - 1) / kMiB);
}

// A whole archive changed since its list was hashed, or a partial file changed on disk, never
// sends a piece that its list does not give.
void SendPiece(base::Socket& connection, const PieceAsk& ask, Swarm& swarm,
               const std::atomic<bool>& stop) {
  auto refuse = [&](SwarmStatus why) {
    connection.sendAll(SwarmRefusalBytes(Asked::Piece, why), Swarm::Clock::now() + kRefusalTime,
                       &stop);
  };
  auto found = swarm.source(ask);
  if (auto* why = std::get_if<SwarmStatus>(&found)) return refuse(*why);
  const auto& from = std::get<PieceSource>(found);
  // Set before the disk is read, so that the reading and both sends share one deadline.
  auto deadline = Swarm::Clock::now() + PieceTime(from.list->pieceSize);
  // A file that is gone has no stamp, which also differs from the one kept and is answered as
  // changed.
  if (from.stamp && base::fileStamp(from.file) != from.stamp) return refuse(SwarmStatus::Changed);
  auto span = mods::SpanOf(*from.list, ask.index);
  std::string piece(span.length, '\0');
  try {
    base::RandomAccessFile file(from.file, base::RandomAccessFile::Access::Read);
    // A short read shortens the piece, so the check below judges only bytes that really came from
    // the file.
    piece.resize(file.read(span.offset, piece));
  } catch (const base::Error&) {
    return refuse(SwarmStatus::Unreadable);
  }
  // The bytes checked are the very ones sent, so a change to the file after the read does no harm.
  // A fetched or partial file has no stamp and answers that it lacks the piece.
  if (!mods::IsPiece(*from.list, ask.index, piece))
    return refuse(from.stamp ? SwarmStatus::Changed : SwarmStatus::NoPiece);
  connection.sendAll(SwarmAnswerHead(Asked::Piece, piece.size()), deadline, &stop);
  connection.sendAll(piece, deadline, &stop);
  // Reached only after both sends return, so a piece whose send throws is not counted.
  swarm.sent(piece.size());
}

}  // namespace lan
