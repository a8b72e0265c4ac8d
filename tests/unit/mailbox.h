// What a worker's thread delivers, kept for a test to wait for; every wait is bounded.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

template <class T>
class Mailbox {
 public:
  static constexpr auto kPatience = std::chrono::seconds(10);  // many times any wait here

  std::function<void(T)> deliver() {
    return [this](T item) {
      std::lock_guard lock(mutex_);
      items_.push_back(std::move(item));
      arrived_.notify_all();
    };
  }
  // Whether this many items have arrived, waiting for them up to kPatience.
  bool waitFor(std::size_t count) {
    std::unique_lock lock(mutex_);
    return arrived_.wait_for(lock, kPatience, [&] { return items_.size() >= count; });
  }
  // The first item that matches, waiting for one up to kPatience.
  std::optional<T> waitFor(const std::function<bool(const T&)>& match) {
    std::unique_lock lock(mutex_);
    std::optional<T> found;
    arrived_.wait_for(lock, kPatience, [&] {
      for (const auto& item : items_)
        if (match(item)) return found.emplace(item), true;
      return false;
    });
    return found;
  }
  std::vector<T> taken() {
    std::lock_guard lock(mutex_);
    return items_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<T> items_;
};
