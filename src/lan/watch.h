// Reads this computer's addresses off the window's thread while it is active: at once, when
// asked again, and every two seconds, since a VPN adapter may come and go at any time. The
// window takes each new reading.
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
  explicit AddressWatch(Reader read, std::chrono::milliseconds period = std::chrono::seconds(2))
      : read_(std::move(read)), period_(period) {}
  // Waits for a reading in progress, if any.
  ~AddressWatch();
  AddressWatch(const AddressWatch&) = delete;
  AddressWatch& operator=(const AddressWatch&) = delete;

  // On: a reading now, then one every period. Off: no more readings; one not yet taken is
  // dropped.
  void setActive(bool on);
  // A reading now, while active.
  void refresh();
  // The latest reading since the last call, if it differs from the one taken before.
  std::optional<std::vector<base::HostAddress>> take();

 private:
  void run();

  Reader read_;
  std::chrono::milliseconds period_;
  std::mutex mutex_;
  std::condition_variable wake_;
  bool active_ = false, now_ = false, stop_ = false;
  std::optional<std::vector<base::HostAddress>> fresh_, taken_;
  std::thread thread_;
};

}  // namespace lan
