// A message-loop timer: an interval and an enabled flag. The backend ticks it with SetTimer,
// tests call tick() by hand. Enabling starts a fresh interval. A tick runs onTimer under the
// form's error guard and leaves the timer running whatever happens.
#pragma once

#include "ui/form.h"

namespace ui {

class TimerPeer {
 public:
  virtual ~TimerPeer() = default;
  virtual void changed() = 0;
};

class Timer {
 public:
  struct Args {
    int intervalMs = 0;
    bool enabled = false;
    std::function<void(Timer& sender)> onTimer = {};
  };
  Timer(Form& form, std::string name, Args args)
      : onTimer(std::move(args.onTimer)),
        form_(form),
        name_(std::move(name)),
        interval_(args.intervalMs),
        enabled_(args.enabled) {
    form.addTimer(*this);
  }
  Timer(const Timer&) = delete;
  Timer& operator=(const Timer&) = delete;

  const std::string& name() const { return name_; }
  int interval() const { return interval_; }
  bool enabled() const { return enabled_; }
  void setEnabled(bool on) {
    enabled_ = on;
    if (peer_) peer_->changed();
  }
  std::function<void(Timer& sender)> onTimer;  // fired by tick() while enabled

  void tick() {
    if (enabled_ && onTimer) form_.guard([&] { onTimer(*this); });
  }
  void attach(TimerPeer* peer) { peer_ = peer; }

 private:
  Form& form_;
  std::string name_;
  int interval_;
  bool enabled_;
  TimerPeer* peer_ = nullptr;
};

}  // namespace ui
