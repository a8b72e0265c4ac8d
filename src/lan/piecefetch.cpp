#include "lan/piecefetch.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <thread>
#include <variant>

#include "base/cp1251.h"
#include "base/error.h"
#include "base/files.h"
#include "base/randomaccess.h"
#include "lan/addresses.h"
#include "lan/partial.h"
#include "lan/piecechoice.h"
#include "lan/share.h"
#include "mods/archivename.h"
#include "mods/xxh3.h"

namespace lan {

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr auto kGlance = 100ms;
constexpr std::uint32_t kMiB = 1u << 20;
// The asks of one launcher at once: with them each link stays busy while the next ask goes.
constexpr int kLanes = 2;
// The launchers asked at once, the one whose make-up is compared among them. Those not asked
// are not known either, so that the pieces they hold would come from the seed instead: a LAN
// party of 32 takes half again as long with 16.
constexpr std::size_t kMostSources = 32;
// How often a launcher that passes pieces on is asked its map again, while it has nothing to
// give; the one whose make-up is compared is asked as soon as its offer is used up. A map asked
// seldom leaves the pieces it gained unknown, and they come from the seed instead.
constexpr auto kMapAgain = 50ms;
// How often the record follows the pieces written: a fetch ended by force loses at most what
// came since, some 12 MB at 1 Gbit/s.
constexpr auto kRecordAgain = 100ms;
// A launcher that knows no pieces closes the list's ask without a word: a new one whose
// connections are all taken does the same now and then, so it is asked this many times first.
constexpr int kSilentTries = 3;
constexpr auto kSilentPause = 300ms;
// How long a list being hashed is waited for, in all.
constexpr auto kListPatience = std::chrono::minutes(5);
// Connection failures in a row after which a launcher is asked no more.
constexpr int kMostFailures = 3;

std::string late(std::chrono::milliseconds timeOut) {
  return "нет ответа за "_cp + std::to_string((timeOut.count() + 999) / 1000) + " с"_cp;
}

// Waits while nothing stops it; false once stopped.
bool pause(std::chrono::milliseconds wait, const std::atomic<bool>& stop) {
  for (auto end = Clock::now() + wait; Clock::now() < end && !stop;)
    std::this_thread::sleep_for(std::min<Clock::duration>(kGlance, end - Clock::now()));
  return !stop;
}

// One ask on a connection of its own, and its answer read until the answerer closes, all within
// the time given.
struct Answer {
  enum class Kind { Body, Wait, Refused, Failed, Late, Silent };
  Kind kind = Kind::Failed;
  std::string body, fault;
  std::chrono::milliseconds hint{0};
};

Answer askOnce(const PieceFetch& f, base::Endpoint at, const SwarmAsk& ask, std::size_t maxBody,
               std::chrono::milliseconds within, const std::atomic<bool>& stop) {
  using K = Answer::Kind;
  auto deadline = Clock::now() + within;
  try {
    auto connection = base::Socket::Connect(at, deadline, &stop, f.from);
    connection.sendAll(SwarmAskBytes(ask), deadline, &stop);
    SwarmAnswerReader reader(static_cast<Asked>(ask.index()), maxBody);
    bool any = false;
    // A piece that came whole is kept, even when the fetch ends before the close.
    auto done = [&] { return reader.state() == SwarmAnswerReader::State::Done; };
    for (;;) {
      if (stop && done()) break;
      if (stop) return {K::Failed, "", "отменено"_cp};
      if (Clock::now() >= deadline) return {K::Late, "", late(f.timeOut)};
      auto rest = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
      if (!connection.readable(std::min<std::chrono::milliseconds>(kGlance, rest))) continue;
      auto got = connection.receive(256 << 10);
      if (!got) continue;
      if (got->empty()) break;
      any = true;
      if (reader.take(*got) == SwarmAnswerReader::State::Failed) break;
    }
    if (!done()) reader.end();
    if (!any) return {K::Silent, "", "передача прервана"_cp};
    switch (reader.state()) {
      case SwarmAnswerReader::State::Done: return {K::Body, reader.body(), ""};
      case SwarmAnswerReader::State::Wait: return {K::Wait, "", "", reader.hint()};
      case SwarmAnswerReader::State::Refused: return {K::Refused, "", reader.fault()};
      default: return {K::Failed, "", reader.fault()};
    }
  } catch (const std::exception& e) {
    return {K::Failed, "", stop ? std::string("отменено"_cp) : e.what()};
  }
}

// The list, from the chosen launcher; none with a fault, or with neither for one that knows no
// pieces.
struct ListAsked {
  std::optional<mods::PieceList> list;
  std::string fault;
};

ListAsked askList(const PieceFetch& f, const std::atomic<bool>& stop,
                  const std::function<void(bool waiting)>& waiting) {
  const auto count = mods::PieceCount(f.facts.size);
  const std::size_t most = kPieceListHead + 32 * count;
  int silent = 0;
  for (auto end = Clock::now() + kListPatience; Clock::now() < end;) {
    auto got = askOnce(f, f.chosen, PieceListAsk{f.makeup, f.facts.file}, most, f.timeOut, stop);
    if (stop) return {std::nullopt, "отменено"_cp};
    switch (got.kind) {
      case Answer::Kind::Body:
        if (auto list = ReadPieceList(got.body, f.facts.size)) return {std::move(list), ""};
        return {std::nullopt, "список частей архива не сходится с составом модов"_cp};
      case Answer::Kind::Silent:
        if (++silent >= kSilentTries) return {};
        if (!pause(kSilentPause, stop)) return {std::nullopt, "отменено"_cp};
        continue;
      case Answer::Kind::Wait:
        waiting(true);
        if (!pause(got.hint, stop)) return {std::nullopt, "отменено"_cp};
        continue;
      default: return {std::nullopt, got.fault};
    }
  }
  return {std::nullopt, late(std::chrono::duration_cast<std::chrono::milliseconds>(kListPatience))};
}

// The partial file of the archive and what of it is kept: the record's pieces that still check,
// or none when the record is missing, damaged or of another content, whose data is dropped.
struct Partial {
  PartialNames names;
  std::unique_ptr<base::RandomAccessFile> data;
  PartialRecord record;
};

Partial openPartial(const PartialNames& names, std::uint64_t xxh3, const mods::PieceList& list,
                    const std::atomic<bool>& stop) {
  Partial p{names,
            std::make_unique<base::RandomAccessFile>(names.data),
            {xxh3, list, PieceMap(list.digests.size())}};
  std::optional<PartialRecord> kept;
  try {
    if (base::fileExists(names.record)) kept = ReadPartialRecord(base::readFile(names.record));
  } catch (const base::Error&) {
  }
  if (kept && kept->xxh3 == xxh3 && kept->list == list)
    p.record.held = CheckedPieces(*kept, *p.data, stop);
  if (stop) return p;  // checked only in part: nothing is dropped
  if (p.record.held.held() == 0) p.data->resize(0);
  if (p.data->size() > list.size) p.data->resize(list.size);
  return p;
}

void saveRecord(Partial& p) {
  p.data->flush();
  base::saveFile(p.names.record, PartialRecordBytes(p.record));
}

// Whether the file holds exactly the archive the make-up names.
bool isTheArchive(const std::string& file, const mods::FileFacts& facts) {
  base::FileReader reader(file);
  if (!reader.stamp() || reader.stamp()->size != facts.size) return false;
  mods::Xxh3 hash;
  std::vector<char> buffer(1 << 20);
  for (;;) {
    auto n = reader.read(buffer);
    if (!n) return false;
    if (*n == 0) break;
    hash.update({buffer.data(), *n});
  }
  return hash.digest() == facts.digest;
}

// The pieces, from every launcher that holds some, each on lanes of its own.
class Swarming {
 public:
  Swarming(const PieceFetch& f, Swarm* swarm, Partial& partial, const ContentId& content,
           const std::atomic<bool>* stop)
      : f_(f),
        swarm_(swarm),
        partial_(partial),
        list_(partial.record.list),
        content_(content),
        stop_(stop),
        random_(std::random_device{}()),
        held_(partial.record.held) {
    for (std::size_t i = 0; i < held_.count(); ++i)
      if (held_.has(i)) kept_ += mods::SpanOf(list_, i).length;
  }

