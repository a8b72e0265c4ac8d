/*
 * Chooses pieces by scarcity: NextPiece picks one to ask a peer for, SeedOffer a set to offer an
 * asker. Neither records its choice, so the caller must mark the piece asked, or count it as
 * given, before the next call, or the same piece may be chosen again. The one thing they change is
 * the caller's random generator, so calls that share it must not overlap.
 */
#include "lan/piecechoice.h"

#include <algorithm>
#include <tuple>
#include <vector>

namespace lan {

namespace {

// Of the candidates that pass, the one with the fewest copies, each of the equals as likely.
template <class Copies, class Passes>
std::optional<std::size_t> rarest(const std::vector<std::size_t>& candidates, Copies copies,
                                  Passes passes, Random& random) {
  std::optional<std::size_t> chosen;
  std::uint32_t fewest = 0;
  // How many candidates tie so far. The second replaces the choice with chance 1/2 and the third
  // with 1/3, so the first of three survives with 1/2 × 2/3 = 1/3, like the others.
  std::uint64_t equals = 0;
  for (auto i : candidates) {
    if (!passes(i)) continue;
    std::uint32_t n = copies(i);
    if (!chosen || n < fewest)
      chosen = i, fewest = n, equals = 1;
    else if (n == fewest && std::uniform_int_distribution<std::uint64_t>(0, equals++)(random) == 0)
      chosen = i;
  }
  return chosen;
}

}  // namespace

// Only the pieces that the peer could give are weighed: late in a fetch they are few.
std::optional<std::size_t> NextPiece(const PieceMap& held, std::span<const PeerPieces> peers,
                                     std::size_t peer, Random& random) {
  if (peer >= peers.size()) return std::nullopt;
  const PeerPieces& from = peers[peer];
  std::vector<std::size_t> candidates;
  for (std::size_t i = 0; i < held.count(); ++i)
    if (!held.has(i) && from.holds.has(i)) candidates.push_back(i);
  auto copies = [&](std::size_t i) {
    return static_cast<std::uint32_t>(
        std::count_if(peers.begin(), peers.end(), [&](const auto& p) { return p.holds.has(i); }));
  };
  auto askedOfAnyone = [&](std::size_t i) {
    return std::any_of(peers.begin(), peers.end(), [&](const auto& p) { return p.asked.has(i); });
  };
  auto free = [&](std::size_t i) { return !askedOfAnyone(i); };
  if (auto piece = rarest(candidates, copies, free, random)) return piece;
  // Looks at all pieces lacked, not just this peer's: one that nobody has been asked for holds off
  // double asking, even if this peer cannot give it.
  for (std::size_t i = 0; i < held.count(); ++i)
    if (!held.has(i) && !askedOfAnyone(i)) return std::nullopt;  // not yet the end game
  // Keeps two lanes to one peer from fetching the same piece.
  auto notAskedOfIt = [&](std::size_t i) { return !from.asked.has(i); };
  return rarest(candidates, copies, notAskedOfIt, random);
}

PieceMap SeedOffer(const PieceMap& askerHolds, std::span<const PieceMap> known,
                   std::span<const std::uint32_t> given, std::size_t limit, Random& random) {
  const std::size_t count = askerHolds.count();
  std::vector<std::tuple<std::uint32_t, std::uint64_t, std::size_t>> candidates;
  for (std::size_t i = 0; i < count; ++i) {
    if (askerHolds.has(i)) continue;
    std::uint32_t copies = i < given.size() ? given[i] : 0, holding = 0;
    for (const auto& map : known) holding += map.has(i);
    // The larger count, not the sum: a launcher given a piece may also show it in its map and
    // would count twice. The random number breaks ties ahead of the index.
    candidates.emplace_back(std::max(copies, holding), random(), i);
  }
  // Keeps the sort's middle within the candidates when the asker lacks fewer than limit.
  limit = std::min(limit, candidates.size());
  std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(limit),
                    candidates.end());
  PieceMap offer(count);
  for (std::size_t k = 0; k < limit; ++k) offer.set(std::get<2>(candidates[k]));
  return offer;
}

}  // namespace lan
