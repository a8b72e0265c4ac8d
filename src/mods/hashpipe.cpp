#include "mods/hashpipe.h"

namespace mods {

HashPipe::HashPipe() : thread_([this] { run(); }) {}

HashPipe::~HashPipe() {
  {
    std::unique_lock lock(mutex_);
    waitIdle(lock);
    stop_ = true;
  }
  changed_.notify_all();
  thread_.join();
}

void HashPipe::waitIdle(std::unique_lock<std::mutex>& lock) {
  changed_.wait(lock, [&] { return !full_; });
}

void HashPipe::reset() {
  std::unique_lock lock(mutex_);
  waitIdle(lock);
  hash_ = Xxh3();
}

void HashPipe::add(std::string_view block) {
  std::unique_lock lock(mutex_);
  waitIdle(lock);
  block_ = block;
  full_ = true;
  changed_.notify_all();
}

std::uint64_t HashPipe::digest() {
  std::unique_lock lock(mutex_);
  waitIdle(lock);
  return hash_.digest();
}

// The hash is touched here only while a block is handed over, and by the caller only when
// none is: the mutex orders the two.
void HashPipe::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [&] { return stop_ || full_; });
    if (stop_) return;
    lock.unlock();
    hash_.update(block_);
    lock.lock();
    full_ = false;
    changed_.notify_all();
  }
}

}  // namespace mods
