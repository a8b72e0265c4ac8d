// A progress bar: how far a long task has come, in thousandths of the whole.
//
// Event rules:
// - It has no handler and takes no part in the tab order.
// - setPosition clamps to 0..1000; an unchanged position reaches no peer.
#pragma once

#include <algorithm>
#include <cstdint>

#include "ui/control.h"

namespace ui {

class ProgressBar : public Control {
 public:
  struct Args {
    Rect bounds = {};
  };
  static constexpr int kWhole = 1000;
  ProgressBar(Control& parent, std::string name, Args args)
      : Control(&parent, std::move(name), args.bounds, -1) {}
  Kind kind() const override { return Kind::ProgressBar; }
  int position() const { return position_; }
  void setPosition(int position) {
    position = std::clamp(position, 0, kWhole);
    if (position == position_) return;
    position_ = position;
    notify(Change::Position);
  }
  // The part done of a total, for totals of any size; an empty total is done.
  static int partOf(std::uint64_t done, std::uint64_t total) {
    if (total == 0 || done >= total) return kWhole;
    // done * kWhole would overflow for totals past 2^54 bytes.
    if (total < (std::uint64_t{1} << 54)) return static_cast<int>(done * kWhole / total);
    return static_cast<int>(done / (total / kWhole));
  }

 private:
  int position_ = 0;
};

}  // namespace ui
