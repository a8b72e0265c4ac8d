/*
 * Answers one request at a time on a background thread: the headers of the files asked for, and
 * for a range of them how many others share with each. start() leaves the request under the mutex,
 * in place of one not yet taken, and raises cancel_. run() takes it, lets read() gather the
 * headers and shared() the counts, then puts both into state_ in one step, so that state() copies
 * either an unfinished answer or a whole one.
 */
#include "mods/headerworker.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <unordered_map>

#include "base/cp1251.h"
#include "base/filestream.h"

namespace mods {

struct HeaderWorker::Core {
  struct Known {
    base::FileStamp stamp;
    Header header;
  };
  struct Request {
    std::vector<std::string> files;
    std::size_t firstMod, mods;
  };
  void run();
  std::optional<std::vector<Header>> read(const std::vector<std::string>& files);
  std::vector<int> shared(const Request& request, const std::vector<Header>& headers);
  Header header(const std::string& file);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Request> pending_;
  unsigned long requested_ = 0;
  bool stop_ = false;
  std::atomic<bool> cancel_{false};
  HeaderState state_;
  // Used by the worker's thread alone.
  std::unordered_map<std::string, Known> known_;
  ShareGraph graph_;
};

HeaderWorker::HeaderWorker() : core_(std::make_shared<Core>()) {}

HeaderWorker::~HeaderWorker() {
  {
    std::lock_guard lock(core_->mutex_);
    core_->stop_ = true;
  }
  core_->cancel_ = true;
  core_->wake_.notify_one();
  // The thread holds a shared_ptr to Core of its own, so what it still uses outlives this object.
  if (thread_.joinable()) thread_.detach();
}

unsigned long HeaderWorker::start(std::vector<std::string> files, std::size_t firstMod,
                                  std::size_t mods) {
  std::lock_guard lock(core_->mutex_);
  firstMod = std::min(firstMod, files.size());
  core_->pending_ =
      Core::Request{std::move(files), firstMod, std::min(mods, files.size() - firstMod)};
  core_->cancel_ = true;
  if (!thread_.joinable()) thread_ = std::thread([core = core_] { core->run(); });
  core_->wake_.notify_one();
  return ++core_->requested_;
}

HeaderState HeaderWorker::state() const {
  std::lock_guard lock(core_->mutex_);
  return core_->state_;
}

void HeaderWorker::Core::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || pending_; });
    if (stop_) return;
    Request request = std::move(*pending_);
    pending_.reset();
    unsigned long current = requested_;
    // Cleared under the mutex that start() holds to raise it, as the request is taken: a later
    // request raises it again and cannot be missed.
    cancel_ = false;
    state_ = HeaderState{.request = current, .done = false, .headers = {}, .shared = {}};
    lock.unlock();
    auto headers = read(request.files);
    std::vector<int> counts;
    if (headers) counts = shared(request, *headers);
    lock.lock();
    // A cancelled answer is dropped and state_ stays not done; the wait above then finds the new
    // request or the stop at once.
    if (headers && !cancel_) state_ = {current, true, std::move(*headers), std::move(counts)};
  }
}

std::optional<std::vector<Header>> HeaderWorker::Core::read(const std::vector<std::string>& files) {
  std::vector<Header> headers;
  headers.reserve(files.size());
  for (const auto& file : files) {
    // Checked between files, so a header already being read is finished first.
    if (cancel_) return std::nullopt;
    headers.push_back(header(file));
  }
  return headers;
}

std::vector<int> HeaderWorker::Core::shared(const Request& request,
                                            const std::vector<Header>& headers) {
  // An archive that cannot be read now shares nothing, whatever it held before.
  std::vector<std::string> names;
  const std::size_t end = request.firstMod + request.mods;
  for (std::size_t i = request.firstMod; i < end; ++i)
    if (headers[i].listing) {
      graph_.add(headers[i].file, headers[i].listing);
      names.push_back(headers[i].file);
    }
  std::vector<int> counts = graph_.counts(names), all;
  // counts has a number for each readable mod only; next steps over those. With the second of
  // three unreadable, {1, 1} becomes {1, 0, 1}.
  std::size_t next = 0;
  for (std::size_t i = request.firstMod; i < end; ++i)
    all.push_back(headers[i].listing ? counts[next++] : 0);
  return all;
}

// The stamp is taken before the header is read: a change made meanwhile shows as a new stamp
// next time, and the header is read again.
Header HeaderWorker::Core::header(const std::string& file) {
  auto stamp = base::fileStamp(file);
  if (stamp) {
    auto it = known_.find(file);
    if (it != known_.end() && it->second.stamp == *stamp) return it->second.header;
  }
  Header header{file, nullptr, ""};
  try {
    header.listing = std::make_shared<const BfsListing>(ReadBfs(file));
  } catch (const BfsError& e) {
    header.error = e.what();
  } catch (const std::bad_alloc&) {
    header.error = "не хватает памяти"_cp;
  }
  // A failure is kept too, so a damaged archive is not parsed again until its stamp changes.
  // Without a stamp nothing is kept, and the next request tries anew.
  if (stamp) known_[file] = {*stamp, header};
  return header;
}

}  // namespace mods