  PieceFetchResult run(const std::function<void(const PieceFetchNews&)>& news);

 private:
  struct Peer {
    base::Endpoint at;
    std::string name;
    bool seed = false;
    PieceMap holds, asked;
    bool mapKnown = false, askingMap = false;
    Clock::time_point mapAt{}, waitUntil{};
    int failures = 0;
    bool dropped = false, wrong = false;
    std::string fault;
    std::uint64_t gave = 0;
    std::vector<std::thread> lanes;
  };

  bool over() const { return halt_ || (stop_ && *stop_); }
  std::chrono::milliseconds pieceTime() const {
    return f_.timeOut * std::max<std::uint32_t>(1, (list_.pieceSize + kMiB - 1) / kMiB);
  }
  void add(base::Endpoint at, std::string name, bool seed);
  void lane(Peer& peer);
  std::optional<std::size_t> choose(const Peer& peer);
  // Whether every piece that the peer offers is held or asked of it now.
  bool usedUp(const Peer& peer) const;
  void askMap(Peer& peer, std::unique_lock<std::mutex>& lock);
  void askPiece(Peer& peer, std::size_t piece, std::unique_lock<std::mutex>& lock);
  void failed(Peer& peer, const Answer& got);
  void drop(Peer& peer, std::string fault);
  void findPeers();
  std::optional<std::string> lost();
  PieceFetchNews newsNow() const;
  void keepRecord(std::unique_lock<std::mutex>& lock, bool now);

