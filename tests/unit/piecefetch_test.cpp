// An archive fetched in pieces into a game folder of the test's own, over loopback: from a
// launcher of the test's own that holds it whole (piece_peer.h), then from several, each
// fetcher with a beacon of its own on an address of its own.
#include "lan/piecefetch.h"

#include <gtest/gtest.h>

#include <map>

#include "base/cp1251.h"
#include "lan/beacon.h"
#include "lan/partial.h"
#include "piece_peer.h"
#include "succeeded.h"

namespace {

using namespace std::chrono_literals;
using Acts = PiecePeer::Acts;
using Folder = std::map<std::string, std::string>;

constexpr std::uint32_t kMiB = 1u << 20;

// The folder's files but the peers' own.
Folder folderNow() {
  Folder now;
  for (const auto& e : std::filesystem::directory_iterator("."))
    if (e.is_regular_file())
      now[e.path().filename().string()] = GameFolder::read(e.path().string());
  return now;
}

lan::PieceFetch fetchOf(const PiecePeer& from, const std::string& name,
                        std::chrono::milliseconds timeOut = 2s) {
  return {from.at(), 0x1234, from.facts(name), timeOut, 0};
}

struct Fetching : testing::Test {
  GameFolder folder;
  std::uint16_t port = freePort();
  std::string bytes = piecedContent(5 * kMiB + 3, 'a');  // six pieces, the last of 3 bytes
};

TEST_F(Fetching, AnArchiveComesInPiecesEachOnceAndOnlyTheArchiveIsLeft) {
  for (std::size_t size : {std::size_t{100}, std::size_t{kMiB}, bytes.size()}) {
    SCOPED_TRACE(size);
    PiecePeer seed(piecedContent(size, 'x'), kOne, freePort());
    auto before = folderNow();
    auto got = lan::FetchInPieces(fetchOf(seed, "a.bfs"));
    EXPECT_TRUE(succeeded(got.fault));
    EXPECT_FALSE(got.old);
    EXPECT_EQ(got.came, size);
    EXPECT_EQ(got.kept, 0u);
    EXPECT_EQ(got.sources, 1u);
    EXPECT_EQ(seed.sent(), size) << "each piece once";
    before["a.bfs"] = piecedContent(size, 'x');
    EXPECT_EQ(folderNow(), before) << "no partial file is left";
    std::filesystem::remove("a.bfs");
  }
}

// Stopped halfway, the checked pieces stay in the partial file beside their record, and the
// next fetch asks only for the rest.
TEST_F(Fetching, ACutFetchGoesOnWhereItStopped) {
  PiecePeer seed(bytes, kOne, port, Acts::Slow);
  std::atomic<bool> stop{false};
  auto got =
      lan::FetchInPieces(fetchOf(seed, "a.bfs"), nullptr, &stop, [&](const lan::PieceFetchNews& n) {
        if (n.done >= 3 * kMiB) stop = true;
      });
  EXPECT_EQ(got.fault, "отменено"_cp);
  EXPECT_FALSE(std::filesystem::exists("a.bfs"));
  auto record = lan::ReadPartialRecord(GameFolder::read("a.bfs.zrec"));
  ASSERT_TRUE(record);
  EXPECT_EQ(record->list, seed.list());
  std::uint64_t kept = 0;
  for (std::size_t i = 0; i < 6; ++i)
    if (record->held.has(i)) kept += mods::SpanOf(record->list, i).length;
  EXPECT_GE(kept, 3u * kMiB);
  EXPECT_LT(kept, bytes.size());
  // At most a piece a lane may have gone out as the fetch stopped.
  EXPECT_LE(seed.sent(), kept + 2 * kMiB);
  auto sentBefore = seed.sent();

  got = lan::FetchInPieces(fetchOf(seed, "a.bfs"));
  EXPECT_TRUE(succeeded(got.fault));
  EXPECT_EQ(got.kept, kept);
  EXPECT_EQ(got.came + got.kept, bytes.size());
  EXPECT_EQ(seed.sent() - sentBefore, bytes.size() - kept) << "what was kept did not come again";
  EXPECT_EQ(GameFolder::read("a.bfs"), bytes);
  EXPECT_FALSE(std::filesystem::exists("a.bfs.zpart"));
  EXPECT_FALSE(std::filesystem::exists("a.bfs.zrec"));
}

// A partial file whose record or pieces do not match is not trusted: what does not check comes
// again.
TEST_F(Fetching, AKeptPieceThatNoLongerChecksComesAgain) {
  PiecePeer seed(bytes, kOne, port);
  auto list = seed.list();
  lan::PartialRecord whole{seed.facts("a.bfs").digest, list, lan::PieceMap(6, true)};
  auto recordBytes = lan::PartialRecordBytes(whole);
  std::string damaged = recordBytes;
  damaged[20] ^= 1;
  std::string changed = bytes;
  changed[2 * kMiB + 7] ^= 1;
  struct Case {
    const char* what;
    std::string data, record;
    std::uint64_t kept;
  };
  const Case cases[] = {
      {"all kept", bytes, recordBytes, bytes.size()},
      {"a piece changed on disk", changed, recordBytes, bytes.size() - kMiB},
      {"the data cut", bytes.substr(0, 4 * kMiB + 10), recordBytes, 4 * kMiB},
      {"a damaged record", bytes, damaged, 0},
      {"a record of other content", bytes,
       lan::PartialRecordBytes({whole.xxh3 + 1, list, lan::PieceMap(6, true)}), 0},
      {"no record", bytes, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder::write("a.bfs.zpart", c.data);
    if (!c.record.empty()) GameFolder::write("a.bfs.zrec", c.record);
    auto sent = seed.sent();
    auto got = lan::FetchInPieces(fetchOf(seed, "a.bfs"));
    EXPECT_TRUE(succeeded(got.fault));
    EXPECT_EQ(got.kept, c.kept);
    EXPECT_EQ(seed.sent() - sent, bytes.size() - c.kept);
    EXPECT_EQ(GameFolder::read("a.bfs"), bytes);
    EXPECT_EQ(GameFolder::names(), (std::set<std::string>{"a.bfs", "peer1"}));
    std::filesystem::remove("a.bfs");
  }
}

// An older launcher closes the list's ask without a word: the archive comes whole, as before.
TEST_F(Fetching, FromALauncherThatKnowsNoPiecesTheArchiveComesWhole) {
  PiecePeer old(bytes, kOne, port, Acts::Old);
  auto got = lan::FetchInPieces(fetchOf(old, "a.bfs"));
  EXPECT_TRUE(succeeded(got.fault));
  EXPECT_TRUE(got.old);
  EXPECT_EQ(old.fileAsks, 1);
  EXPECT_EQ(GameFolder::read("a.bfs"), bytes);
  EXPECT_EQ(GameFolder::names(), (std::set<std::string>{"a.bfs", "peer1"}));
}

// Whatever goes wrong before a piece is checked, the folder holds what it held.
TEST_F(Fetching, ARefusalAListThatDoesNotFitOrAWrongPieceLeaveTheFolderAsItWas) {
  auto status = [](lan::SwarmStatus s) {
    return lan::SwarmStatusText(static_cast<std::uint8_t>(s));
  };
  GameFolder::write("mine.bfs", "mine");
  struct Case {
    const char* what;
    Acts acts;
    std::function<void(lan::PieceFetch&)> change;
    std::string fault;
  };
  const Case cases[] = {
      {"not shared", Acts::Refuses, {}, status(lan::SwarmStatus::NotShared)},
      {"a list of another size", Acts::Honestly, [](lan::PieceFetch& f) { f.facts.size += 1; },
       "список частей архива не сходится с составом модов"_cp},
      {"every piece wrong", Acts::SendsWrong, {}, "другой игрок прислал неверную часть архива"_cp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PiecePeer seed(bytes, kOne, freePort(), c.acts);
    auto before = folderNow();
    auto fetch = fetchOf(seed, "a.bfs", 300ms);
    if (c.change) c.change(fetch);
    auto got = lan::FetchInPieces(fetch);
    EXPECT_EQ(got.fault, c.fault);
    EXPECT_EQ(folderNow(), before);
  }
}

// The one whose make-up is compared went away halfway: the fetch ends within its time-out, its
// checked pieces kept, and says how far it came.
TEST_F(Fetching, ASenderThatGoesAwayLeavesOnlyThePartialFile) {
  auto seed = std::make_unique<PiecePeer>(bytes, kOne, port);
  std::atomic<bool> gone{false};
  auto started = std::chrono::steady_clock::now();
  auto got = lan::FetchInPieces(fetchOf(*seed, "a.bfs", 300ms), nullptr, nullptr,
                                [&](const lan::PieceFetchNews& n) {
                                  if (n.done >= 2 * kMiB && !gone.exchange(true)) seed.reset();
                                });
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  EXPECT_TRUE(got.fault.starts_with("передача прервана: получено "_cp)) << got.fault;
  EXPECT_EQ(GameFolder::names(), (std::set<std::string>{"a.bfs.zpart", "a.bfs.zrec", "peer1"}));
}

// Launchers that fetch the same archive at once, each with its beacon on 127.0.0.<2 + i>,
// asking each other directly; each fetches it under a name of its own in the one folder.
struct Swarming : Fetching {
  std::vector<std::unique_ptr<lan::Beacon>> beacons;
  explicit Swarming(int fetchers = 3) {
    for (int i = 0; i < fetchers; ++i)
      beacons.push_back(std::make_unique<lan::Beacon>(lan::BeaconSetup{ip(i), port, 50ms}));
    for (int i = 0; i < fetchers; ++i)
      for (int j = 0; j < fetchers; ++j)
        if (i != j) beacons[i]->add(ip(j));
  }
  static std::uint32_t ip(int i) { return kTwo + static_cast<std::uint32_t>(i); }
  static std::string name(int i) { return "f" + std::to_string(i) + ".bfs"; }
  // Every fetcher's fetch from the seed, at once.
  std::vector<lan::PieceFetchResult> fetchAll(const PiecePeer& seed,
                                              std::chrono::milliseconds timeOut = 2s) {
    std::vector<lan::PieceFetchResult> results(beacons.size());
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < beacons.size(); ++i)
      threads.emplace_back([&, i] {
        auto f = fetchOf(seed, name(static_cast<int>(i)), timeOut);
        f.from = ip(static_cast<int>(i));
        results[i] = lan::FetchInPieces(f, beacons[i]->swarm().get());
      });
    for (auto& t : threads) t.join();
    return results;
  }
};

// Each passes on what it checked: pieces come from the others too, and the seed, slower than
// loopback between them, sends well under an archive each (when three fetch whole from it, 3).
TEST_F(Swarming, EveryFetcherPassesItsPiecesOnAndTheSeedSendsWellUnderAnArchiveEach) {
  std::string large = piecedContent(16 * kMiB, 'l');
  PiecePeer seed(large, kOne, port, Acts::Slow);
  auto results = fetchAll(seed);
  std::size_t fromOthers = 0;
  for (std::size_t i = 0; i < results.size(); ++i) {
    EXPECT_TRUE(succeeded(results[i].fault)) << i;
    EXPECT_EQ(GameFolder::read(name(static_cast<int>(i))), large) << i;
    fromOthers += results[i].sources > 1;
  }
  EXPECT_GT(fromOthers, 0u) << "no piece was passed on";
  EXPECT_LT(seed.sent(), 9 * large.size() / 4) << "the seed sent " << seed.sent();
  EXPECT_EQ(GameFolder::names(), (std::set<std::string>{"f0.bfs", "f1.bfs", "f2.bfs", "peer1"}));
}

// A launcher that passes on pieces may lie: one that sends a wrong piece is dropped and named,
// one that claims what it does not give or stalls costs its time-out; the archive comes whole
// from the others.
TEST_F(Fetching, AHostileLauncherIsDroppedAndTheArchiveComesWholeFromTheOthers) {
  struct Case {
    Acts acts;
    std::vector<std::string> dropped;
  };
  const Case cases[] = {{Acts::SendsWrong, {"EVIL"}}, {Acts::Lies, {}}, {Acts::Stalls, {}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.acts));
    auto at = freePort();
    lan::Beacon beacon(lan::BeaconSetup{kTwo, at, 50ms});
    PiecePeer seed(bytes, kOne, at, Acts::Slow);
    PiecePeer hostile(bytes, kThree, at, c.acts);
    hostile.announceTo({{kTwo, at}}, "EVIL");
    ASSERT_TRUE(waitFor([&] {
      return !beacon.swarm()->holders(hostile.content(), lan::Swarm::Clock::now()).empty();
    }));
    auto f = fetchOf(seed, "a.bfs", 300ms);
    f.from = kTwo;
    auto started = std::chrono::steady_clock::now();
    auto got = lan::FetchInPieces(f, beacon.swarm().get());
    EXPECT_TRUE(succeeded(got.fault));
    EXPECT_EQ(got.dropped, c.dropped);
    EXPECT_EQ(GameFolder::read("a.bfs"), bytes);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
    std::filesystem::remove("a.bfs");
  }
}

// A launcher at its limit says to wait: the fetch waits its turn and ends whole.
TEST_F(Fetching, ALauncherThatSaysToWaitIsAskedAgainAfterItsHint) {
  PiecePeer seed(bytes, kOne, port, Acts::MakesWait);
  auto got = lan::FetchInPieces(fetchOf(seed, "a.bfs"));
  EXPECT_TRUE(succeeded(got.fault));
  EXPECT_GT(seed.waits, 0);
  EXPECT_EQ(seed.sent(), bytes.size());
  EXPECT_EQ(GameFolder::read("a.bfs"), bytes);
}

}  // namespace
