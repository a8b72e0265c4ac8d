// What this launcher holds of the archives that go in pieces, and who else on the LAN holds
// what: shared by the beacon's threads and the fetches. A fetch tells it each piece it checked
// and asks it whom else to ask; the beacon hears the others' "fetching" datagrams into it,
// tells the LAN what it holds, and answers the piece maps' and the pieces' asks from it. It
// outlives a beacon: the window closed, nothing is heard or answered, and what was fetched is
// passed on again once it opens. Every table in it is bounded.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "base/filestream.h"
#include "base/socket.h"
#include "lan/content.h"
#include "lan/piecechoice.h"
#include "lan/piecemap.h"
#include "lan/pieceprotocol.h"

namespace lan {

// The most pieces that a launcher holding an archive whole offers an asker at a time, fewer for
// an archive of few pieces among many askers: the asker asks again once it has them.
inline constexpr std::size_t kOfferedPieces = 8;

// An archive that the player shares whole, with its list as hashed under its stamp.
struct WholeArchive {
  std::string file;
  base::FileStamp stamp;
  std::uint64_t xxh3 = 0;  // the make-up's
  mods::PieceList list;
};

// A launcher heard fetching a content: where its asks go, its computer's name, and how many
// pieces it says it holds.
struct SwarmPeer {
  base::Endpoint at;
  std::string name;
  std::size_t held = 0;
  bool operator==(const SwarmPeer&) const = default;
};

// Where an asked piece is read from, and what it must be.
struct PieceSource {
  std::string file;
  std::shared_ptr<const mods::PieceList> list;
  std::optional<base::FileStamp> stamp;  // a whole archive's, which it must still have
};

class Swarm {
 public:
  using Clock = std::chrono::steady_clock;

  Swarm();
  Swarm(const Swarm&) = delete;
  Swarm& operator=(const Swarm&) = delete;

  // A fetch under way: its pieces checked so far in its partial data file.
  void fetching(const ContentId& content, const mods::PieceList& list, std::string data,
                const PieceMap& held);
  // Another piece checked and written there.
  void got(const ContentId& content, std::size_t piece);
  // The fetch ended whole: its pieces come from the archive from now on, while the player
  // shares.
  void fetched(const ContentId& content, std::string archive);
  // The fetch ended without the archive: nothing of its partial file goes out any more.
  void ended(const ContentId& content);

  // The archives that the player shares whole; none while not sharing, and then nothing
  // fetched before goes out either.
  void share(std::optional<std::vector<WholeArchive>> archives);

  // A launcher of the players' window says what it fetches.
  void heard(const Fetching& datagram, std::uint32_t ip, const std::string& computer,
             Clock::time_point now);
  // Those heard within kQuiet that hold some of the content.
  std::vector<SwarmPeer> holders(const ContentId& content, Clock::time_point now) const;

  // The answer to a map's ask from that source: what this launcher holds, or, when it holds the
  // archive whole, the pieces it offers the asker (SeedOffer).
  std::string mapAnswer(const PieceMapAsk& ask, std::uint32_t source);
  // Where the asked piece is read from, or why it cannot be.
  std::variant<PieceSource, SwarmStatus> source(const PieceAsk& ask) const;
  void sent(std::uint64_t bytes) { sent_ += bytes; }
  // The bytes of pieces sent so far, for the tests and the benchmark.
  std::uint64_t sentBytes() const { return sent_; }

  // What the datagram says: the fetches under way first, then, while sharing, those ended
  // whole, the latest first.
  std::vector<Holding> holdings() const;
  // Whether a fetch began, got its first piece or ended since the last call.
  bool takeChanged() { return changed_.exchange(false); }

 private:
  struct Own {
    ContentId content;
    std::shared_ptr<const mods::PieceList> list;
    std::string file;  // the partial data, or the archive once whole
    PieceMap held;
    bool whole = false;
  };
  struct Whole {
    ContentId content;
    std::shared_ptr<const mods::PieceList> list;
    std::string file;
    base::FileStamp stamp;
  };
  struct Heard {
    std::uint32_t ip = 0;
    std::uint16_t port = 0;
    std::uint64_t instance = 0;
    std::string computer;
    std::vector<Holding> contents;
    Clock::time_point when;
  };
  // What a seed knows of a content's askers: their latest maps, and the times it offered each
  // piece.
  struct Seeding {
    std::vector<std::pair<std::uint32_t, PieceMap>> known;
    std::vector<std::uint32_t> given;
  };
  Own* own(const ContentId& content);
  const Own* own(const ContentId& content) const;
  const Whole* whole(const ContentId& content) const;
  std::string offer(const ContentId& content, const PieceMap& asker, std::uint32_t source);

  mutable std::mutex mutex_;  // guards what follows
  std::vector<Own> own_;      // in the order begun
  std::optional<std::vector<Whole>> shared_;
  std::vector<Heard> heard_;
  std::map<ContentId, Seeding> seeding_;
  Random random_;
  std::atomic<std::uint64_t> sent_{0};
  std::atomic<bool> changed_{false};
};

// The time that an ask of a piece of that size has as a whole, from the connection to the
// piece's last byte: 5 s for each MiB, as a whole file's pieces have.
std::chrono::milliseconds PieceTime(std::uint32_t pieceSize);

// Answers the piece's ask on the connection within its time: the piece, read from where this
// launcher holds it and checked against its list before it goes, or why not.
void SendPiece(base::Socket& connection, const PieceAsk& ask, Swarm& swarm,
               const std::atomic<bool>& stop);

}  // namespace lan