  const PieceFetch& f_;
  Swarm* swarm_;
  Partial& partial_;
  const mods::PieceList& list_;
  const ContentId content_;
  const std::atomic<bool>* stop_;
  Random random_;

  mutable std::mutex mutex_;  // guards what follows
  std::condition_variable changed_;
  std::vector<std::unique_ptr<Peer>> peers_;
  PieceMap held_;
  std::uint64_t kept_ = 0, came_ = 0;
  std::string fatal_;
  bool dirty_ = false;
  std::atomic<bool> halt_{false};  // the fetch is over: every ask ends at once
  Clock::time_point recorded_ = Clock::now(), lonely_{};
};

void Swarming::add(base::Endpoint at, std::string name, bool seed) {
  auto peer = std::make_unique<Peer>();
  peer->at = at;
  peer->name = std::move(name);
  peer->seed = seed;
  peer->holds = peer->asked = PieceMap(held_.count());
  Peer& p = *peer;
  peers_.push_back(std::move(peer));
  for (int i = 0; i < kLanes; ++i) p.lanes.emplace_back([this, &p] { lane(p); });
}

// The one whose make-up is compared is asked only for what no other launcher that gives
// pieces now holds, so that it sends each byte about once; the rest come from the others.
std::optional<std::size_t> Swarming::choose(const Peer& peer) {
  std::vector<PeerPieces> view;
  std::size_t self = 0;
  auto now = Clock::now();
  PieceMap elsewhere(held_.count());
  for (const auto& p : peers_)
    if (!p->seed && !p->dropped && p->waitUntil <= now)
      for (std::size_t i = 0; i < held_.count(); ++i)
        if (p->holds.has(i)) elsewhere.set(i);
  for (const auto& p : peers_) {
    if (p.get() == &peer) self = view.size();
    PeerPieces pieces{p->dropped ? PieceMap(held_.count()) : p->holds, p->asked};
    if (p->seed && !p->dropped)
      for (std::size_t i = 0; i < held_.count(); ++i)
        if (elsewhere.has(i)) pieces.holds.set(i, false);
    view.push_back(std::move(pieces));
  }
  return NextPiece(held_, view, self, random_);
}

bool Swarming::usedUp(const Peer& peer) const {
  for (std::size_t i = 0; i < held_.count(); ++i)
    if (peer.holds.has(i) && !held_.has(i) && !peer.asked.has(i)) return false;
  return true;
}

void Swarming::lane(Peer& peer) {
  std::unique_lock lock(mutex_);
  while (!over() && !peer.dropped) {
    auto now = Clock::now();
    if (peer.waitUntil > now) {
      changed_.wait_until(lock, std::min(peer.waitUntil, now + kGlance));
      continue;
    }
    auto piece = peer.mapKnown ? choose(peer) : std::nullopt;
    if (piece) {
      askPiece(peer, *piece, lock);
      continue;
    }
    bool due = !peer.mapKnown || now - peer.mapAt >= kMapAgain || (peer.seed && usedUp(peer));
    if (due && !peer.askingMap) {
      askMap(peer, lock);
      continue;
    }
    changed_.wait_for(lock, kGlance);
  }
  changed_.notify_all();
}

// The asker's map says what it holds and what it asks for now, so that a seed offers others.
void Swarming::askMap(Peer& peer, std::unique_lock<std::mutex>& lock) {
  peer.askingMap = true;
  PieceMap mine = held_;
  for (const auto& p : peers_)
    for (std::size_t i = 0; i < mine.count(); ++i)
      if (p->asked.has(i)) mine.set(i);
  lock.unlock();
  auto got =
      askOnce(f_, peer.at, PieceMapAsk{content_, mine}, kMaxPieceMapBytes, f_.timeOut, halt_);
  lock.lock();
  peer.askingMap = false;
  peer.mapAt = Clock::now();
  if (got.kind == Answer::Kind::Body) {
    if (auto map = ReadPieceMap(got.body, held_.count())) {
      peer.holds = std::move(*map);
      peer.mapKnown = true;
      peer.failures = 0;
    } else {
      drop(peer, "ответ повреждён"_cp);
    }
  } else {
    failed(peer, got);
  }
  changed_.notify_all();
}

void Swarming::askPiece(Peer& peer, std::size_t piece, std::unique_lock<std::mutex>& lock) {
  peer.asked.set(piece);
  auto span = mods::SpanOf(list_, piece);
  lock.unlock();
  auto got = askOnce(f_, peer.at, PieceAsk{content_, static_cast<std::uint16_t>(piece)},
                     span.length, pieceTime(), halt_);
  bool good = got.kind == Answer::Kind::Body && mods::IsPiece(list_, piece, got.body);
  std::string writeFault;
  if (good) {
    try {
      partial_.data->write(span.offset, got.body);
    } catch (const std::exception& e) {
      writeFault = "не удалось записать архив: "_cp + e.what();
    }
  }
  lock.lock();
  peer.asked.set(piece, false);
  if (!writeFault.empty()) {
    if (fatal_.empty()) fatal_ = writeFault;
    halt_ = true;
  } else if (good) {
    if (!held_.has(piece)) {
      held_.set(piece);
      partial_.record.held.set(piece);
      came_ += span.length;
      peer.gave += span.length;
      dirty_ = true;
      if (swarm_) swarm_->got(content_, piece);
    }
    peer.holds.set(piece);
    peer.failures = 0;
  } else if (got.kind == Answer::Kind::Body) {
    peer.wrong = true;
    drop(peer, "другой игрок прислал неверную часть архива"_cp);
  } else {
    failed(peer, got);
  }
  changed_.notify_all();
}

// A wait is kept; a refusal or a time-out means the launcher does not give what it claimed,
// and it is asked no more; a connection that fails again and again drops it too.
void Swarming::failed(Peer& peer, const Answer& got) {
  switch (got.kind) {
    case Answer::Kind::Wait: peer.waitUntil = Clock::now() + std::min(got.hint, kMaxWait); return;
    case Answer::Kind::Refused:
    case Answer::Kind::Late: return drop(peer, got.fault);
    default:
      // A cut is worded by what came, once nobody is left to give the rest.
      if (over()) return;
      if (++peer.failures >= kMostFailures) drop(peer, "");
  }
}

void Swarming::drop(Peer& peer, std::string fault) {
  peer.dropped = true;
  peer.fault = std::move(fault);
}

// New launchers that hold some, while there is room for them.
void Swarming::findPeers() {
  if (!swarm_) return;
  auto heard = swarm_->holders(content_, Clock::now());
  std::sort(heard.begin(), heard.end(),
            [](const SwarmPeer& a, const SwarmPeer& b) { return a.held > b.held; });
  for (auto& h : heard) {
    auto live =
        std::count_if(peers_.begin(), peers_.end(), [](const auto& p) { return !p->dropped; });
    if (static_cast<std::size_t>(live) >= kMostSources) break;
    bool known =
        std::any_of(peers_.begin(), peers_.end(), [&](const auto& p) { return p->at == h.at; });
    if (!known && !(h.at == f_.chosen)) add(h.at, h.name.empty() ? Dotted(h.at.ip) : h.name, false);
  }
}

// Why the rest cannot come: no launcher left that could give it, for a time-out; as the one
// whose make-up is compared was dropped.
std::optional<std::string> Swarming::lost() {
  bool someone = false;
  for (const auto& p : peers_) {
    if (p->dropped) continue;
    someone |= p->seed || !p->mapKnown;
    for (std::size_t i = 0; i < held_.count() && !someone; ++i)
      someone = !held_.has(i) && p->holds.has(i);
    if (someone) break;
  }
  auto now = Clock::now();
  if (someone) return lonely_ = {}, std::nullopt;
  if (lonely_ == Clock::time_point{}) lonely_ = now;
  if (now - lonely_ < f_.timeOut) return std::nullopt;
  const std::string& why = peers_.front()->fault;
  if (!why.empty()) return why;
  return "передача прервана: получено "_cp + std::to_string(newsNow().done) + " из "_cp +
         std::to_string(list_.size) + " байт"_cp;
}

PieceFetchNews Swarming::newsNow() const {
  PieceFetchNews n;
  n.total = list_.size;
  for (std::size_t i = 0; i < held_.count(); ++i)
    if (held_.has(i)) n.done += mods::SpanOf(list_, i).length;
  n.came = came_;
  bool anyone = false, allWait = true;
  auto now = Clock::now();
  for (const auto& p : peers_) {
    n.sources += p->gave > 0;
    if (p->wrong) n.dropped.push_back(p->name);
    if (p->dropped) continue;
    anyone = true;
    allWait &= p->waitUntil > now;
  }
  n.waiting = anyone && allWait;
  return n;
}

// Flushed before the record names them, so that a record never holds a piece the disk lacks
// for long; the resume checks each again anyway.
void Swarming::keepRecord(std::unique_lock<std::mutex>& lock, bool now) {
  if (!dirty_ || (!now && Clock::now() - recorded_ < kRecordAgain)) return;
  dirty_ = false;
  recorded_ = Clock::now();
  std::string bytes = PartialRecordBytes(partial_.record);
  lock.unlock();
  try {
    partial_.data->flush();
    base::saveFile(partial_.names.record, bytes);
  } catch (const std::exception& e) {
    lock.lock();
    if (fatal_.empty()) fatal_ = "не удалось записать архив: "_cp + e.what();
    halt_ = true;
    return;
  }
  lock.lock();
}

PieceFetchResult Swarming::run(const std::function<void(const PieceFetchNews&)>& news) {
  std::unique_lock lock(mutex_);
  add(f_.chosen, Dotted(f_.chosen.ip), true);
  std::optional<std::string> fault;
  while (!fault) {
    if (held_.whole()) break;
    if (!fatal_.empty())
      fault = fatal_;
    else if (stop_ && *stop_)
      fault = "отменено"_cp;
    else
      fault = lost();
    if (fault) break;
    findPeers();
    keepRecord(lock, false);
    auto said = newsNow();
    lock.unlock();
    if (news) news(said);
    lock.lock();
    if (!(stop_ && *stop_)) changed_.wait_for(lock, 200ms);
  }
  halt_ = true;
  changed_.notify_all();
  lock.unlock();
  for (auto& p : peers_)
    for (auto& t : p->lanes) t.join();
  lock.lock();
  if (!fault && !fatal_.empty()) fault = fatal_;
  dirty_ = true;
  keepRecord(lock, true);
  if (!fault && !fatal_.empty()) fault = fatal_;
  auto said = newsNow();
  PieceFetchResult result{fault.value_or(""), false, kept_, came_, said.sources, said.dropped};
  if (news) news(said);
  return result;
}

}  // namespace

