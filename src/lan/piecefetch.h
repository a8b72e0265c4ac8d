// One archive fetched in pieces into the game folder (the current directory), with no window:
// the piece list from the launcher whose make-up is compared, and only from it, checked against
// the make-up; the pieces from it and from every launcher that its swarm heard holding some,
// several at once, the rarest first; each piece's SHA-256 checked before it is written, kept
// or passed on. The checked pieces go into the archive's partial file beside a record of them,
// so that a fetch cut by anything goes on where it stopped; at the end the whole file is
// checked against the make-up's size and XXH3-64 and moved into place under the archive's name,
// and the partial file and record go. A launcher that knows no pieces (it closes the list's ask
// without a word) sends the archive whole, as before.
//
// A peer that sends a wrong piece is dropped for the fetch and named; one that claims a piece
// and does not give it costs a time-out and is asked no more; every ask is bounded as a whole.
// After any fault the folder holds what it held, plus at most the partial file and record.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/socket.h"
#include "lan/swarm.h"
#include "mods/makeup.h"

namespace lan {

struct PieceFetch {
  base::Endpoint chosen;     // whose make-up is compared: the only launcher whose list counts
  std::uint64_t makeup = 0;  // MakeupDigest of that make-up
  mods::FileFacts facts;     // the archive as it gives it; its name ArchiveNameFault takes
  // The time an ask of a list or a map has as a whole, and that of a piece for each MiB.
  std::chrono::milliseconds timeOut = std::chrono::seconds(5);
  std::uint32_t from = 0;  // the address the asks go out from; 0 for any
  bool old = false;        // that launcher is known to know no pieces: the archive comes whole
};

// How far a fetch has come, as it goes.
struct PieceFetchNews {
  std::uint64_t done = 0;            // bytes of the archive held, those kept from before included
  std::uint64_t total = 0;           // the archive's size
  std::uint64_t came = 0;            // bytes that came in this fetch
  std::size_t sources = 0;           // the launchers that pieces came from in this fetch
  bool waiting = false;              // every launcher that holds what is missing said to wait
  std::vector<std::string> dropped;  // the launchers dropped for a wrong piece, by name
};

struct PieceFetchResult {
  std::string fault;       // in Russian; empty once the archive is in place
  bool old = false;        // the other launcher knows no pieces: it was asked for the archive whole
  std::uint64_t kept = 0;  // bytes of pieces kept from a partial file and checked again
  std::uint64_t came = 0;  // bytes of pieces that came in this fetch, each checked
  std::size_t sources = 0;
  std::vector<std::string> dropped;
};

// Fetches the archive; the swarm, when given, tells whom else to ask and passes the pieces on
// while the fetch runs and, while its player shares, afterwards. stop ends it early, as a cut;
// news hears how far it came, on the calling thread, a few times a second.
PieceFetchResult FetchInPieces(const PieceFetch& fetch, Swarm* swarm = nullptr,
                               const std::atomic<bool>* stop = nullptr,
                               const std::function<void(const PieceFetchNews&)>& news = {});

}  // namespace lan
