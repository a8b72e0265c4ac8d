/*
 * Serves each connection it takes on a thread of its own, within a total and a per-source limit.
 * Finished threads are joined at the next run, the rest by the destructor.
 */
#include "lan/pool.h"

#include <algorithm>

namespace lan {

ConnectionPool::~ConnectionPool() {
  std::lock_guard lock(mutex_);
  stop_ = true;
  // All are shut down before any join, so that no thread blocked on its socket holds it up.
  for (auto& r : running_)
    if (auto connection = r.connection.lock()) connection->shutdown();
  for (auto& r : running_) r.thread.join();
}

bool ConnectionPool::run(std::uint32_t source, std::shared_ptr<base::Socket> connection,
                         Serve serve) {
  std::lock_guard lock(mutex_);
  // Comes before the limits are checked, to free places; done is a thread's last act, so the join
  // hardly waits.
  std::erase_if(running_, [](Running& r) {
    if (!*r.done) return false;
    r.thread.join();
    return true;
  });
  auto mine = std::count_if(running_.begin(), running_.end(),
                            [&](const Running& r) { return r.source == source; });
  if (stop_ || running_.size() >= most_ || static_cast<std::size_t>(mine) >= perSource_)
    return false;
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread thread([this, serve = std::move(serve), connection, done]() mutable {
    try {
      serve(connection, stop_);
    } catch (const std::exception&) {
      // The other side went away or stalled; it sees why on its side.
    }
    connection.reset();  // the other side sees the end now
    *done = true;
  });
  running_.push_back({source, connection, done, std::move(thread)});
  return true;
}

}  // namespace lan
