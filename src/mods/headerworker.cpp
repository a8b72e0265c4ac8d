#include "mods/headerworker.h"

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
  void run();
  std::optional<std::vector<Header>> read(const std::vector<std::string>& files);
  Header header(const std::string& file);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<std::vector<std::string>> pending_;
  unsigned long requested_ = 0;
  bool stop_ = false;
  std::atomic<bool> cancel_{false};
  HeaderState state_;
  // Used by the worker's thread alone.
  std::unordered_map<std::string, Known> known_;
};

HeaderWorker::HeaderWorker() : core_(std::make_shared<Core>()) {}

HeaderWorker::~HeaderWorker() {
  {
    std::lock_guard lock(core_->mutex_);
    core_->stop_ = true;
  }
  core_->cancel_ = true;
  core_->wake_.notify_one();
  if (thread_.joinable()) thread_.detach();
}

unsigned long HeaderWorker::start(std::vector<std::string> files) {
  std::lock_guard lock(core_->mutex_);
  core_->pending_ = std::move(files);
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
    std::vector<std::string> files = std::move(*pending_);
    pending_.reset();
    unsigned long current = requested_;
    cancel_ = false;
    state_ = HeaderState{.request = current, .done = false, .headers = {}};
    lock.unlock();
    auto headers = read(files);
    lock.lock();
    if (headers && !cancel_) state_ = {current, true, std::move(*headers)};
  }
}

std::optional<std::vector<Header>> HeaderWorker::Core::read(const std::vector<std::string>& files) {
  std::vector<Header> headers;
  headers.reserve(files.size());
  for (const auto& file : files) {
    if (cancel_) return std::nullopt;
    headers.push_back(header(file));
  }
  return headers;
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
  if (stamp) known_[file] = {*stamp, header};
  return header;
}

}  // namespace mods
