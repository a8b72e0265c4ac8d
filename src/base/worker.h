// One thread that answers the latest of its requests, off the window's thread: the skeleton of
// every worker. A worker gives it a step (a request in, an answer out) and a way to deliver
// the reply, which usually posts it to the window.
//
// What its users rely on:
// - start() never waits for the step: it cancels the request in progress, replaces one still
//   pending, and returns the new request's number, counting up from 1.
// - The step runs on the worker's one thread, one request at a time, so whatever it keeps
//   between requests needs no lock. It should check the cancel flag it is given now and then:
//   once set, the flag stays set until the step returns, and its answer is dropped.
// - Each request that is not cancelled gets exactly one reply, delivered on the worker's
//   thread: the step's answer, or the exception that escaped it. Nothing escapes the thread,
//   which would end the program.
// - A reply is delivered only while its request is the latest, so replies come in request
//   order. Delivery holds the worker's lock: it must not call back into the worker.
// - After the destructor returns, nothing is delivered. The destructor waits for no step (a
//   read may be stuck on a slow drive): the thread ends once the step returns, and takes the
//   step's state with it.
#pragma once

#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace base {

template <class Answer>
struct Reply {
  unsigned long request = 0;     // the number start() returned for it
  std::optional<Answer> answer;  // none when the step threw
  std::exception_ptr error;      // then what it threw
};

template <class Request, class Answer>
class Worker {
 public:
  using Step = std::function<Answer(Request& request, const std::atomic<bool>& cancelled)>;
  using Deliver = std::function<void(Reply<Answer> reply)>;

  Worker(Step step, Deliver deliver)
      : core_(std::make_shared<Core>(std::move(step), std::move(deliver))) {}
  ~Worker() {
    {
      std::lock_guard lock(core_->mutex);
      core_->stop = true;
      core_->cancel = true;
      core_->pending.reset();
    }
    core_->wake.notify_one();
  }
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  // The thread starts with the first request, so that a worker never asked costs nothing.
  unsigned long start(Request request) {
    std::lock_guard lock(core_->mutex);
    core_->pending = std::move(request);
    core_->cancel = true;
    if (!core_->running) {
      std::thread([core = core_] { core->run(); }).detach();
      core_->running = true;
    }
    core_->wake.notify_one();
    return ++core_->requested;
  }
  // Drops the pending request and cancels the one in progress; neither gets a reply.
  void cancel() {
    std::lock_guard lock(core_->mutex);
    core_->pending.reset();
    core_->cancel = true;
  }

 private:
  // What the thread uses; it lives as long as the longer of the worker and the thread.
  struct Core {
    Core(Step s, Deliver d) : step(std::move(s)), deliver(std::move(d)) {}
    void run() {
      std::unique_lock lock(mutex);
      for (;;) {
        wake.wait(lock, [&] { return stop || pending; });
        if (stop) return;
        Request request = std::move(*pending);
        pending.reset();
        // Cleared only here, under the lock: a set flag means a newer request, a cancel or
        // the end, until the next request is taken.
        cancel = false;
        Reply<Answer> reply{.request = requested, .answer = std::nullopt, .error = nullptr};
        lock.unlock();
        try {
          reply.answer.emplace(step(request, cancel));
        } catch (...) {
          reply.error = std::current_exception();
        }
        lock.lock();
        // Short of memory even to post the reply, the request goes unanswered.
        try {
          if (!cancel) deliver(std::move(reply));
        } catch (...) {
        }
      }
    }

    Step step;
    Deliver deliver;
    std::mutex mutex;
    std::condition_variable wake;
    std::optional<Request> pending;
    unsigned long requested = 0;
    bool running = false, stop = false;
    std::atomic<bool> cancel{false};
  };
  std::shared_ptr<Core> core_;
};

}  // namespace base
