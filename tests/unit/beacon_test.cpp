// The network side of the players' window, over loopback only: 127.0.0.1 and 127.0.0.2 stand
// for two computers, each asking the other directly, so nothing is ever broadcast.
#include "lan/beacon.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>
#include <vector>

#include "base/cp1251.h"
#include "loopback.h"

namespace {

using namespace std::chrono_literals;
using base::Endpoint;
using base::Socket;

// The latest rows a beacon gave, kept between takes.
struct Rows {
  lan::Beacon& beacon;
  std::vector<lan::Peer> rows;
  const lan::Peer* find(std::uint64_t instance) {
    if (auto fresh = beacon.take()) rows = *fresh;
    for (const auto& r : rows)
      if (r.last.instance == instance) return &r;
    return nullptr;
  }
};

lan::Announcement named(const std::string& computer) {
  lan::Announcement a;
  a.computer = computer;
  a.player = "Вася"_cp;
  a.mode = lan::Mode::Server;
  a.net = lan::Net::Lan;
  return a;
}

lan::BeaconSetup on(std::uint32_t ip, std::uint16_t port) { return {ip, port, 50ms}; }

TEST(Beacon, TwoLaunchersAskingEachOtherSeeEachOtherAndTheGoodbye) {
  auto port = freePort();
  lan::Beacon one(on(kOne, port));
  one.announce(named("PC1"));
  Rows onesRows{one, {}};
  std::uint64_t twoId = 0;
  {
    lan::Beacon two(on(kTwo, port));
    two.announce(named("PC2"));
    twoId = two.instance();
    one.add(kTwo);  // only one side asks; the other answers and hears it by its asking
    Rows twosRows{two, {}};
    ASSERT_TRUE(waitFor([&] { return onesRows.find(twoId); }));
    ASSERT_TRUE(waitFor([&] { return twosRows.find(one.instance()); }));
    const auto* row = onesRows.find(twoId);
    EXPECT_EQ(row->last.computer, "PC2");
    EXPECT_EQ(row->last.player, "Вася"_cp);
    EXPECT_EQ(row->last.port, port);
    EXPECT_EQ(lan::PeerAddresses(*row), std::vector<std::uint32_t>{kTwo});
    EXPECT_EQ(lan::PeerAddresses(*twosRows.find(one.instance())), std::vector<std::uint32_t>{kOne});
    EXPECT_FALSE(onesRows.find(one.instance())) << "its own announcements";

    auto joining = named("PC2");
    joining.mode = lan::Mode::Join;
    two.announce(joining);
    EXPECT_TRUE(waitFor([&] { return onesRows.find(twoId)->last.mode == lan::Mode::Join; }));
  }
  // Well before the 10 s of quiet.
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(waitFor([&] { return !onesRows.find(twoId); }));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(Beacon, AnAddressAddedAndAChangeGoOutAtOnceNotAtTheNextPeriod) {
  auto port = freePort();
  lan::BeaconSetup slow{kOne, port, std::chrono::minutes(1)};
  lan::Beacon one(slow);
  slow.bindIp = kTwo;
  lan::Beacon two(slow);
  one.announce(named("PC1"));
  two.announce(named("PC2"));
  one.add(kTwo);
  two.add(kOne);
  Rows onesRows{one, {}};
  ASSERT_TRUE(waitFor([&] { return onesRows.find(two.instance()); }));
  two.announce(named("PC2 renamed"));
  EXPECT_TRUE(
      waitFor([&] { return onesRows.find(two.instance())->last.computer == "PC2 renamed"; }));
}

TEST(Beacon, AnswersTheMakeupOnlyForItsOwnInstance) {
  auto port = freePort();
  lan::Beacon one(on(kOne, port));
  std::string text = "Zandrel mods v1 0HGJ-95J2\r\nZandrel mods end\r\n";
  one.setMakeup(text);
  auto got = lan::FetchMakeup({kOne, port}, one.instance());
  EXPECT_EQ(got.fault, "");
  EXPECT_EQ(got.text, text);

  std::string large(lan::kMaxMakeup, 'm');
  one.setMakeup(large);
  got = lan::FetchMakeup({kOne, port}, one.instance());
  EXPECT_EQ(got.fault, "");
  EXPECT_EQ(got.text.size(), large.size());

  got = lan::FetchMakeup({kOne, port}, one.instance() + 1);
  EXPECT_EQ(got.fault, "ответ обрезан"_cp);
  EXPECT_EQ(got.text, "");
}

TEST(Beacon, APortInUseIsOneLineAndTheAnswersMoveToTheNextPort) {
  auto port = freePort();
  auto heldUdp = Socket::Udp({kOne, port}, false);
  auto heldTcp = Socket::Listen({kOne, port});
  lan::Beacon one(on(kOne, port));
  auto lines = one.takeLines();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].rfind("Порт "_cp + std::to_string(port) + " занят: "_cp, 0), 0u) << lines[0];
  EXPECT_GT(lines[0].size(), ("Порт 1 занят: "_cp).view.size() + 5) << "with the system's reason";
  EXPECT_TRUE(one.takeLines().empty());
  one.setMakeup("text");
  bool answered = false;
  for (int more = 1; more <= lan::kMorePorts && !answered; ++more)
    answered =
        lan::FetchMakeup({kOne, static_cast<std::uint16_t>(port + more)}, one.instance()).text ==
        "text";
  EXPECT_TRUE(answered);
}

