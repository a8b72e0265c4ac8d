// The archives' file lists, read off the window's thread, and how many of the checked mods
// share paths with each. Each archive's list is kept by its file name, size and last write,
// as the digests are, and the mods' lists in a share graph, so a check mark or a reorder reads
// no header again and counts over the mods' neighbours only. A new request cancels the one in
// progress; the window polls state().
#pragma once

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "mods/bfs.h"
#include "mods/overlap.h"

namespace mods {

struct Header {
  std::string file;
  std::shared_ptr<const BfsListing> listing;  // none when it could not be read
  std::string error;                          // then why, as the reader words it
};

struct HeaderState {
  unsigned long request = 0;  // the request this state answers
  bool done = false;
  std::vector<Header> headers;  // done: one per file asked for, in order
  std::vector<int> shared;      // done: for each mod asked about, how many of the others share
};

class HeaderWorker {
 public:
  HeaderWorker();
  // Waits for nothing: a header being read finishes on the worker's own thread, which then ends.
  ~HeaderWorker();
  HeaderWorker(const HeaderWorker&) = delete;
  HeaderWorker& operator=(const HeaderWorker&) = delete;

  // Starts on the headers of these files and returns the request's number. The mods files
  // from firstMod on are the ones whose shared counts the answer gives.
  unsigned long start(std::vector<std::string> files, std::size_t firstMod = 0,
                      std::size_t mods = 0);
  HeaderState state() const;

 private:
  struct Core;
  std::shared_ptr<Core> core_;
  std::thread thread_;
};

}  // namespace mods