namespace {

PieceFetchResult failure(std::string fault) {
  PieceFetchResult result;
  result.fault = std::move(fault);
  return result;
}

void removePartial(const PartialNames& names) {
  base::fileOps().remove(names.data);
  base::fileOps().remove(names.record);
}

PieceFetchResult fetchWhole(const PieceFetch& f, bool old, const std::atomic<bool>* stop,
                            const std::function<void(const PieceFetchNews&)>& news) {
  auto progress = [&](std::uint64_t done) {
    if (news) news({done, f.facts.size, done, 1, false, {}});
  };
  PieceFetchResult result;
  result.old = old;
  result.fault = FetchInto(f.chosen, f.makeup, f.facts, f.timeOut, stop, progress);
  if (result.fault.empty()) result.came = f.facts.size, result.sources = 1;
  return result;
}

// The whole file checked, then moved into place; the record goes after it.
std::string putInPlace(const PartialNames& names, const mods::FileFacts& facts) {
  if (!isTheArchive(names.data, facts)) {
    removePartial(names);
    return "содержимое не совпадает с составом модов"_cp;
  }
  try {
    std::lock_guard turn(base::fileTurn());
    base::replaceFile(names.data, facts.file);
  } catch (const std::exception& e) {
    return "не удалось записать архив: "_cp + e.what();
  }
  base::fileOps().remove(names.record);
  return "";
}

}  // namespace

