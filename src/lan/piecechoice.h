// Which pieces go where, as pure functions over piece maps. A fetcher asks each peer for the
// piece it lacks that the fewest peers hold, at random among equals, and never for one already
// asked of anyone until only such pieces are left (the end game). The launcher the archive
// comes from, the seed, offers each asker the pieces that the fewest launchers hold or were
// given yet, so that it sends each byte about once and the fetchers pass on the rest.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <random>
#include <span>

#include "lan/piecemap.h"

namespace lan {

using Random = std::mt19937_64;

// What a fetcher knows of one peer: the pieces its map says it holds (of the seed, those it
// offers this fetcher), and the pieces asked of it now.
struct PeerPieces {
  PieceMap holds;
  PieceMap asked;
};

// The piece to ask that peer for next; none when it holds nothing to ask for now. All maps are
// of one count.
std::optional<std::size_t> NextPiece(const PieceMap& held, std::span<const PeerPieces> peers,
                                     std::size_t peer, Random& random);

// The pieces that the seed offers an asker, at most limit: of those it lacks, the ones with the
// fewest copies, a copy being a launcher whose known map holds it or a time the seed gave it
// (offered or sent; given holds a count a piece), at random among equals.
PieceMap SeedOffer(const PieceMap& askerHolds, std::span<const PieceMap> known,
                   std::span<const std::uint32_t> given, std::size_t limit, Random& random);

}  // namespace lan
