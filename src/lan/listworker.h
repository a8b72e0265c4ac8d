// The piece lists of the archives that a launcher shares, off the window's thread: a list that
// the digest file keeps under the file's current stamp is taken as it is, any other archive is
// read once and hashed. Built on base::Worker: a new request cancels the one in progress, and
// each answer is delivered once.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/worker.h"
#include "mods/digestfile.h"

namespace lan {

struct ListsRequest {
  std::vector<std::string> files;        // the archives shared, each once
  std::vector<mods::KnownPieces> known;  // the lists on file
};
struct ListsAnswer {
  unsigned long request = 0;
  // A list for each archive that could be read whole and has pieces (not empty, at most 32 GiB),
  // with the stamp it kept throughout.
  std::vector<mods::KnownPieces> lists;
};

class ListWorker {
 public:
  // Answers arrive on the worker's thread.
  explicit ListWorker(std::function<void(ListsAnswer)> answer);
  unsigned long start(ListsRequest request) { return worker_.start(std::move(request)); }
  void cancel() { worker_.cancel(); }

 private:
  base::Worker<ListsRequest, ListsAnswer> worker_;
};

// The step itself: the lists of those files, the known ones taken while their files keep their
// stamps, the rest hashed.
std::vector<mods::KnownPieces> ListsOf(const ListsRequest& request,
                                       const std::atomic<bool>& cancel);
// The known ones alone, which take no reading.
std::vector<mods::KnownPieces> KeptListsOf(const ListsRequest& request);

}  // namespace lan
