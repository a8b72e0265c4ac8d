// The archives of another player's make-up that this player lacks or holds with other content,
// fetched from that player's launcher one after another, off the window's thread. An archive
// replaced is first moved into the game folder's subfolder of old mods, and moved back when its
// successor does not arrive whole.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/socket.h"
#include "base/worker.h"
#include "lan/transfer.h"
#include "mods/makeup.h"

namespace lan {

// The subfolder of the game folder that keeps the archives replaced; the mod list's search does
// not look into folders.
std::string OldModsFolder();

struct Missing {
  mods::FileFacts facts;  // as the other player's make-up gives them
  std::string replaces;   // this player's archive of that name with other content, if any
};
// The rows "только у другого игрока" and "другое содержимое" of archives whose names
// ArchiveNameFault takes, so never a game file nor patch1.bfs, in the rows' order. exists tells
// whether the folder holds a file of a name, which the fetch then replaces.
std::vector<Missing> MissingOf(const std::vector<mods::CompareRow>& rows,
                               const mods::Makeup& theirs,
                               const std::function<bool(const std::string&)>& exists);

// The words for a size: "512 байт", "1,5 МБ".
std::string SizeText(std::uint64_t bytes);

struct FetchNews {
  std::string file;  // the archive under way
  std::uint64_t done = 0, total = 0;
  std::chrono::steady_clock::duration spent{};
};
struct FetchResult {
  std::vector<std::string> fetched;  // the archives put in place, in order
  std::string fault;                 // why the rest did not come, in Russian; empty when all came
  bool cancelled = false;            // then the fault is the cut transfer's
};

// Posts a task to the window's thread.
using PostTask = std::function<void(std::function<void()>)>;

class MissingFetcher {
 public:
  // news and done run on the window's thread; news is coalesced, so that a fast transfer never
  // floods the window.
  MissingFetcher(PostTask post, std::function<void(FetchNews)> news,
                 std::function<void(FetchResult)> done);
  ~MissingFetcher();
  MissingFetcher(const MissingFetcher&) = delete;
  MissingFetcher& operator=(const MissingFetcher&) = delete;

  void start(base::Endpoint at, std::uint64_t makeup, std::vector<Missing> archives);
  // The transfer under way stops within a second and leaves nothing partial; done then hears
  // of it once the archive moved aside is back, so that the folder can be read again.
  void cancel();

 private:
  struct Job {
    base::Endpoint at;
    std::uint64_t makeup = 0;
    std::vector<Missing> archives;
  };
  struct Shared;
  static FetchResult run(Shared& shared, const Job& job);

  std::shared_ptr<Shared> shared_;
  base::Worker<Job, FetchResult> worker_;
};

}  // namespace lan
