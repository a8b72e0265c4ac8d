/*
 * Runs one thread, started by the first activation and kept until destruction, that sleeps on a
 * condition variable between address readings. Callers only set flags under the mutex and wake it.
 * The slow read runs unlocked, so active_ is checked again afterwards.
 */
#include "lan/watch.h"

#include <utility>

namespace lan {

AddressWatch::~AddressWatch() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void AddressWatch::setActive(bool on) {
  std::lock_guard lock(mutex_);
  if (on == active_) return;
  active_ = now_ = on;
  delivered_.reset();
  if (on && !thread_.joinable()) thread_ = std::thread([this] { run(); });
  wake_.notify_one();
}

void AddressWatch::refresh() {
  std::lock_guard lock(mutex_);
  if (!active_) return;
  now_ = true;
  wake_.notify_one();
}

bool AddressWatch::active() {
  std::lock_guard lock(mutex_);
  return active_;
}

void AddressWatch::run() {
  std::unique_lock lock(mutex_);
  while (!stop_) {
    if (!active_) {
      wake_.wait(lock, [&] { return stop_ || active_; });
      continue;
    }
    if (!now_) wake_.wait_for(lock, period_, [&] { return stop_ || now_ || !active_; });
    if (stop_ || !active_) continue;
    now_ = false;
    lock.unlock();
    auto reading = read_();
    lock.lock();
    if (!active_ || reading == delivered_) continue;
    delivered_ = reading;
    // Called with the mutex held, so setActive(false) waits for a delivery under way; the callback
    // must not call back into this watch.
    deliver_(std::move(reading));
  }
}

}  // namespace lan