TEST(Beacon, HostileDatagramsAreIgnoredAndAFloodKeepsTheRowsBounded) {
  auto port = freePort();
  lan::Beacon one(on(kOne, port));
  Rows rows{one, {}};
  auto sender = Socket::Udp({kTwo, 0}, false);
  lan::Announcement good = named("GOOD");
  good.instance = 42;
  std::string valid = lan::Datagram(good);
  for (const std::string& bad : {std::string(), std::string(2000, 'x'), valid.substr(0, 20),
                                 valid + "x", "ZLAN\x02" + valid.substr(5)})
    sender.sendTo({kOne, port}, bad);
  sender.sendTo({kOne, port}, valid);
  ASSERT_TRUE(waitFor([&] { return rows.find(42); }));
  EXPECT_EQ(rows.rows.size(), 1u);

  for (std::uint64_t id = 1000; id < 21000; ++id) {
    good.instance = id;
    sender.sendTo({kOne, port}, lan::Datagram(good));
  }
  // What the flood crowded out of the buffers comes again, as announcements do.
  good.instance = 7;
  EXPECT_TRUE(waitFor([&] {
    return sender.sendTo({kOne, port}, lan::Datagram(good)), rows.find(7);
  }));
  EXPECT_LE(rows.rows.size(), lan::kMaxPeers);
}

TEST(Beacon, ItsNewsIsToldOnceUntilTakenHoweverManyDatagramsCome) {
  auto port = freePort();
  std::atomic<int> told{0};
  lan::Beacon one(on(kOne, port), [&] { ++told; });
  ASSERT_TRUE(floodThenAsk({kOne, port}, 20000));
  EXPECT_EQ(told, 1);
  EXPECT_TRUE(one.take());
  ASSERT_TRUE(floodThenAsk({kOne, port}, 1));
  EXPECT_TRUE(waitFor([&] { return told >= 2; })) << "news after a take is told again";
}

// A make-up server that reads the request and then misbehaves in one way, on a thread of the
// test's own.
class BadServer {
 public:
  explicit BadServer(std::function<void(Socket&)> answer)
      : listener_(Socket::Listen({kOne, 0})), thread_([this, answer] {
          if (!listener_.readable(kBound)) return;
          auto c = listener_.accept();
          if (!c) return;
          std::string request;
          while (request.size() < lan::kAskSize && c->first.readable(kBound)) {
            auto got = c->first.receive(lan::kAskSize - request.size());
            if (got && got->empty()) break;
            if (got) request += *got;
          }
          answer(c->first);
        }) {}
  ~BadServer() { thread_.join(); }
  Endpoint at() const { return listener_.local(); }

 private:
  Socket listener_;
  std::thread thread_;
};

