#include "failing_new.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

// Static initialisation runs on the thread that then runs the tests.
const std::thread::id kTestThread = std::this_thread::get_id();
std::atomic<long> countdown{0};  // 0: nothing fails

}  // namespace

namespace failing_new {

void failNth(long n) { countdown = n; }
void disarm() { countdown = 0; }

}  // namespace failing_new

void* operator new(std::size_t size) {
  if (countdown.load() > 0 && std::this_thread::get_id() != kTestThread && countdown-- == 1)
    throw std::bad_alloc();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