PieceFetchResult FetchInPieces(const PieceFetch& f, Swarm* swarm, const std::atomic<bool>* stop,
                               const std::function<void(const PieceFetchNews&)>& news) {
  if (mods::ArchiveNameFault(f.facts.file) != mods::NameFault::None)
    return failure("имя архива не годится для файла: "_cp + f.facts.file);
  auto names = PartialNamesOf(f.facts.file);
  if (!names || f.facts.size == 0 || f.facts.size > mods::kMaxPiecedSize || f.old)
    return fetchWhole(f, f.old, stop, news);
  std::atomic<bool> never{false};
  const std::atomic<bool>& stopped = stop ? *stop : never;
  auto listed = askList(f, stopped, [&](bool waiting) {
    if (news) news({0, f.facts.size, 0, 0, waiting, {}});
  });
  if (!listed.list && listed.fault.empty()) return fetchWhole(f, true, stop, news);
  if (!listed.list) return failure(listed.fault);

  Partial partial;
  try {
    partial = openPartial(*names, f.facts.digest, *listed.list, stopped);
    if (stopped) return failure("отменено"_cp);
    saveRecord(partial);
  } catch (const std::exception& e) {
    return failure("не удалось записать архив: "_cp + e.what());
  }
  auto content = ContentOf(*listed.list, f.facts.digest);
  if (swarm) swarm->fetching(content, *listed.list, names->data, partial.record.held);
  auto result = Swarming(f, swarm, partial, content, stop).run(news);
  bool kept = partial.record.held.held() > 0;
  partial.data.reset();
  if (result.fault.empty()) result.fault = putInPlace(*names, f.facts);
  if (!result.fault.empty()) {
    if (swarm) swarm->ended(content);
    if (!kept) removePartial(*names);
    return result;
  }
  if (swarm) swarm->fetched(content, f.facts.file);
  return result;
}

}  // namespace lan
