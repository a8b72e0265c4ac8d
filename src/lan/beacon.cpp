#include "lan/beacon.h"

#include <algorithm>
#include <random>

#include "base/cp1251.h"
#include "lan/addresses.h"
#include "lan/wire.h"

namespace lan {

namespace {

using namespace std::chrono_literals;

constexpr std::uint32_t kEverywhere = 0xFFFFFFFF;
// The longest a thread waits before it looks at its stop flag again.
constexpr auto kGlance = 250ms;
// A flood is read in batches, so that the rows are published and the stop flag seen between.
constexpr int kBatch = 1000;

std::uint64_t randomInstance() {
  std::random_device random;
  std::uint64_t id = 0;
  while (id == 0) id = std::uint64_t{random()} << 32 ^ random();
  return id;
}

std::string portLine(std::uint16_t port, const std::exception& e) {
  return "Порт "_cp + std::to_string(port) + " занят: "_cp + e.what();
}

}  // namespace

// The sockets are opened before the threads start, so that the first announcement already
// names the port that answers.
Beacon::Beacon(BeaconSetup setup, std::function<void()> news, std::shared_ptr<Swarm> swarm)
    : news_(std::move(news)),
      swarm_(swarm ? std::move(swarm) : std::make_shared<Swarm>()),
      setup_(setup),
      instance_(randomInstance()),
      tcpPort_(setup.port),
      table_(instance_) {
  try {
    udp_ = base::Socket::Udp({setup_.bindIp, setup_.port}, true);
  } catch (const std::exception& e) {
    lines_.push_back(portLine(setup_.port, e));
  }
  std::string fault;
  for (int more = 0; more <= kMorePorts && !listener_; ++more) {
    auto port = static_cast<std::uint16_t>(setup_.port + more);
    try {
      listener_ = base::Socket::Listen({setup_.bindIp, port});
      tcpPort_ = port;
    } catch (const std::exception& e) {
      if (more == 0) fault = portLine(port, e);
    }
  }
  if (!listener_) lines_.push_back(fault);
  if (udp_) hearing_ = std::thread([this] { hearing(); });
  if (listener_) answering_ = std::thread([this] { answering(); });
  publish(false);
}

Beacon::~Beacon() {
  stop_ = true;
  if (hearing_.joinable()) hearing_.join();
  if (answering_.joinable()) answering_.join();
}

// A change goes out at the next glance rather than the next period: the first announcement
// went before the window gave its own, and a player's choice should show at once.
void Beacon::announce(Announcement own) {
  std::lock_guard lock(mutex_);
  if (own == own_) return;
  own_ = std::move(own);
  sendNow_ = true;
}

void Beacon::setMakeup(std::string text) {
  std::lock_guard lock(mutex_);
  makeup_ = std::move(text);
}

void Beacon::share(std::optional<Shared> shared) {
  swarm_->share(shared ? std::optional(WholeArchivesOf(*shared)) : std::nullopt);
  sharer_.share(std::move(shared));
}

void Beacon::setAdapters(std::vector<base::HostAddress> adapters) {
  std::lock_guard lock(mutex_);
  if (adapters == adapters_) return;
  adapters_ = std::move(adapters);
  adaptersChanged_ = true;
  sendNow_ = true;
}

void Beacon::add(std::uint32_t ip) {
  std::lock_guard lock(mutex_);
  if (std::find(added_.begin(), added_.end(), ip) != added_.end()) return;
  added_.push_back(ip);
  sendNow_ = true;
}

std::optional<std::vector<Peer>> Beacon::take() {
  std::lock_guard lock(mutex_);
  newsTold_ = false;
  return std::exchange(fresh_, std::nullopt);
}

std::vector<std::string> Beacon::takeLines() {
  std::lock_guard lock(mutex_);
  newsTold_ = false;
  return std::exchange(lines_, {});
}

bool Beacon::heard(std::uint32_t ip) {
  std::lock_guard lock(mutex_);
  return Heard(ip, adapters_, added_);
}

void Beacon::hearing() {
  auto next = Clock::now();
  while (!stop_) {
    auto now = Clock::now();
    // The flags first, so that a change that falls on a period is not sent again at the next
    // pass. A fetch begun or ended is told at once, so that the others ask it soon.
    bool fetches = swarm_->takeChanged();
    if (sendNow_.exchange(false) || fetches || now >= next) {
      sendAround(Kind::Announce);
      next = now + setup_.period;
    }
    auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now);
    if (udp_.readable(std::clamp<std::chrono::milliseconds>(wait, 0ms, kGlance)))
      receiveAll(Clock::now());
    publish(table_.expire(Clock::now()));
  }
  sendAround(Kind::Goodbye);
}

