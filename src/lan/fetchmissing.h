// The archives of another player's make-up that this player lacks or holds with other content,
// fetched from that player's launcher one after another, off the window's thread, each in
// pieces from every launcher that holds some (piecefetch.h), or whole from a launcher that
// knows no pieces. An archive replaced is first moved into the game folder's subfolder of old
// mods, under a name that nothing there has, and moved back when its successor does not arrive
// whole; the pieces that came stay in its partial file, for the next fetch to go on from.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "base/files.h"
#include "base/socket.h"
#include "base/worker.h"
#include "lan/swarm.h"
#include "lan/transfer.h"
#include "mods/makeup.h"

namespace lan {

// The subfolder of the game folder that keeps the archives replaced; the mod list's search does
// not look into folders. A name of the launcher's own, in Windows-1251.
std::string OldModsFolder();

struct Missing {
  mods::FileFacts facts;      // as the other player's make-up gives them
  std::string replaces;       // this player's archive of that name with other content, if any
  std::uint64_t partial = 0;  // the bytes that its partial file holds already
};
struct MissingList {
  std::vector<Missing> archives;
  int unfit = 0;  // left out for a name that no file may have
};
// The rows "только у другого игрока" and "другое содержимое", each name (letter case aside)
// once, of archives whose names ArchiveNameFault takes, so never a game file nor patch1.bfs, in
// the rows' order. exists tells whether the folder holds a file of a name, which the fetch then
// replaces.
MissingList MissingOf(const std::vector<mods::CompareRow>& rows, const mods::Makeup& theirs,
                      const std::function<bool(const std::string&)>& exists);

// A text with its full stop at the end, as a line of several sentences needs it.
std::string Sentence(std::string text);

// The words for a size: "512 байт", "1,5 МБ".
std::string SizeText(std::uint64_t bytes);

// Why the archives cannot come onto a drive of that space, in Russian; empty when they fit.
// Sizes that no file system holds (one archive larger than the whole drive, or all of them
// past 2^63 bytes) are refused as well as too little free space; what their partial files hold
// already needs no more room. A drive the system cannot tell about is taken to have room.
std::string SpaceFault(const std::vector<Missing>& archives, std::optional<base::DiskSpace> disk);

struct FetchNews {
  std::string file;                   // the archive under way
  std::uint64_t done = 0, total = 0;  // of all the archives: held so far, and in all
  std::chrono::steady_clock::duration spent{};
  std::uint64_t fileDone = 0, fileTotal = 0;  // of the archive under way
  std::uint64_t came = 0;   // the bytes that came since the fetch began, kept ones not counted
  std::size_t sources = 0;  // the launchers that the archive under way came from so far
  bool waiting = false;     // every launcher that holds the rest said to wait
  std::vector<std::string> dropped = {};  // the launchers dropped for a wrong piece, by name
};
// The progress line, in two: the archive under way and all of them; then the rate, how many
// players it comes from and the time left, or what it waits for, and whom it dropped.
std::string NewsText(const FetchNews& news);
// An archive replaced, and the name it got in the old mods' folder.
struct KeptAside {
  std::string file, as;
  bool operator==(const KeptAside&) const = default;
};
struct FetchResult {
  std::vector<std::string> fetched;  // the archives put in place, in order
  std::vector<KeptAside> kept;       // the archives they replaced, in the old mods' folder
  std::string fault;       // why the rest did not come, in Russian, a sentence; empty when all came
  bool cancelled = false;  // then the fault is the cut transfer's
  std::vector<std::string> dropped = {};  // the launchers dropped for a wrong piece, by name
};
// The window's line once a fetch ended: how many came, why the rest did not, where an old
// archive went when its own name was taken in the old mods' folder, how many names were
// left out (unfit), and what to do next.
std::string FetchEndText(const FetchResult& result, int unfit);

// Posts a task to the window's thread.
using PostTask = std::function<void(std::function<void()>)>;

// How long the end of a fetcher waits for its fetch to stop: many times the transfer's own
// stop, at most one piece's write and a move back.
inline constexpr auto kEndBound = std::chrono::seconds(5);

class MissingFetcher {
 public:
  // news and done run on the window's thread; news is coalesced, so that a fast transfer never
  // floods the window.
  MissingFetcher(PostTask post, std::function<void(FetchNews)> news,
                 std::function<void(FetchResult)> done);
  // Unlike other workers, ends with a bounded wait: the fetch under way is cancelled, and the
  // folder is as the cancel leaves it (the archive moved aside back in place, at most the
  // partial file of the one under way) once it returns, unless a step of the fetch is stuck for
  // longer than kEndBound.
  ~MissingFetcher();
  MissingFetcher(const MissingFetcher&) = delete;
  MissingFetcher& operator=(const MissingFetcher&) = delete;

  // The swarm, when given, tells whom else to ask and passes the pieces on.
  void start(base::Endpoint at, std::uint64_t makeup, std::vector<Missing> archives,
             std::shared_ptr<Swarm> swarm = nullptr);
  // The transfer under way stops within a second, its checked pieces kept in its partial file;
  // done then hears of it once the archive moved aside is back, so that the folder can be read
  // again.
  void cancel();

 private:
  struct Job {
    base::Endpoint at;
    std::uint64_t makeup = 0;
    std::vector<Missing> archives;
    std::shared_ptr<Swarm> swarm;
  };
  struct Shared;
  static FetchResult run(Shared& shared, const Job& job);

  std::shared_ptr<Shared> shared_;
  base::Worker<Job, FetchResult> worker_;
};

}  // namespace lan
