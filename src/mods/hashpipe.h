// XXH3-64 on a thread of its own: the caller reads the next block while the last one is being
// hashed, so that a large archive takes about as long as reading it.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string_view>
#include <thread>

#include "mods/xxh3.h"

namespace mods {

class HashPipe {
 public:
  HashPipe();
  ~HashPipe();
  HashPipe(const HashPipe&) = delete;
  HashPipe& operator=(const HashPipe&) = delete;

  // Each waits for the block handed over before. A block handed over must stay untouched until
  // the next call returns.
  void reset();
  void add(std::string_view block);
  std::uint64_t digest();

 private:
  void run();
  void waitIdle(std::unique_lock<std::mutex>& lock);

  std::mutex mutex_;
  std::condition_variable changed_;
  std::string_view block_;
  bool full_ = false, stop_ = false;
  Xxh3 hash_;
  std::thread thread_;
};

}  // namespace mods
