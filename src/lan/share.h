// The sharing side of an archive's transfer: answers one ask on a connection with the bytes of
// one archive of the make-up that this launcher announces, or with a refusal. It sends nothing
// but such a file of the game folder (the current directory): no path, no listing. The file is
// read with the sharing of the launcher's other reads, and a file that no longer has the size
// and digest of its make-up is refused, or cut before its last piece when it changes midway.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/socket.h"
#include "lan/pieceprotocol.h"
#include "lan/pool.h"
#include "lan/swarm.h"
#include "lan/transfer.h"
#include "mods/digestfile.h"
#include "mods/makeup.h"

namespace lan {

inline constexpr std::size_t kMaxTransfers = 4;
// So that one computer never holds every transfer.
inline constexpr std::size_t kTransfersPerSource = 2;

// What a launcher shares while its player lets it: the make-up it announces, and the piece
// lists of its archives, each as hashed under its file's stamp.
struct Shared {
  std::uint64_t makeup = 0;  // MakeupDigest
  std::vector<mods::FileFacts> archives;
  std::vector<mods::KnownPieces> lists;
};
Shared SharedOf(const mods::Makeup& makeup);

// How long an asker waits for a list that is still being hashed before it asks again.
inline constexpr auto kListWait = std::chrono::seconds(1);

// The answer to a piece list's ask: refused as an archive's ask is, "wait" while the archive's
// list is not there yet, and the archive changed when its file no longer has the list's stamp
// or its size is not the make-up's.
std::string PieceListAnswer(const PieceListAsk& ask, const std::optional<Shared>& shared);
// The archives shared whole that have their lists, as the swarm serves their pieces.
std::vector<WholeArchive> WholeArchivesOf(const Shared& shared);

// Answers the ask: none for a launcher that does not share now. Each piece is sent within the
// time-out as a whole; stop ends the transfer early, as a cut one.
void ShareArchive(base::Socket& connection, const FileAsk& ask, const std::optional<Shared>& shared,
                  std::chrono::milliseconds timeOut, const std::atomic<bool>& stop);

// Asks the launcher at that endpoint for the archive and hands its bytes to write, in order, as
// they come: the fault in Russian, empty once the whole file came with the size and digest of
// the make-up. The connection and the ask have the time-out, and so has each piece of the
// answer as a whole, the first with the answer's head, so that a trickle never renews it;
// write's false (the disk is full) and stop end it.
std::string FetchArchive(base::Endpoint at, const FileAsk& ask, const mods::FileFacts& facts,
                         const std::function<bool(std::string_view)>& write,
                         std::chrono::milliseconds timeOut,
                         const std::atomic<bool>* stop = nullptr);

// Fetches the archive into the game folder under its name, which ArchiveNameFault must take:
// into a temporary file of its own, moved into place only once its size and digest are those
// of the make-up. After any fault the folder holds what it held before. progress hears the
// bytes done so far. The fault in Russian, empty once the archive is in place.
std::string FetchInto(base::Endpoint at, std::uint64_t makeup, const mods::FileFacts& facts,
                      std::chrono::milliseconds timeOut, const std::atomic<bool>* stop = nullptr,
                      const std::function<void(std::uint64_t)>& progress = {});

// The transfers of a launcher, each on a thread of its own, at most kMaxTransfers at once and
// kTransfersPerSource for one source address. Its end ends the transfers running, at once,
// and waits for their threads.
class Sharer {
 public:
  explicit Sharer(std::chrono::milliseconds timeOut) : timeOut_(timeOut) {}

  // What the next asks are answered from; none while the player does not share.
  void share(std::optional<Shared> shared);
  // Answers the ask from that source on a thread of its own, or refuses it at once while the
  // limits are reached; stop ends the refusal's send.
  void serve(std::shared_ptr<base::Socket> connection, std::uint32_t source, const FileAsk& ask,
             const std::atomic<bool>* stop = nullptr);
  // The answer to a piece list's ask, from what is shared now.
  std::string listAnswer(const PieceListAsk& ask);

 private:
  const std::chrono::milliseconds timeOut_;
  std::mutex mutex_;  // guards shared_
  std::optional<Shared> shared_;
  ConnectionPool transfers_{kMaxTransfers, kTransfersPerSource};  // last, so that it ends first
};

}  // namespace lan