// From a socket on each adapter to its subnet's broadcast address and to 255.255.255.255,
// which Windows sends on one adapter only when the socket is not bound to one; then to each
// address added by hand, asking it to answer.
void Beacon::sendAround(Kind kind) {
  Announcement own;
  std::vector<std::uint32_t> added;
  {
    std::lock_guard lock(mutex_);
    own = own_;
    added = added_;
    if (adaptersChanged_) {
      adaptersChanged_ = false;
      sendingOn_.clear(), senders_.clear();
      for (const auto& a : adapters_) {
        try {
          senders_.push_back(base::Socket::Udp({a.ip, 0}, false));
          sendingOn_.push_back(a);
        } catch (const std::exception&) {
          // An adapter that went away as it was read: the next reading tells.
        }
      }
    }
  }
  own.kind = kind;
  own.instance = instance_;
  own.port = tcpPort_;
  std::string datagram = Datagram(own);
  auto holdings = kind == Kind::Announce ? swarm_->holdings() : std::vector<Holding>();
  std::string fetching =
      holdings.empty() ? "" : FetchingDatagram({instance_, tcpPort_, std::move(holdings)});
  for (std::size_t i = 0; i < senders_.size(); ++i) {
    for (const auto& d : {datagram, fetching}) {
      if (d.empty()) continue;
      if (auto subnet = SubnetBroadcast(sendingOn_[i]))
        senders_[i].sendTo({*subnet, setup_.port}, d);
      senders_[i].sendTo({kEverywhere, setup_.port}, d);
    }
  }
  if (kind == Kind::Announce) own.kind = Kind::Ask;
  datagram = Datagram(own);
  for (auto ip : added) {
    udp_.sendTo({ip, setup_.port}, datagram);
    if (!fetching.empty()) udp_.sendTo({ip, setup_.port}, fetching);
  }
  // Those who asked directly may hear no broadcast: they hear the goodbye and the fetches
  // directly too.
  for (const auto& [ip, when] : answered_) {
    if (std::find(added.begin(), added.end(), ip) != added.end()) continue;
    if (kind == Kind::Goodbye) udp_.sendTo({ip, setup_.port}, datagram);
    if (!fetching.empty()) udp_.sendTo({ip, setup_.port}, fetching);
  }
}

void Beacon::receiveAll(Clock::time_point now) {
  bool changed = false;
  for (int i = 0; i < kBatch && !stop_; ++i) {
    auto got = udp_.receiveFrom(kMaxDatagram);
    if (!got) break;
    auto& [bytes, from] = *got;
    if (!heard(from.ip)) continue;
    if (auto f = ReadFetching(bytes)) {
      hearFetching(*f, from.ip, now);
      continue;
    }
    auto a = ReadDatagram(bytes, setup_.port);
    if (!a) continue;
    changed |= table_.hear(*a, from.ip, now);
    if (a->kind != Kind::Ask || a->instance == instance_ || !mayAnswer(from.ip, now)) continue;
    Announcement own;
    {
      std::lock_guard lock(mutex_);
      own = own_;
    }
    own.kind = Kind::Announce, own.instance = instance_, own.port = tcpPort_;
    udp_.sendTo(from, Datagram(own));
  }
  publish(changed);
}

// Only a launcher of the rows is asked for pieces, at the port its row names, so that a forged
// datagram cannot send asks to any port of a host.
void Beacon::hearFetching(const Fetching& fetching, std::uint32_t source, Clock::time_point now) {
  const Peer* row = table_.find(fetching.instance);
  if (!row || row->last.port != fetching.port ||
      std::none_of(row->sources.begin(), row->sources.end(),
                   [&](const Source& s) { return s.ip == source; }))
    return;
  swarm_->heard(fetching, source, row->last.computer, now);
}

// One answer a second to each source, however often it asks. A held source gives way to a new
// one only once its second is over, so that asks from many sources in turn never lift the
// limit; in all, kMaxPeers answers a second at most.
bool Beacon::mayAnswer(std::uint32_t source, Clock::time_point now) {
  auto held = std::find_if(answered_.begin(), answered_.end(),
                           [&](const auto& x) { return x.first == source; });
  if (held == answered_.end()) {
    if (answered_.size() < kMaxPeers) return answered_.push_back({source, now}), true;
    held = std::min_element(answered_.begin(), answered_.end(),
                            [](const auto& x, const auto& y) { return x.second < y.second; });
  }
  if (now - held->second < 1s) return false;
  *held = {source, now};
  return true;
}

