// The network side of the players' window, over loopback only: 127.0.0.1 and 127.0.0.2 stand
// for two computers, each asking the other directly, so nothing is ever broadcast.
#include "lan/beacon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

#include "base/cp1251.h"
#include "loopback.h"
#include "succeeded.h"

namespace {

using namespace std::chrono_literals;
using base::Endpoint;
using base::Socket;

// The latest rows a beacon gave, kept between takes.
struct Rows {
  // A reference, so the beacon has to outlive its Rows; the tests declare the beacon first in the
  // same scope.
  lan::Beacon& beacon;
  std::vector<lan::Peer> rows;
  // Polled from waitFor: a take without news leaves the last rows in place, so a row does not seem
  // to vanish between two pieces of news. The pointer goes into rows and holds only until the next
  // find, which may replace them.
  const lan::Peer* find(std::uint64_t instance) {
    if (auto fresh = beacon.take()) rows = *fresh;
    for (const auto& r : rows)
      if (r.last.instance == instance) return &r;
    // Null means that the latest rows lack the instance, which is how the tests see that a
    // launcher has gone.
    return nullptr;
  }
};

// Instance and port stay at their defaults. A beacon puts its own in before it sends: the first
// test reads the beacon's instance and port from a row announced through this.
lan::Announcement named(const std::string& computer) {
  lan::Announcement a;
  a.computer = computer;
  a.player = "Вася"_cp;
  a.mode = lan::Mode::Server;
  a.net = lan::Net::Lan;
  return a;
}

// The same of an instance whose make-up answers on that port.
lan::Announcement named(const std::string& computer, std::uint64_t instance, std::uint16_t port) {
  // For datagrams that a test sends from a bare socket, where no beacon fills in the instance and
  // the port.
  lan::Announcement a = named(computer);
  a.instance = instance;
  a.port = port;
  return a;
}

// Repeating every 50 ms lets a lost datagram be made good quickly, within the tests' waits.
lan::BeaconSetup on(std::uint32_t ip, std::uint16_t port) { return {ip, port, 50ms}; }

TEST(Beacon, TwoLaunchersAskingEachOtherSeeEachOtherAndTheGoodbye) {
  // Both beacons use the same port number on different addresses, since add takes an address alone
  // and no port.
  auto port = freePort();
  lan::Beacon one(on(kOne, port));
  one.announce(named("PC1"));
  Rows onesRows{one, {}};
  std::uint64_t twoId = 0;
  {
    // The inner scope ends the second beacon while the first still runs, so that its goodbye can
    // be observed. Its id is kept outside, because the beacon can no longer be asked for it then.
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
    // The side that never called add also knows the asker by the address it asked from.
    EXPECT_EQ(lan::PeerAddresses(*twosRows.find(one.instance())), std::vector<std::uint32_t>{kOne});
    EXPECT_FALSE(onesRows.find(one.instance())) << "its own announcements";

    // The instance stays the same, so the change has to update the row already there; the wait
    // looks it up by the old id.
    auto joining = named("PC2");
    joining.mode = lan::Mode::Join;
    two.announce(joining);
    EXPECT_TRUE(waitFor([&] { return onesRows.find(twoId)->last.mode == lan::Mode::Join; }));
  }
  // Well before the 10 s of quiet.
  auto start = std::chrono::steady_clock::now();
  // The row must go because of the goodbye. Were that lost or ignored, the row would stay until
  // the quiet time ran out, and the limit of 5 s below would fail.
  EXPECT_TRUE(waitFor([&] { return !onesRows.find(twoId); }));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

TEST(Beacon, AnAddressAddedAndAChangeGoOutAtOnceNotAtTheNextPeriod) {
  auto port = freePort();
  // With a minute between periods, a row that shows within a shorter wait cannot have come from
  // the periodic announcement.
  lan::BeaconSetup slow{kOne, port, std::chrono::minutes(1)};
  lan::Beacon one(slow);
  slow.bindIp = kTwo;
  lan::Beacon two(slow);
  one.announce(named("PC1"));
  two.announce(named("PC2"));
  // Each adds the other, so the rename made by the second beacon has an address to go to without
  // being asked for.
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

  // Exactly the largest size allowed, so the limit itself must still pass. Only the size is
  // compared, which keeps a failure from printing the whole text.
  std::string large(lan::kMaxMakeup, 'm');
  one.setMakeup(large);
  got = lan::FetchMakeup({kOne, port}, one.instance());
  EXPECT_EQ(got.fault, "");
  EXPECT_EQ(got.text.size(), large.size());

  // An id that is not the beacon's gets no make-up. The asker sees the stream end before an answer
  // is whole, hence the same reason as for an answer cut short.
  got = lan::FetchMakeup({kOne, port}, one.instance() + 1);
  EXPECT_EQ(got.fault, "ответ обрезан"_cp);
  EXPECT_EQ(got.text, "");
}

TEST(Beacon, APortInUseIsOneLineAndTheAnswersMoveToTheNextPort) {
  auto port = freePort();
  // Both the datagram port and the stream port are held, yet the user is to get one line and not
  // two.
  auto heldUdp = Socket::Udp({kOne, port}, false);
  auto heldTcp = Socket::Listen({kOne, port});
  lan::Beacon one(on(kOne, port));
  auto lines = one.takeLines();
  ASSERT_EQ(lines.size(), 1u);
  // rfind with position 0 only matches at the start, so this tests how the line begins; the
  // system's reason after it differs between machines.
  EXPECT_EQ(lines[0].rfind("Порт "_cp + std::to_string(port) + " занят: "_cp, 0), 0u) << lines[0];
  // The sample has a port of one digit and a real one has at most five, which adds 4 characters. A
  // line more than 5 longer than the sample therefore has at least 2 characters of reason.
  EXPECT_GT(lines[0].size(), ("Порт 1 занят: "_cp).view.size() + 5) << "with the system's reason";
  // Lines are handed over once; a second take must not repeat them.
  EXPECT_TRUE(one.takeLines().empty());
  one.setMakeup("text");
  bool answered = false;
  // The very next port may be held by some other program, so each of the kMorePorts after the
  // first is tried. Asking with the beacon's own instance makes sure that the answer is from this
  // beacon.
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
  lan::Announcement good = named("GOOD", 42, port);
  std::string valid = lan::Datagram(good);
  auto elsewhere = good;
  elsewhere.instance = 43;
  elsewhere.port = static_cast<std::uint16_t>(port + 16);  // past the 15 ports after its own
  // In turn: nothing at all, far too long, cut to 20 bytes, one byte too many, another value in
  // the fifth byte, and a well-formed datagram whose port is out of range.
  for (const std::string& bad :
       {std::string(), std::string(2000, 'x'), valid.substr(0, 20), valid + "x",
        "ZLAN\x02" + valid.substr(5), lan::Datagram(elsewhere)})
    sender.sendTo({kOne, port}, bad);
  // Sent last from the same socket, so once its row shows, the bad ones before it have had their
  // turn; a single row then means that none of them made one.
  sender.sendTo({kOne, port}, valid);
  ASSERT_TRUE(waitFor([&] { return rows.find(42); }));
  EXPECT_EQ(rows.rows.size(), 1u);

  // 20000 ids from one address, each of them valid by itself: only a limit for each computer keeps
  // the rows few.
  for (std::uint64_t id = 1000; id < 21000; ++id) {
    good.instance = id;
    sender.sendTo({kOne, port}, lan::Datagram(good));
  }
  // Another computer still shows; what the flood crowded out of the buffers comes again, as
  // announcements do.
  auto other = Socket::Udp({kThree, 0}, false);
  good.instance = 7;
  EXPECT_TRUE(waitFor([&] {
    // The comma sends once more at every poll and then looks, so a datagram lost to full buffers
    // does not fail the test.
    return other.sendTo({kOne, port}, lan::Datagram(good)), rows.find(7);
  }));
  // Four for the flooding address, the row of 42 included if it is still there, and one for the
  // other computer.
  EXPECT_LE(rows.rows.size(), 4u + 1) << "four rows for the flooding computer, as the README says";
}

TEST(Beacon, ItsNewsIsToldOnceUntilTakenHoweverManyDatagramsCome) {
  auto port = freePort();
  // Atomic because the callback may run on the beacon's thread, and declared before the beacon so
  // that it is destroyed after it.
  std::atomic<int> told{0};
  lan::Beacon one(on(kOne, port), [&] { ++told; });
  ASSERT_TRUE(floodThenAsk({kOne, port}, 20000));
  EXPECT_EQ(told, 1);
  // Taking the rows is what lets the next news be told; until then the count stays at 1 however
  // much arrives.
  EXPECT_TRUE(one.take());
  ASSERT_TRUE(floodThenAsk({kOne, port}, 1, kThree));  // a row from another computer
  EXPECT_TRUE(waitFor([&] { return told >= 2; })) << "news after a take is told again";
}

// A hostile computer holds connections that send nothing and opens each again as soon as it
// closes: every other computer still gets the make-up, at once.
TEST(Beacon, IdleConnectionsFromOneComputerLeaveTheMakeupToEveryOther) {
  // 2 is just what one address may hold, and 8 is well past it, where the surplus is closed and
  // opened again all the time.
  for (int idle : {2, 8}) {
    auto port = freePort();
    lan::Beacon one(on(kOne, port));
    one.setMakeup("text");
    IdleConnections hostile(kTwo, {kOne, port}, idle);
    // Timing starts only when the idle connections hold their places; otherwise the fetches might
    // simply get in first.
    ASSERT_TRUE(waitFor([&] { return hostile.opened() >= 2; })) << idle;
    auto start = std::chrono::steady_clock::now();
    int answered = 0;
    for (int i = 0; i < 4; ++i)
      answered += lan::FetchMakeup({kOne, port}, one.instance()).text == "text";
    auto took = std::chrono::steady_clock::now() - start;
    RecordProperty("answered beside " + std::to_string(idle) + " idle", answered);
    EXPECT_EQ(answered, 4) << "beside " << idle << " idle connections";
    EXPECT_LT(took, 2s) << "beside " << idle << " idle connections";
  }
}

// The README's limits: 16 connections at once, 2 of them from one address, each with 2 s for
// its request; one more is closed at once.
TEST(Beacon, ItHoldsSixteenConnectionsTwoFromOneAddressEachForTwoSeconds) {
  auto port = freePort();
  lan::Beacon one(on(kOne, port));
  // Counts those the beacon has closed so far. The vector is not const because open has to look at
  // each connection anew.
  auto closedOfThem = [](std::vector<Connection>& all) {
    return std::count_if(all.begin(), all.end(), [](Connection& c) { return !c.open(); });
  };
  std::vector<Connection> three;
  // One more than an address may hold, while the total of 16 is far off, so only the limit for one
  // address can close the third.
  for (int i = 0; i < 3; ++i) three.emplace_back(kTwo, Endpoint{kOne, port});
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(waitFor([&] { return closedOfThem(three) == 1; })) << "a third from one address";
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  three.clear();

  // A beacon of its own: the two just closed may hold their places a moment longer.
  port = freePort();
  lan::Beacon other(on(kOne, port));
  std::vector<Connection> held;
  // Dividing i by 2 gives 8 addresses with two connections each: 0 and 1 share the first, 14 and
  // 15 the eighth. All 16 places fill without any address going over its own limit.
  for (std::uint32_t i = 0; i < 16; ++i)
    held.emplace_back(0x7F000501 + i / 2, Endpoint{kOne, port});
  // From a ninth address, which has nothing open yet, so only the limit on the total can turn it
  // away.
  Connection more(0x7F000601, {kOne, port});
  start = std::chrono::steady_clock::now();
  EXPECT_TRUE(waitFor([&] { return !more.open(); })) << "a 17th in all";
  // Making room by closing an older connection would be wrong: the newcomer goes and all 16 stay.
  EXPECT_EQ(closedOfThem(held), 0);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  // None of the 16 sends a request, so each runs out its 2 s. The 3 s are counted from start, just
  // after the last was opened, and leave a second to spare.
  EXPECT_TRUE(waitFor([&] { return closedOfThem(held) == 16; })) << "at their request's time";
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
}

// The beacon's end, as the window closes, waits for no asker, whatever it does.
TEST(Beacon, ItsEndWaitsForNoAsker) {
  struct Case {
    const char* what;
    std::size_t sends;  // bytes of its request
  } cases[] = {
      {"one that reads nothing of a 4 MiB answer", lan::kAskSize},
      {"one that sends half its request", lan::kAskSize / 2},
      {"one that sends nothing", 0},
  };
  for (const auto& c : cases) {
    auto port = freePort();
    // Held by pointer so that reset runs the destructor at a chosen moment and it can be timed
    // alone.
    auto one = std::make_unique<lan::Beacon>(on(kOne, port));
    one->setMakeup(std::string(4u << 20, 'm'));
    Connection asker(kTwo, {kOne, port}, 4096);
    ASSERT_TRUE(asker.connected()) << c.what;
    // The cut gives the three cases from one request: whole, its first half, or an empty string.
    asker.send(lan::MakeupAsk(one->instance()).substr(0, c.sends));
    // Only the whole request is answered. Waiting for the first bytes makes sure that the beacon
    // is in the middle of sending when it is ended.
    if (c.sends == lan::kAskSize) {
      ASSERT_TRUE(asker.readable(kBound)) << "the answer goes out";
    }
    auto start = std::chrono::steady_clock::now();
    one.reset();
    auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    RecordProperty(c.what, static_cast<int>(took.count()));
    EXPECT_LT(took, 1s) << c.what << ": " << took.count() << " ms";
  }
}

// Asks from 65 addresses in turn, round and round: each gets at most one answer a second.
TEST(Beacon, EachAddressGetsOneAnswerASecondHoweverManyAsk) {
  auto port = freePort();
  lan::Beacon one(on(kOne, port));
  std::vector<Socket> askers;
  for (std::uint32_t i = 0; i < 65; ++i) askers.push_back(Socket::Udp({0x7F000201 + i, 0}, false));
  std::vector<int> answers(askers.size());
  // Empties every socket without waiting, since receiveFrom gives nothing at once when no datagram
  // is there.
  auto drain = [&] {
    for (std::size_t i = 0; i < askers.size(); ++i)
      while (askers[i].receiveFrom(lan::kMaxDatagram)) ++answers[i];
  };
  lan::Announcement ask = named("ASKS");
  ask.kind = lan::Kind::Ask;
  ask.port = port;
  // In 1.2 s an address may be answered at about 0 s and again at about 1 s; a third answer would
  // have to wait until 2 s. Hence the limit of 2 below.
  for (auto end = std::chrono::steady_clock::now() + 1200ms;
       std::chrono::steady_clock::now() < end;) {
    for (std::size_t i = 0; i < askers.size(); ++i) {
      ask.instance = 5000 + i;
      askers[i].sendTo({kOne, port}, lan::Datagram(ask));
    }
    // Serves as the pause between rounds, cut short when an answer comes.
    askers[0].readable(5ms);
    drain();
  }
  // Gives the answers still on their way time to arrive before the last count.
  askers[0].readable(100ms);
  drain();
  int most = *std::max_element(answers.begin(), answers.end()), all = 0;
  for (int n : answers) all += n;
  EXPECT_LE(most, 2) << "in 1.2 s";
  // Without this a beacon that answers nobody would pass; 64 of 65 leaves room for a lost
  // datagram.
  EXPECT_GE(all, 64) << "the asks were answered";
}

// The share of looks over 300 ms in which the rows list the real launcher, which announces
// itself every 50 ms from 127.0.0.3, as it says it is and at its address alone, while a
// hostile computer attacks at each step of 5 ms.
double listedShare(
    const std::function<void(int step, std::uint16_t port, std::uint64_t real)>& attack) {
  auto port = freePort();
  lan::Beacon one(on(kOne, port));
  Rows rows{one, {}};
  auto real = Socket::Udp({kThree, 0}, false);
  lan::Announcement says = named("REAL", 77, port);
  // The whole announcement is compared and the address list must be exactly one long, so a row
  // altered by a forger, or one that gained a second address, counts as not listed.
  auto listed = [&] {
    const auto* row = rows.find(says.instance);
    return row && row->last == says &&
           lan::PeerAddresses(*row) == std::vector<std::uint32_t>{kThree};
  };
  real.sendTo({kOne, port}, lan::Datagram(says));
  // A share of 0 fails every caller, so a row that never appeared is not mistaken for a good
  // result.
  if (!waitFor(listed)) return 0;
  real.sendTo({kOne, port}, lan::Datagram(says));  // heard more than once before the attack
  int looks = 0, seen = 0;
  for (int step = 0; step < 60; ++step) {
    // Every tenth step of 5 ms is the 50 ms period: 6 announcements over the 60 steps.
    if (step % 10 == 0) real.sendTo({kOne, port}, lan::Datagram(says));
    attack(step, port, says.instance);
    std::this_thread::sleep_for(5ms);
    ++looks, seen += listed();
  }
  return double(seen) / looks;
}

TEST(Beacon, AHostileComputerNeverTakesOrHidesARealLaunchersRow) {
  auto hostile = Socket::Udp({kTwo, 0}, false);
  std::vector<Socket> many;
  // These 64 addresses let one case get round any limit that counts by address.
  for (std::uint32_t i = 0; i < 64; ++i) many.push_back(Socket::Udp({0x7F000401 + i, 0}, false));
  auto forged = [](std::uint64_t id, lan::Kind kind) {
    lan::Announcement a = named("EVIL");
    a.kind = kind;
    a.instance = id;
    return a;
  };
  // Counts on through all steps of a case and from case to case, so a made-up launcher is never
  // one seen before.
  std::uint64_t fresh = 100000;
  struct Case {
    const char* what;
    std::function<void(int, std::uint16_t, std::uint64_t)> attack;
  } cases[] = {
      {"goodbyes under its id",
       [&](int, std::uint16_t port, std::uint64_t real) {
         // The real launcher's id and port, but from another address: only the sender's address
         // tells that the goodbye is not its own.
         auto bye = forged(real, lan::Kind::Goodbye);
         bye.port = port;
         hostile.sendTo({kOne, port}, lan::Datagram(bye));
       }},
      {"announcements under its id that say otherwise",
       [&](int step, std::uint16_t port, std::uint64_t real) {
         auto a = forged(real, lan::Kind::Announce);
         // The port switches between the real one and the next, so the forgery differs from the
         // truth now in more, now in fewer fields.
         a.port = static_cast<std::uint16_t>(port + step % 2);
         a.shares = true;
         hostile.sendTo({kOne, port}, lan::Datagram(a));
       }},
      {"16 new launchers a step",
       [&](int, std::uint16_t port, std::uint64_t) {
         for (int i = 0; i < 16; ++i) {
           auto a = forged(++fresh, lan::Kind::Announce);
           a.port = port;
           hostile.sendTo({kOne, port}, lan::Datagram(a));
         }
       }},
      {"16 new launchers a step, each from an address of its own",
       [&](int step, std::uint16_t port, std::uint64_t) {
         for (int i = 0; i < 16; ++i) {
           auto a = forged(++fresh, lan::Kind::Announce);
           a.port = port;
           // Step 0 uses sockets 0 to 15 and step 3 uses 48 to 63; step 4 starts again at 0.
           many[static_cast<std::size_t>(step * 16 + i) % many.size()].sendTo({kOne, port},
                                                                              lan::Datagram(a));
         }
       }},
  };
  // Shows first that the measure itself loses nothing, so a lower share below is due to the case.
  EXPECT_EQ(listedShare([](int, std::uint16_t, std::uint64_t) {}), 1.0) << "unattacked";
  for (const auto& c : cases) {
    double share = listedShare(c.attack);
    // 0.95 of 60 looks is 57, so at most three may miss the row.
    EXPECT_GE(share, 0.95) << c.what;
    RecordProperty(c.what, std::to_string(share));
  }
}

// A make-up server that reads the request and then misbehaves in one way, on a thread of the
// test's own.
class BadServer {
 public:
  explicit BadServer(std::function<void(Socket&)> answer)
      : listener_(Socket::Listen({kOne, 0})), thread_([this, answer] {
          // Bounded, so that the join in the destructor ends even if nobody ever connects.
          if (!listener_.readable(kBound)) return;
          auto c = listener_.accept();
          if (!c) return;
          std::string request;
          // The request is read to its end before answering: closing a stream with unread bytes
          // can reset it, and the asker would then lose the answer.
          while (request.size() < lan::kAskSize && c->first.readable(kBound)) {
            auto got = c->first.receive(lan::kAskSize - request.size());
            // An empty read is the asker's close and ends the loop; no value only means nothing
            // yet, and the wait goes on.
            if (got && got->empty()) break;
            if (got) request += *got;
          }
          answer(c->first);
        }) {}
  // Waits for answer to return, so an answer must have a time limit of its own.
  ~BadServer() { thread_.join(); }
  Endpoint at() const { return listener_.local(); }

 private:
  // Declared before the thread, since members are built in this order and the thread uses the
  // listener from its start.
  Socket listener_;
  std::thread thread_;
};

TEST(FetchMakeup, ASlowLargeCutOrDamagedAnswerGivesItsReason) {
  // A function, so that the time counts from each send and not from when the table is built.
  auto deadline = [] { return std::chrono::steady_clock::now() + kBound; };
  // A sound answer to spoil. The too-large case keeps its first 6 bytes and then gives the length
  // FF FF FF 7F, low byte first, which is the 2147483647 in its reason.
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

  // The temporary listener is gone at the end of this statement and only its address is left.
  auto closed = Socket::Listen({kOne, 0}).local();  // nobody listens there any more
  EXPECT_NE(lan::FetchMakeup(closed, 1, 1s).fault, "");
  std::atomic<bool> stop = true;
  BadServer silent([](Socket& c) { c.readable(2s); });
  // The flag is set before the call and 5 s are allowed, so the reason must come from the flag and
  // not from the time.
  EXPECT_EQ(lan::FetchMakeup(silent.at(), 1, 5s, &stop).fault, "окно закрыто"_cp);
}

// A listener that accepts nothing drops new connections' packets once its queue is full, as a
// firewall that drops them does: the connect then waits, and only a stop flag ends it early.
TEST(Socket, AConnectThatGetsNoAnswerEndsOnceItsStopFlagIsSet) {
  auto listener = Socket::Listen({kOne, 0});
  // Keeps the finished connections open, so that they go on filling the queue.
  std::vector<Socket> queued;
  std::atomic<bool> stop = false;
  std::optional<std::string> fault;
  // How many fit depends on the system, so connections are made until one fails after its 300 ms;
  // 64 is only a bound on the tries.
  for (int i = 0; i < 64 && !fault; ++i) {
    try {
      queued.push_back(
          Socket::Connect(listener.local(), std::chrono::steady_clock::now() + 300ms, &stop));
    } catch (const base::Error& e) {
      fault = e.what();
    }
  }
  ASSERT_TRUE(fault) << "the queue never filled";
  // Sets the flag 50 ms later, when the connect below is most likely waiting already, so that a
  // wait under way is what gets ended.
  std::thread setter([&] {
    std::this_thread::sleep_for(50ms);
    stop = true;
  });
  auto start = std::chrono::steady_clock::now();
  // EXPECT and not ASSERT: leaving the test here would destroy a thread not yet joined, which ends
  // the program.
  EXPECT_THROW(Socket::Connect(listener.local(), start + 30s, &stop), base::Error);
  EXPECT_LT(std::chrono::steady_clock::now() - start, kBound) << "not the thirty seconds";
  setter.join();
}

TEST(Socket, ADatagramTooLongIsDroppedWhole) {
  auto receiver = Socket::Udp({kOne, 0}, false);
  auto sender = Socket::Udp({kOne, 0}, false);
  EXPECT_TRUE(succeeded(sender.sendTo(receiver.local(), std::string(1201, 'x'))));
  EXPECT_TRUE(succeeded(sender.sendTo(receiver.local(), "short")));
  ASSERT_TRUE(receiver.readable(kBound));
  // The first datagram is one byte over the 1200 asked for. It is neither cut to fit nor reported:
  // the same call goes on to the next one.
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
  // No value means nothing yet, whereas an empty string means the end of the stream; callers
  // depend on the difference.
  EXPECT_FALSE(server->first.receive(10)) << "nothing yet";
  client.sendAll("ask", std::chrono::steady_clock::now() + kBound);
  ASSERT_TRUE(server->first.readable(kBound));
  EXPECT_EQ(server->first.receive(10), "ask");

  // The other side reads nothing: the buffers fill, and the send gives up at its deadline.
  std::string lots(64 << 20, 'x');
  EXPECT_THROW(client.sendAll(lots, std::chrono::steady_clock::now() + 200ms), base::Error);

  // Assigning an empty socket closes the client, which ends the stream for the other side.
  client = Socket();
  std::optional<std::string> rest;
  ASSERT_TRUE(waitFor([&] {
    // Part of the large send did arrive and has to be read before the end can show. The loop stops
    // either when nothing is there yet, and waitFor tries again, or at the empty read.
    while ((rest = server->first.receive(1 << 20)) && !rest->empty()) {
    }
    return rest && rest->empty();
  }));
}

}  // namespace