TEST(FetchMakeup, ASlowLargeCutOrDamagedAnswerGivesItsReason) {
  auto deadline = [] { return std::chrono::steady_clock::now() + kBound; };
  std::string whole = lan::MakeupAnswer("Zandrel mods v1 0HGJ-95J2\r\n");
  struct Case {
    const char* what;
    std::function<void(Socket&)> answer;
    std::string fault;
  } cases[] = {
      {"a byte a second",
       [&](Socket& c) {
         c.sendAll(whole.substr(0, 1), deadline());
         c.readable(2s);  // until the asker gives up and closes
       },
       "нет ответа за 1 с"_cp},
      {"too large",
       [&](Socket& c) { c.sendAll(whole.substr(0, 6) + "\xFF\xFF\xFF\x7F", deadline()); },
       "ответ больше 4 МиБ (2147483647 байт)"_cp},
      {"cut", [&](Socket& c) { c.sendAll(whole.substr(0, 20), deadline()); }, "ответ обрезан"_cp},
      {"damaged", [&](Socket& c) { c.sendAll("HTTP/1.0 200 OK\r\n\r\n", deadline()); },
       "ответ повреждён"_cp},
  };
  for (const auto& c : cases) {
    BadServer server(c.answer);
    auto start = std::chrono::steady_clock::now();
    auto got = lan::FetchMakeup(server.at(), 1, 1s);
    EXPECT_EQ(got.fault, c.fault) << c.what;
    EXPECT_EQ(got.text, "") << c.what;
    EXPECT_LT(std::chrono::steady_clock::now() - start, kBound) << c.what;
  }

  auto closed = Socket::Listen({kOne, 0}).local();  // nobody listens there any more
  EXPECT_NE(lan::FetchMakeup(closed, 1, 1s).fault, "");
  std::atomic<bool> stop = true;
  BadServer silent([](Socket& c) { c.readable(2s); });
  EXPECT_EQ(lan::FetchMakeup(silent.at(), 1, 5s, &stop).fault, "окно закрыто"_cp);
}

// A listener that accepts nothing drops new connections' packets once its queue is full, as a
// firewall that drops them does: the connect then waits, and only a stop flag ends it early.
TEST(Socket, AConnectThatGetsNoAnswerEndsOnceItsStopFlagIsSet) {
  auto listener = Socket::Listen({kOne, 0});
  std::vector<Socket> queued;
  std::atomic<bool> stop = false;
  std::optional<std::string> fault;
  for (int i = 0; i < 64 && !fault; ++i) {
    try {
      queued.push_back(
          Socket::Connect(listener.local(), std::chrono::steady_clock::now() + 300ms, &stop));
    } catch (const base::Error& e) {
      fault = e.what();
    }
  }
  ASSERT_TRUE(fault) << "the queue never filled";
  std::thread setter([&] {
    std::this_thread::sleep_for(50ms);
    stop = true;
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_THROW(Socket::Connect(listener.local(), start + 30s, &stop), base::Error);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kBound) << "not the thirty seconds";
  setter.join();
}

TEST(Socket, ADatagramTooLongIsDroppedWhole) {
  auto receiver = Socket::Udp({kOne, 0}, false);
  auto sender = Socket::Udp({kOne, 0}, false);
  EXPECT_FALSE(sender.sendTo(receiver.local(), std::string(1201, 'x')));
  EXPECT_FALSE(sender.sendTo(receiver.local(), "short"));
  ASSERT_TRUE(receiver.readable(kBound));
  auto got = receiver.receiveFrom(1200);
  ASSERT_TRUE(got);
  EXPECT_EQ(got->first, "short");
  EXPECT_EQ(got->second, sender.local());
  EXPECT_FALSE(receiver.receiveFrom(1200)) << "nothing more, and no wait";
}

TEST(Socket, AStreamEndsWithAnEmptyReadAndASendIsBoundedByItsDeadline) {
  auto listener = Socket::Listen({kOne, 0});
  auto client = Socket::Connect(listener.local(), std::chrono::steady_clock::now() + kBound);
  ASSERT_TRUE(listener.readable(kBound));
  auto server = listener.accept();
  ASSERT_TRUE(server);
  EXPECT_EQ(server->second.ip, kOne);
  EXPECT_FALSE(server->first.receive(10)) << "nothing yet";
  client.sendAll("ask", std::chrono::steady_clock::now() + kBound);
  ASSERT_TRUE(server->first.readable(kBound));
  EXPECT_EQ(server->first.receive(10), "ask");

  // The other side reads nothing: the buffers fill, and the send gives up at its deadline.
  std::string lots(64 << 20, 'x');
  EXPECT_THROW(client.sendAll(lots, std::chrono::steady_clock::now() + 200ms), base::Error);

  client = Socket();
  std::optional<std::string> rest;
  ASSERT_TRUE(waitFor([&] {
    while ((rest = server->first.receive(1 << 20)) && !rest->empty()) {
    }
    return rest && rest->empty();
  }));
}

}  // namespace