// The news is told outside the lock, so that the window's thread may take meanwhile.
void Beacon::publish(bool changed) {
  bool tell = false;
  {
    std::lock_guard lock(mutex_);
    if (changed) fresh_ = table_.rows();
    tell = news_ && !newsTold_ && (fresh_ || !lines_.empty());
    if (tell) newsTold_ = true;
  }
  if (tell) news_();
}

// A connection that the limits leave no room for is closed at once.
void Beacon::answering() {
  while (!stop_) {
    if (!listener_.readable(kGlance)) continue;
    while (auto connection = listener_.accept()) {
      auto source = connection->second.ip;
      if (!heard(source)) continue;
      requests_.run(source, std::make_shared<base::Socket>(std::move(connection->first)),
                    [this, source](const auto& c, const auto& stop) { serve(c, source, stop); });
    }
  }
}

// Reads one request within its time and answers it: the make-up, if it asks for this
// instance, or an archive, on a thread of the sharer's.
void Beacon::serve(const std::shared_ptr<base::Socket>& connection, std::uint32_t source,
                   const std::atomic<bool>& stop) {
  auto deadline = Clock::now() + kRequestTime;
  std::string request;
  auto readTo = [&](std::size_t size) {
    while (request.size() < size && !stop && Clock::now() < deadline) {
      if (!connection->readable(kGlance)) continue;
      auto got = connection->receive(size - request.size());
      if (!got || got->empty()) return false;
      request += *got;
    }
    return request.size() == size;
  };
  if (!readTo(wire::kHeadSize)) return;
  if (IsFileAsk(request)) {
    auto length = readTo(kFileAskHead) ? FileAskLength(request) : std::nullopt;
    auto ask = length && readTo(*length) ? ReadFileAsk(request) : std::nullopt;
    if (ask) sharer_.serve(connection, source, *ask, &stop);
    return;
  }
  // An ask of a fetch in pieces tells its length as its bytes come.
  for (auto length = SwarmAskLength(request); length; length = SwarmAskLength(request)) {
    if (*length == request.size()) {
      if (auto ask = ReadSwarmAsk(request)) answer(connection, source, *ask, stop);
      return;
    }
    if (*length < request.size() || !readTo(*length)) return;
  }
  if (!readTo(kAskSize) || ReadMakeupAsk(request) != instance_) return;
  std::string text;
  {
    std::lock_guard lock(mutex_);
    text = makeup_;
  }
  if (text.size() <= kMaxMakeup)
    connection->sendAll(MakeupAnswer(text), Clock::now() + kTimeOut, &stop);
}

// A list or a map is answered at once; a piece goes on a thread of the uploads', or, past their
// limits, the asker is told to wait.
void Beacon::answer(const std::shared_ptr<base::Socket>& connection, std::uint32_t source,
                    const SwarmAsk& ask, const std::atomic<bool>& stop) {
  auto send = [&](const std::string& bytes) {
    connection->sendAll(bytes, Clock::now() + kTimeOut, &stop);
  };
  if (auto* list = std::get_if<PieceListAsk>(&ask)) return send(sharer_.listAnswer(*list));
  if (auto* map = std::get_if<PieceMapAsk>(&ask)) return send(swarm_->mapAnswer(*map, source));
  auto piece = std::get<PieceAsk>(ask);
  auto upload = [swarm = swarm_, piece](const auto& c, const auto& stopped) {
    SendPiece(*c, piece, *swarm, stopped);
  };
  if (!uploads_.run(source, connection, upload)) send(SwarmWaitBytes(Asked::Piece, kUploadWait));
}

Fetched FetchMakeup(base::Endpoint at, std::uint64_t instance, std::chrono::milliseconds timeOut,
                    const std::atomic<bool>* stop) {
  auto stopped = [&] { return stop && *stop; };
  auto late = "нет ответа за "_cp + std::to_string((timeOut.count() + 999) / 1000) + " с"_cp;
  try {
    auto deadline = Clock::now() + timeOut;
    auto connection = base::Socket::Connect(at, deadline, stop);
    connection.sendAll(MakeupAsk(instance), deadline, stop);
    deadline = Clock::now() + timeOut;
    AnswerReader reader;
    while (reader.state() != AnswerReader::State::Failed) {
      if (stopped()) return {"", "окно закрыто"_cp};
      if (Clock::now() >= deadline) return {"", late};
      if (!connection.readable(std::min<std::chrono::milliseconds>(kGlance, timeOut))) continue;
      auto got = connection.receive(64 * 1024);
      if (!got) continue;
      if (got->empty()) break;
      reader.take(*got);
    }
    if (reader.end() == AnswerReader::State::Done) return {reader.text(), ""};
    return {"", reader.fault()};
  } catch (const std::exception& e) {
    return {"", stopped() ? std::string("окно закрыто"_cp) : e.what()};
  }
}

}  // namespace lan
