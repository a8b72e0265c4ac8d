/*
 * Code and player both change the index through setItemIndex, which stores it before notifying, so
 * onClick reads the new value.
 */
#include "ui/radiogroup.h"

#include <algorithm>

namespace ui {

void RadioGroup::setItemIndex(int value) {
  value = std::clamp(value, -1, static_cast<int>(items_.size()) - 1);
  if (value == itemIndex_) return;
  itemIndex_ = value;
  notify(Change::ItemIndex);
  if (value >= 0 && onClick) onClick(*this);
}

void RadioGroup::choose(int item) {
  asPlayer([&] {
    if (item != itemIndex_) setItemIndex(item);
  });
}

}  // namespace ui
