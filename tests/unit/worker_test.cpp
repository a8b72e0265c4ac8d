#include "base/worker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "mailbox.h"

namespace {

using namespace std::chrono_literals;
using Worker = base::Worker<int, std::string>;
using Reply = base::Reply<std::string>;
constexpr auto kPatience = 10s;  // many times what any wait here takes

// A flag that one thread raises and another waits for, bounded.
class Signal {
 public:
  void raise() {
    std::lock_guard lock(mutex_);
    raised_ = true;
    changed_.notify_all();
  }
  bool wait() {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, kPatience, [&] { return raised_; });
  }
  bool raised() {
    std::lock_guard lock(mutex_);
    return raised_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool raised_ = false;
};

using Inbox = Mailbox<Reply>;

// Request 0 blocks until the test releases it, and records whether it was cancelled by then;
// -1 throws; any other is answered with its number.
struct Steps {
  Signal entered, released;
  std::atomic<bool> sawCancel{false}, sawRelease{false};

  Worker::Step step() {
    return [this](int& request, const std::atomic<bool>& cancelled) {
      if (request == -1) throw std::runtime_error("broken");
      if (request == 0) {
        entered.raise();
        released.wait();
        sawCancel = cancelled.load();
      }
      return std::to_string(request);
    };
  }
};

TEST(WorkerSkeleton, AnswersEachRequestOnceInOrderAndAnExceptionBecomesItsReply) {
  Steps steps;
  Inbox inbox;
  Worker worker(steps.step(), inbox.deliver());
  std::vector<unsigned long> numbers;
  // Each waits for its reply, so that none replaces another.
  for (int request : {7, -1, 8}) {
    numbers.push_back(worker.start(request));
    ASSERT_TRUE(inbox.waitFor(numbers.size()));
  }
  EXPECT_EQ(numbers, (std::vector<unsigned long>{1, 2, 3}));
  auto replies = inbox.taken();
  ASSERT_EQ(replies.size(), 3u);
  EXPECT_EQ(replies[0].request, 1u);
  EXPECT_EQ(replies[0].answer, "7");
  EXPECT_FALSE(replies[0].error);
  // The thrown error is the reply, and the thread goes on answering.
  EXPECT_EQ(replies[1].request, 2u);
  EXPECT_FALSE(replies[1].answer);
  ASSERT_TRUE(replies[1].error);
  try {
    std::rethrow_exception(replies[1].error);
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "broken");
  }
  EXPECT_EQ(replies[2].answer, "8");
}

// However a request in progress is cancelled, by a newer request or by cancel(), its step sees
// the flag and it gets no reply; of the requests after it, only the latest gets one. The step
// runs until released, so that every start comes while it runs.
TEST(WorkerSkeleton, ACancelledRequestGetsNoReplyAndOnlyTheLatestDoes) {
  struct Case {
    const char* how;
    std::function<void(Worker&)> cancel;
  } cases[] = {
      {"a newer request, itself replaced while pending", [](Worker& w) { w.start(5); }},
      {"cancel()", [](Worker& w) { w.cancel(); }},
  };
  for (const auto& c : cases) {
    Steps steps;
    Inbox inbox;
    Worker worker(steps.step(), inbox.deliver());
    worker.start(0);
    ASSERT_TRUE(steps.entered.wait()) << c.how;
    c.cancel(worker);
    unsigned long last = worker.start(9);
    steps.released.raise();
    ASSERT_TRUE(inbox.waitFor(1)) << c.how;
    EXPECT_TRUE(steps.sawCancel) << c.how;
    auto replies = inbox.taken();
    ASSERT_EQ(replies.size(), 1u) << c.how;
    EXPECT_EQ(replies[0].request, last) << c.how;
    EXPECT_EQ(replies[0].answer, "9") << c.how;
  }
}

TEST(WorkerSkeleton, ShutsDownWithoutWaitingForAStepAndDeliversNothingAfter) {
  Steps steps;
  Inbox inbox;
  std::weak_ptr<int> state;
  {
    // The step's own state, which must go with the thread.
    auto kept = std::make_shared<int>(0);
    state = kept;
    Worker worker(
        [kept, &steps, step = steps.step()](int& request, const std::atomic<bool>& cancelled) {
          // Blocks past the cancel, as a read stuck on a slow drive would.
          if (request == 0) {
            steps.entered.raise();
            steps.sawRelease = steps.released.wait();
          }
          return step(request, cancelled);
        },
        inbox.deliver());
    worker.start(0);
    ASSERT_TRUE(steps.entered.wait());
  }  // returns with the step still blocked
  steps.released.raise();
  auto until = std::chrono::steady_clock::now() + kPatience;
  while (!state.expired() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(1ms);
  EXPECT_TRUE(steps.sawRelease) << "the destructor waited for the step";
  EXPECT_TRUE(state.expired()) << "the thread kept its state";
  EXPECT_TRUE(inbox.taken().empty());
}

}  // namespace
