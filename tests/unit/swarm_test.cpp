// What a launcher holds of the archives that go in pieces and how it answers for them: the
// swarm's tables alone, then a beacon's answers over loopback, from a game folder of the test's
// own. 127.0.0.x stand for computers, each asking the other directly.
#include "lan/swarm.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <thread>

#include "base/cp1251.h"
#include "game_folder.h"
#include "lan/beacon.h"
#include "loopback.h"
#include "mods/xxh3.h"

namespace {

using namespace std::chrono_literals;
using lan::Asked;
using lan::SwarmStatus;
using State = lan::SwarmAnswerReader::State;

constexpr std::uint32_t kMiB = 1u << 20;

// Bytes that differ from piece to piece.
std::string contentOf(std::size_t size, char seed) {
  std::string content(size, seed);
  // The bytes repeat every 256 but for a shift of one at each 4093rd, and 4093 does not divide a
  // piece of 1 MiB: the first shift lies at byte 4093 of piece 0 and at byte 3325 of piece 1. With
  // 4096 the shifts would add up to 256 per piece, and whole pieces would come out alike.
  for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>(seed + i * 7 + i / 4093);
  return content;
}

// An archive written into the folder, with its facts and its list as the sharer hashes it.
struct Archive {
  std::string name, bytes;
  mods::FileFacts facts;
  mods::KnownPieces kept;
  lan::ContentId content;
  Archive(std::string file, std::size_t size, char seed)
      : name(std::move(file)), bytes(contentOf(size, seed)) {
    GameFolder::write(name, bytes);
    facts = {name, bytes.size(), mods::Xxh3::of(bytes)};
    // HashPieces() reads the file back, so it must be written first. The flag is never set, so an
    // empty result means that the hashing failed; a constructor cannot hold an ASSERT, and the
    // exception fails the test instead.
    std::atomic<bool> cancel{false};
    auto hashed = mods::HashPieces(name, cancel);
    if (!hashed) throw std::runtime_error("no list of " + name);
    kept = {name, hashed->stamp, hashed->list};
    content = lan::ContentOf(kept.list, facts.digest);
  }
  std::string piece(std::size_t i) const {
    auto span = mods::SpanOf(kept.list, i);
    return bytes.substr(span.offset, span.length);
  }
  lan::WholeArchive whole() const { return {name, kept.stamp, facts.digest, kept.list}; }
};

// The map an answer gives, or none for a refusal or a damaged one.
std::optional<lan::PieceMap> mapOf(const std::string& answer, std::size_t count) {
  lan::SwarmAnswerReader reader(Asked::Map, lan::kMaxPieceMapBytes);
  if (reader.take(answer) != State::Done) return std::nullopt;
  return lan::ReadPieceMap(reader.body(), count);
}

TEST(Swarm, APartialHolderAnswersWhatItHoldsAndASeedOffersEachAskerOthers) {
  GameFolder folder;
  // Of 40 pieces the askers below hold the 20 even ones, so the 20 odd ones must cover two full
  // offers with no piece in common.
  Archive a("a.bfs", 40 * kMiB, 'a');
  const std::size_t count = a.kept.list.digests.size();
  lan::Swarm swarm;
  lan::PieceMapAsk ask{a.content, lan::PieceMap(count)};
  EXPECT_EQ(swarm.mapAnswer(ask, kTwo), lan::SwarmRefusalBytes(Asked::Map, SwarmStatus::NoContent))
      << "nothing of it";

  lan::PieceMap held(count);
  held.set(3), held.set(17);
  swarm.fetching(a.content, a.kept.list, "a.bfs.zpart", held);
  swarm.got(a.content, 20);
  held.set(20);
  EXPECT_EQ(mapOf(swarm.mapAnswer(ask, kTwo), count), held) << "its checked pieces, all of them";
  swarm.ended(a.content);
  EXPECT_EQ(swarm.mapAnswer(ask, kTwo), lan::SwarmRefusalBytes(Asked::Map, SwarmStatus::NoContent))
      << "a fetch cut passes nothing on";

  swarm.share(std::vector{a.whole()});
  lan::PieceMapAsk holding = ask;
  for (std::size_t i = 0; i < count; i += 2) holding.held.set(i);
  std::set<std::size_t> offered;
  for (std::uint32_t asker : {kTwo, kThree}) {
    // Both askers send the same map, so only the swarm's memory of the first offer can keep the
    // second one apart from it.
    auto offer = mapOf(swarm.mapAnswer(holding, asker), count);
    ASSERT_TRUE(offer) << asker;
    EXPECT_EQ(offer->held(), lan::kOfferedPieces) << asker;
    for (std::size_t i = 0; i < count; ++i) {
      if (!offer->has(i)) continue;
      EXPECT_EQ(i % 2, 1u) << "a piece the asker holds, offered to " << asker;
      EXPECT_TRUE(offered.insert(i).second) << "piece " << i << " offered twice";
    }
  }
  swarm.share(std::nullopt);
  EXPECT_EQ(swarm.mapAnswer(ask, kTwo), lan::SwarmRefusalBytes(Asked::Map, SwarmStatus::NoContent))
      << "no longer shared";
}

// A seed offers what no other asker holds, by the maps they sent it, nor was offered; a map of
// another count than the content's is refused and changes nothing of that.
TEST(Swarm, ASeedOffersWhatNoOtherAskerHoldsNorWasOffered) {
  GameFolder folder;
  Archive a("a.bfs", 32 * kMiB, 'a');
  lan::Swarm swarm;
  swarm.share(std::vector{a.whole()});
  lan::PieceMap first(32);
  for (std::size_t i = 0; i < 8; ++i) first.set(i);
  auto firstOffer = mapOf(swarm.mapAnswer({a.content, first}, kTwo), 32);
  for (std::size_t count : {1, 31, 33})
    EXPECT_EQ(swarm.mapAnswer({a.content, lan::PieceMap(count)}, kOne),
              lan::SwarmRefusalBytes(Asked::Map, SwarmStatus::NoContent))
        << count;
  auto offer = mapOf(swarm.mapAnswer({a.content, lan::PieceMap(32)}, kThree), 32);
  ASSERT_TRUE(firstOffer && offer);
  EXPECT_EQ(offer->held(), lan::kOfferedPieces);
  for (std::size_t i = 0; i < 32; ++i)
    EXPECT_FALSE(offer->has(i) && (first.has(i) || firstOffer->has(i))) << i;
}

TEST(Swarm, APieceComesFromThePartialFileOrTheWholeArchiveAndNothingElse) {
  GameFolder folder;
  Archive a("a.bfs", 3 * kMiB, 'a');
  lan::Swarm swarm;
  // The answer is a variant: std::get throws when it holds the other alternative, so a source
  // given where a refusal is due, or the reverse, fails the test.
  auto source = [&](std::uint16_t i) { return swarm.source({a.content, i}); };
  EXPECT_EQ(std::get<SwarmStatus>(source(0)), SwarmStatus::NoContent);
  lan::PieceMap held(3);
  held.set(1);
  swarm.fetching(a.content, a.kept.list, "a.bfs.zpart", held);
  EXPECT_EQ(std::get<SwarmStatus>(source(0)), SwarmStatus::NoPiece);
  auto partial = std::get<lan::PieceSource>(source(1));
  EXPECT_EQ(partial.file, "a.bfs.zpart");
  EXPECT_FALSE(partial.stamp) << "a partial file is checked by its pieces alone";
  // The partial file gives way to the finished a.bfs, which, unlike the pieces of a running fetch,
  // is passed on only while sharing is on.
  swarm.fetched(a.content, "a.bfs");
  EXPECT_EQ(std::get<SwarmStatus>(source(0)), SwarmStatus::NoContent)
      << "fetched, while the player does not share";
  // An empty list still turns sharing on, where nullopt turns it off; a.bfs is served although the
  // list does not name it.
  swarm.share(std::vector<lan::WholeArchive>{});
  EXPECT_EQ(std::get<lan::PieceSource>(source(0)).file, "a.bfs") << "and while the player does";
  swarm.share(std::nullopt);
  Archive b("b.bfs", 2 * kMiB, 'b');
  swarm.share(std::vector{b.whole()});
  auto shared = std::get<lan::PieceSource>(swarm.source({b.content, 1}));
  EXPECT_EQ(shared.file, "b.bfs");
  EXPECT_EQ(shared.stamp, b.kept.stamp) << "a shared archive must keep the stamp of its list";
}

TEST(Swarm, TellsItsFetchesFirstAndWhatItFetchedOnlyWhileSharing) {
  GameFolder folder;
  std::vector<lan::ContentId> contents;
  Archive a("a.bfs", 2 * kMiB, 'a');
  lan::Swarm swarm;
  EXPECT_FALSE(swarm.takeChanged());
  for (std::uint64_t i = 0; i < 20; ++i) {
    // Twenty contents come from one list by changing only the number that stands for the archive's
    // digest. Odd ones hold one of their two pieces, even ones none, which gives the counts
    // checked below.
    contents.push_back(lan::ContentOf(a.kept.list, i));
    lan::PieceMap held(2);
    held.set(0, i % 2);
    swarm.fetching(contents.back(), a.kept.list, "a.bfs.zpart", held);
  }
  EXPECT_TRUE(swarm.takeChanged());
  EXPECT_FALSE(swarm.takeChanged()) << "told once";
  auto said = swarm.holdings();
  ASSERT_EQ(said.size(), lan::kMaxHoldings) << "what a datagram holds";
  for (std::size_t i = 0; i < said.size(); ++i)
    EXPECT_EQ(said[i], (lan::Holding{contents[i], static_cast<std::uint16_t>(i % 2)}));
  for (std::size_t i = 0; i < 19; ++i) swarm.ended(contents[i]);
  swarm.fetched(contents[19], "a.bfs");
  EXPECT_TRUE(swarm.holdings().empty()) << "fetched, not shared";
  swarm.share(std::vector<lan::WholeArchive>{});
  EXPECT_EQ(swarm.holdings(), (std::vector<lan::Holding>{{contents[19], 2}}));
}

TEST(Swarm, KnowsWhoHoldsAContentForAsLongAsTheyAreHeardAndNoMoreThanTheRows) {
  GameFolder folder;
  Archive a("a.bfs", 2 * kMiB, 'a');
  auto other = lan::ContentOf(a.kept.list, 1);
  lan::Swarm swarm;
  auto now = lan::Swarm::Clock::now();
  swarm.heard({7, 40000, {{a.content, 1}, {other, 2}}}, kTwo, "PC2", now);
  swarm.heard({8, 40001, {{a.content, 0}}}, kThree, "PC3", now);
  swarm.heard({9, 40002, {{other, 1}}}, kThree, "PC3b", now);
  EXPECT_EQ(swarm.holders(a.content, now), (std::vector<lan::SwarmPeer>{{{kTwo, 40000}, "PC2", 1}}))
      << "one that holds none of it is not asked";
  // The new word replaces the whole of the earlier one from instance 7: the count for a.bfs goes
  // from 1 to 2, and the other content, not repeated, is dropped.
  swarm.heard({7, 40000, {{a.content, 2}}}, kTwo, "PC2", now + 5s);
  EXPECT_EQ(swarm.holders(a.content, now + 5s),
            (std::vector<lan::SwarmPeer>{{{kTwo, 40000}, "PC2", 2}}))
      << "its latest word";
  EXPECT_TRUE(swarm.holders(other, now + 5s).size() == 1) << "PC2 no longer says it has it";
  EXPECT_TRUE(swarm.holders(a.content, now + 5s + lan::kQuiet + 1s).empty()) << "gone quiet";
  for (std::uint64_t i = 1; i <= 200; ++i)
    swarm.heard({i, 40000, {{a.content, 1}}}, kThree, "FLOOD", now + 20s);
  EXPECT_EQ(swarm.holders(a.content, now + 20s).size(), lan::kMaxPeers);
}

// A launcher sharing a.bfs on 127.0.0.1; the asks come from other addresses of loopback.
struct Seed {
  // The order of members matters: they are built from the top, later ones from those above, and
  // destroyed from the bottom, so the folder is there before a.bfs is written and the beacon goes
  // before the folder does.
  GameFolder folder;
  std::uint16_t port = freePort();
  Archive a{"a.bfs", 3 * kMiB + 5, 'a'};
  mods::Makeup makeup{"", {a.facts}, {}};
  std::uint64_t digest = lan::MakeupDigest(makeup);
  lan::Beacon beacon{lan::BeaconSetup{kOne, port, 50ms}};
  Seed() {
    auto shared = lan::SharedOf(makeup);
    // SharedOf() brings no piece lists; without this line an ask for the list would be told to
    // wait.
    shared.lists = {a.kept};
    beacon.share(shared);
  }
  // The answer to an ask from that address, read until the beacon closes.
  lan::SwarmAnswerReader ask(const lan::SwarmAsk& what, std::uint32_t from = kTwo) {
    Connection c(from, {kOne, port});
    c.send(lan::SwarmAskBytes(what));
    // The cast is right only while the alternatives of SwarmAsk stand in the order of Asked's
    // values, since index() gives just the position.
    lan::SwarmAnswerReader reader(static_cast<Asked>(what.index()),
                                  lan::kMaxPieceListBytes + 8 * kMiB);
    reader.take(c.read(9 * kMiB));
    reader.end();
    return reader;
  }
};

TEST(Swarm, ABeaconAnswersTheListOfItsOwnMakeUpTheOffersAndThePiecesChecked) {
  Seed seed;
  auto list = seed.ask(lan::PieceListAsk{seed.digest, "a.bfs"});
  ASSERT_EQ(list.state(), State::Done) << list.fault();
  EXPECT_EQ(lan::ReadPieceList(list.body(), seed.a.facts.size), seed.a.kept.list);

  auto offer = seed.ask(lan::PieceMapAsk{seed.a.content, lan::PieceMap(4)});
  ASSERT_EQ(offer.state(), State::Done) << offer.fault();
  auto offered = lan::ReadPieceMap(offer.body(), 4);
  ASSERT_TRUE(offered);
  EXPECT_EQ(offered->held(), 2u) << "half of so few to one asker";
  // All four are asked for, though only two were offered: an offer advises the asker and does not
  // limit what is served.
  for (std::uint16_t i = 0; i < 4; ++i) {
    auto piece = seed.ask(lan::PieceAsk{seed.a.content, i});
    ASSERT_EQ(piece.state(), State::Done) << i << ": " << piece.fault();
    EXPECT_EQ(piece.body(), seed.a.piece(i)) << i;
  }
  // Pieces alone are counted, 3 * 1,048,576 + 5 = 3,145,733 bytes; the list and the map sent
  // before them are not.
  EXPECT_EQ(seed.beacon.swarm()->sentBytes(), seed.a.facts.size);

  // The file changed since its list: the piece that differs never goes.
  std::string changed = seed.a.bytes;
  // Byte 2 MiB is the first of piece 2. The size stays the same, so only the stamp or the content
  // can give the change away.
  changed[2 * kMiB] ^= 1;
  GameFolder::write("a.bfs", changed);
  EXPECT_EQ(seed.ask(lan::PieceAsk{seed.a.content, 2}).fault(),
            lan::SwarmStatusText(static_cast<std::uint8_t>(SwarmStatus::Changed)));
  EXPECT_EQ(seed.ask(lan::PieceListAsk{seed.digest, "a.bfs"}).fault(),
            lan::SwarmStatusText(static_cast<std::uint8_t>(SwarmStatus::Changed)));
}

TEST(Swarm, AListIsAnsweredOnlyForItsOwnMakeUpAndWaitedForWhileItIsHashed) {
  Seed seed;
  Archive b("b.bfs", 100, 'b');
  auto status = [](SwarmStatus s) { return lan::SwarmStatusText(static_cast<std::uint8_t>(s)); };
  struct Case {
    const char* what;
    lan::PieceListAsk ask;
    std::string fault;
  };
  // b.bfs lies in the folder, and A.bfs would open a.bfs where file names ignore case, so the
  // answers must go by the make-up's exact names and not by what the disk can open.
  const Case cases[] = {
      {"another make-up", {seed.digest + 1, "a.bfs"}, status(SwarmStatus::OtherMakeup)},
      {"an archive not in it", {seed.digest, "b.bfs"}, status(SwarmStatus::NotInMakeup)},
      {"another letter case", {seed.digest, "A.bfs"}, status(SwarmStatus::NotInMakeup)},
  };
  for (const auto& c : cases) EXPECT_EQ(seed.ask(c.ask).fault(), c.fault) << c.what;
  // Shared before its list came, and an empty archive, which goes whole.
  Archive empty("empty.bfs", 0, 'e');
  seed.makeup.archives = {seed.a.facts, empty.facts};
  // The new share replaces the one that had a's list, so the beacon has none to give for a.bfs and
  // answers with a wait and a hint of how long.
  seed.beacon.share(lan::SharedOf(seed.makeup));
  auto digest = lan::MakeupDigest(seed.makeup);
  auto waiting = seed.ask(lan::PieceListAsk{digest, "a.bfs"});
  EXPECT_EQ(waiting.state(), State::Wait);
  EXPECT_EQ(waiting.hint(), lan::kListWait);
  // An empty archive has no pieces to list, so it must be refused at once; a wait would never end.
  EXPECT_EQ(seed.ask(lan::PieceListAsk{digest, "empty.bfs"}).fault(),
            status(SwarmStatus::NoContent));
  std::filesystem::remove("a.bfs");
  // The list is supplied again, so nothing is left to wait for and the missing file itself decides
  // the answer.
  seed.beacon.share(lan::Shared{digest, seed.makeup.archives, {seed.a.kept}});
  EXPECT_EQ(seed.ask(lan::PieceListAsk{digest, "a.bfs"}).fault(), status(SwarmStatus::Unreadable));
  seed.beacon.share(std::nullopt);
  EXPECT_EQ(seed.ask(lan::PieceListAsk{digest, "a.bfs"}).fault(), status(SwarmStatus::NotShared));
}

// Askers that read nothing hold their pieces' uploads: two for one computer, eight in all, and
// one more is told to wait, never refused.
TEST(Swarm, AnUploadPastTheLimitsIsToldToWaitAndOneFromAnotherComputerStillGoes) {
  Seed seed;
  // A sparse archive past 4 GiB, of zeros, whose pieces of 8 MiB fill a socket's buffers.
  const std::uint64_t size = (4ull << 30) + 5;
  // resize_file() needs an existing file: the comma expression creates it through a temporary
  // stream and then yields its name.
  std::filesystem::resize_file((std::ofstream("huge.bfs"), "huge.bfs"), size);
  mods::PieceList list{size, mods::PieceSize(size), {}};
  auto zeros = base::Sha256::of(std::string(list.pieceSize, '\0'));
  // 4 GiB in pieces of 8 MiB makes 512 of zeros, which share one digest, and piece 512 holds the
  // last 5 bytes. The list is built by hand, without reading the file.
  list.digests.assign(mods::PieceCount(size) - 1, zeros);
  list.digests.push_back(base::Sha256::of(std::string(5, '\0')));
  auto huge = lan::ContentOf(list, 1);
  // Entered as a fetch with every piece held, the file is served as a partial one, with no stamp
  // to match and no need to be in the make-up.
  seed.beacon.swarm()->fetching(huge, list, "huge.bfs", lan::PieceMap(list.digests.size(), true));
  auto hold = [&](std::uint32_t from) {
    Connection c(from, {kOne, seed.port}, 4096);
    c.send(lan::SwarmAskBytes(lan::PieceAsk{huge, 0}));
    return c;
  };
  // A 5-byte piece serves as the probe: when a slot is free it is sent at once and leaves no
  // upload hanging.
  auto answer = [&](std::uint32_t from) { return seed.ask(lan::PieceAsk{huge, 512}, from); };
  auto waits = [&](std::uint32_t from) {
    auto got = answer(from);
    return got.state() == State::Wait && got.hint() == lan::kUploadWait;
  };
  const auto head = lan::SwarmAnswerHead(Asked::Piece, list.pieceSize);
  std::vector<Connection> held;
  for (int i = 0; i < 2; ++i) {
    held.push_back(hold(kTwo));
    // The head shows that this upload has begun and holds its slot. Without reading it, the next
    // ask could overtake this one and find a slot still free.
    ASSERT_EQ(held.back().read(lan::kSwarmAnswerHead), head) << i;
  }
  EXPECT_TRUE(waits(kTwo)) << "a third for one computer";
  // kTwo has two, so three more computers with two each bring the total to eight without passing
  // the limit for one.
  for (std::uint32_t from = kThree; held.size() < lan::kMaxUploads; ++from)
    for (int i = 0; i < 2; ++i) {
      held.push_back(hold(from));
      ASSERT_EQ(held.back().read(lan::kSwarmAnswerHead), head) << from;
    }
  // This address has no upload of its own, so only the limit on the total can stop it.
  EXPECT_TRUE(waits(kOne + 20)) << "one past all eight";
  held.pop_back();
  EXPECT_TRUE(waitFor([&] { return answer(kOne + 20).state() == State::Done; }))
      << "once one is gone";
  // The lists and maps are answered meanwhile.
  EXPECT_EQ(seed.ask(lan::PieceListAsk{seed.digest, "a.bfs"}, kOne + 21).state(), State::Done);
}

// A beacon says what its swarm fetches to the addresses it asks, and hears what the launchers
// of its rows fetch, at the ports their rows name.
TEST(Swarm, ABeaconTellsItsFetchesAndHearsOnlyThoseOfItsRows) {
  GameFolder folder;
  Archive a("a.bfs", 2 * kMiB, 'a');
  auto port = freePort();
  lan::Beacon one(lan::BeaconSetup{kOne, port, 50ms});
  lan::Beacon two(lan::BeaconSetup{kTwo, port, 50ms});
  one.add(kTwo);  // two tells its fetches to the address that asked it
  lan::PieceMap held(2);
  held.set(1);
  two.swarm()->fetching(a.content, a.kept.list, "a.bfs.zpart", held);
  EXPECT_TRUE(waitFor([&] {
    return one.swarm()->holders(a.content, lan::Swarm::Clock::now()) ==
           std::vector<lan::SwarmPeer>{{{kTwo, port}, "", 1}};
  }));

  // A computer with no row, and one whose datagram names another port, are heard by no one.
  auto three = Socket::Udp({kThree, port}, false);
  // This row makes instance 0x33 at this port known to the first beacon. Of the three datagrams
  // below, one names an instance with no row, one the wrong port, and one matches.
  lan::Announcement row;
  row.instance = 0x33;
  row.port = port;
  three.sendTo({kOne, port}, lan::Datagram(row));
  auto stranger = lan::FetchingDatagram({0x34, port, {{a.content, 2}}});
  auto elsewhere =
      lan::FetchingDatagram({0x33, static_cast<std::uint16_t>(port + 1), {{a.content, 2}}});
  auto listed = lan::FetchingDatagram({0x33, port, {{a.content, 2}}});
  // Sent anew at each try, since a datagram may be lost. The two holders are the second beacon and
  // 0x33; a stranger let in would make three.
  EXPECT_TRUE(waitFor([&] {
    for (const auto& d : {stranger, listed, elsewhere}) three.sendTo({kOne, port}, d);
    return one.swarm()->holders(a.content, lan::Swarm::Clock::now()).size() == 2;
  }));
  auto holders = one.swarm()->holders(a.content, lan::Swarm::Clock::now());
  EXPECT_EQ(holders.back(), (lan::SwarmPeer{{kThree, port}, "", 2}));
}

}  // namespace
