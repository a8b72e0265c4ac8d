// The archives' file lists, read off the window's thread: how many of the checked mods share
// paths with each, and the files of the archive that the files window shows against the
// others. Each archive's list is kept by its file name, size and last write, as the digests
// are, and the mods' lists in a share graph, so a check mark or a reorder reads no header
// again and counts over the mods' neighbours only. Built on base::Worker: a new request
// cancels the one in progress, and each answer is delivered once.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/worker.h"
#include "mods/bfs.h"
#include "mods/overlap.h"

namespace mods {

struct Header {
  std::string file;
  std::shared_ptr<const BfsListing> listing;  // none when it could not be read
  std::string error;                          // then why, as the reader words it
};

struct HeaderRequest {
  std::vector<std::string> game;    // the game's archives, by file name
  std::vector<std::string> mods;    // the checked mods' archives, in load order
  std::vector<std::string> listed;  // every archive of the mod list: their lists are kept
  std::string shown;                // the archive that the files window shows; "" for none
};

// The shown archive's files against the game's archives and the checked mods that were read.
struct FilesView {
  Header archive;
  std::vector<Source> sources;  // the game's by file name, the mods by their list's names
  std::size_t which = 0;        // the shown archive among the sources, when read
  Report report;                // what it shares, when read
  // What the sources and the report point into.
  std::vector<std::shared_ptr<const BfsListing>> listings;
};

struct HeaderAnswer {
  std::vector<Header> mods;        // one per checked mod asked about, in order
  std::vector<int> shared;         // for each, how many of the other mods share paths with it
  std::optional<FilesView> shown;  // when an archive was shown
};

class HeaderWorker {
 public:
  using Answer = std::function<void(base::Reply<HeaderAnswer>)>;
  // Answers arrive on the worker's thread; one that throws comes as the reply's error.
  explicit HeaderWorker(Answer answer);
  // Starts on a request and returns its number.
  unsigned long start(HeaderRequest request) { return worker_.start(std::move(request)); }

 private:
  struct Lists;  // what the step keeps between requests
  base::Worker<HeaderRequest, HeaderAnswer> worker_;
};

}  // namespace mods
