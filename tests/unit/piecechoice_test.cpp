#include "lan/piecechoice.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace {

using Set = std::set<std::size_t>;

// A map from its pieces as digits, "1010" holding the first and the third.
lan::PieceMap mapOf(std::string_view bits) {
  lan::PieceMap map(bits.size());
  for (std::size_t i = 0; i < bits.size(); ++i) map.set(i, bits[i] == '1');
  return map;
}

Set piecesOf(const lan::PieceMap& map) {
  Set pieces;
  for (std::size_t i = 0; i < map.count(); ++i)
    if (map.has(i)) pieces.insert(i);
  return pieces;
}

struct Peer {
  const char *holds, *asked;
};

TEST(NextPiece, IsTheRarestThatIsAskedOfNobodyAtRandomAmongEquals) {
  struct Case {
    const char* what;
    const char* held;
    std::vector<Peer> peers;
    std::size_t peer;
    Set choices;  // every one of them, and no other, over many draws
  } cases[] = {
      {"the rarest of the peer's",
       "1000",
       {{"1111", "0000"}, {"0110", "0000"}, {"0010", "0000"}},
       0,
       {3}},
      {"the rarest of another's",
       "1000",
       {{"1111", "0000"}, {"0110", "0000"}, {"0010", "0000"}},
       1,
       {1}},
      {"all as rare",
       "0000",
       {{"1111", "0000"}, {"1100", "0000"}, {"0011", "0000"}},
       0,
       {0, 1, 2, 3}},
      {"not one asked of another",
       "1000",
       {{"1111", "0001"}, {"0110", "0000"}, {"0011", "0000"}},
       2,
       {2}},
      {"not one asked of it", "1000", {{"1111", "0001"}, {"0110", "0000"}}, 0, {1, 2}},
      {"nothing it holds is free", "1000", {{"1111", "0001"}, {"0001", "0000"}}, 1, {}},
      {"nothing it holds is lacking", "1100", {{"1111", "0000"}, {"1100", "0000"}}, 1, {}},
      {"whole", "1111", {{"1111", "0000"}}, 0, {}},
      {"the end game: asked of another", "1110", {{"1111", "0001"}, {"0001", "0000"}}, 1, {3}},
      {"the end game: not twice of one", "1100", {{"1111", "0011"}, {"0011", "0010"}}, 1, {3}},
      {"the end game: the rarest",
       "1000",
       {{"1111", "0111"}, {"0111", "0000"}, {"0110", "0000"}},
       1,
       {3}},
      {"no such peer", "0000", {{"1111", "0000"}}, 1, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<lan::PeerPieces> peers;
    for (const auto& p : c.peers) peers.push_back({mapOf(p.holds), mapOf(p.asked)});
    lan::Random random(7);
    Set chosen;
    for (int draw = 0; draw < 200; ++draw)
      if (auto piece = lan::NextPiece(mapOf(c.held), peers, c.peer, random)) chosen.insert(*piece);
    EXPECT_EQ(chosen, c.choices);
  }
}

TEST(SeedOffer, IsWhatTheAskerLacksWithTheFewestCopiesAtRandomAmongEquals) {
  struct Case {
    const char* what;
    const char* asker;
    std::vector<const char*> known;
    std::vector<std::uint32_t> given;
    std::size_t limit;
    Set always, sometimes;  // in every offer; in some, all of them
  } cases[] = {
      {"none given yet", "000000", {}, {}, 2, {}, {0, 1, 2, 3, 4, 5}},
      {"not what it holds", "111100", {}, {}, 4, {4, 5}, {}},
      {"none given before given",
       "100000",
       {"011000", "001000"},
       {1, 1, 1, 0, 0, 0},
       2,
       {},
       {3, 4, 5}},
      {"then the fewest copies",
       "100000",
       {"011000", "001000"},
       {1, 1, 1, 0, 0, 0},
       4,
       {3, 4, 5},
       {1}},
      {"a copy held counts as one given",
       "000000",
       {"110000", "100000"},
       {0, 0, 0, 1, 1, 1},
       4,
       {2},
       {1, 3, 4, 5}},
      {"given more than held", "000000", {"100000"}, {3, 0, 2, 2, 2, 2}, 1, {1}, {}},
      {"nothing lacking", "111111", {}, {}, 3, {}, {}},
      {"nothing wanted", "000000", {}, {}, 0, {}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<lan::PieceMap> known;
    for (auto k : c.known) known.push_back(mapOf(k));
    auto asker = mapOf(c.asker);
    std::size_t lacking = asker.count() - asker.held();
    lan::Random random(11);
    Set seen;
    for (int draw = 0; draw < 200; ++draw) {
      Set offer = piecesOf(lan::SeedOffer(asker, known, c.given, c.limit, random));
      EXPECT_EQ(offer.size(), std::min(c.limit, lacking));
      EXPECT_TRUE(std::includes(offer.begin(), offer.end(), c.always.begin(), c.always.end()));
      for (auto piece : offer)
        if (!c.always.contains(piece)) seen.insert(piece);
    }
    EXPECT_EQ(seen, c.sometimes);
  }
}

// A swarm in rounds: every launcher sends at most one piece a round and every fetcher takes at
// most one, as over links of one rate. Each fetcher asks a free source that has a piece for it,
// the seed offering one piece to each asker.
struct Swarm {
  std::size_t pieces, rounds = 0;
  std::vector<lan::PieceMap> fetchers;
  std::vector<std::uint32_t> given;
  std::uint64_t seedSent = 0;
  lan::Random random{5};

  Swarm(std::size_t n, std::size_t count)
      : pieces(count), fetchers(n, lan::PieceMap(count)), given(count, 0) {}

  bool whole() const {
    return std::all_of(fetchers.begin(), fetchers.end(), [](auto& f) { return f.whole(); });
  }

  // The sources as fetcher f sees them: the seed first, then the other fetchers.
  std::vector<lan::PeerPieces> sourcesOf(std::size_t f) {
    std::vector<lan::PeerPieces> sources;
    lan::PieceMap none(pieces);
    sources.push_back({lan::SeedOffer(fetchers[f], fetchers, given, 4, random), none});
    for (std::size_t g = 0; g < fetchers.size(); ++g)
      if (g != f) sources.push_back({fetchers[g], none});
    return sources;
  }

  void round() {
    std::vector<std::pair<std::size_t, std::size_t>> arriving;  // fetcher, piece
    std::vector<bool> sending(fetchers.size() + 1, false);      // the seed, then each fetcher
    std::vector<std::size_t> order(fetchers.size());
    for (std::size_t f = 0; f < order.size(); ++f) order[f] = f;
    std::shuffle(order.begin(), order.end(), random);
    for (auto f : order) {
      auto sources = sourcesOf(f);
      std::vector<std::size_t> tries(sources.size());
      for (std::size_t s = 0; s < tries.size(); ++s) tries[s] = s;
      std::shuffle(tries.begin(), tries.end(), random);
      for (auto s : tries) {
        std::size_t sender = s == 0 ? 0 : (s <= f ? s : s + 1);  // the fetcher's own place skipped
        if (sending[sender]) continue;
        auto piece = lan::NextPiece(fetchers[f], sources, s, random);
        if (!piece) continue;
        sending[sender] = true;
        arriving.push_back({f, *piece});
        if (s == 0) ++given[*piece], ++seedSent;
        break;
      }
    }
    for (auto [f, piece] : arriving) fetchers[f].set(piece);
    ++rounds;
  }
};

// A seed that offered every asker the same first pieces would send each about twice or more
// here, and take as many rounds.
TEST(SwarmOfFetchers, TheSeedSendsEachPieceAboutOnceAsTheSwarmGrows) {
  constexpr std::size_t kPieces = 64;
  for (std::size_t n : {1, 2, 4, 8, 16, 32}) {
    SCOPED_TRACE(n);
    Swarm swarm(n, kPieces);
    while (!swarm.whole() && swarm.rounds < 10 * kPieces) swarm.round();
    EXPECT_TRUE(swarm.whole());
    EXPECT_LE(swarm.seedSent, kPieces * 3 / 2);
    EXPECT_LE(swarm.rounds, kPieces * 3 / 2) << "a lone fetcher takes " << kPieces;
  }
}

}  // namespace
