// Reads this computer's addresses off the window's thread while it is active: at once, when
// asked again, and every two seconds, since a VPN adapter may come and go at any time. Each
// reading that differs from the one delivered before is delivered, on the watch's thread,
// while it is active: none after setActive(false) or the destructor returns.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "base/hostaddress.h"

namespace lan {

class AddressWatch {
 public:
  using Reader = std::function<std::vector<base::HostAddress>()>;
  using Deliver = std::function<void(std::vector<base::HostAddress>)>;
  AddressWatch(Reader read, Deliver deliver,
               std::chrono::milliseconds period = std::chrono::seconds(2))
      : read_(std::move(read)), deliver_(std::move(deliver)), period_(period) {}
  // Waits for a reading in progress, if any.
  ~AddressWatch();
  AddressWatch(const AddressWatch&) = delete;
  AddressWatch& operator=(const AddressWatch&) = delete;

  // On: a reading now, then one every period, the first always delivered. Off: no more
  // readings.
  void setActive(bool on);
  bool active();
  // A reading now, while active.
  void refresh();

 private:
  void run();

  Reader read_;
  Deliver deliver_;
  std::chrono::milliseconds period_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool active_ = false, now_ = false, stop_ = false;
  std::optional<std::vector<base::HostAddress>> delivered_;
  std::thread thread_;
};

}  // namespace lan
