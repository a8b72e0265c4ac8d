// A radio group: a caption and a column of mutually exclusive items; its value is the item
// index, -1 while nothing is chosen.
//
// Event rules:
// - setItemIndex(v) from code clamps v to -1 .. items-1. When that differs from the current
//   index, the index is stored and, if it is an item (0 or more), onClick runs once before
//   setItemIndex returns, enabled or not. Setting the current index, or -1, runs nothing.
// - choose(i) is the player picking item i: choosing the current item runs nothing, another
//   one behaves as setItemIndex(i), under the guard.
#pragma once

#include <vector>

#include "ui/control.h"

namespace ui {

class RadioGroup : public ItemsControl {
 public:
  struct Args {
    DesignText text;  // its caption
    Rect bounds = {};
    int tabOrder = 0;
    std::vector<DesignText> items;
    Handler onClick = {};
  };
  RadioGroup(Control& parent, std::string name, Args args)
      : ItemsControl(parent, std::move(name),
                     {args.text, args.bounds, args.tabOrder, std::move(args.items)}),
        onClick(std::move(args.onClick)) {}
  Kind kind() const override { return Kind::RadioGroup; }
  int itemIndex() const { return itemIndex_; }
  void setItemIndex(int value);
  Handler onClick;  // fired by setItemIndex on a change to an item; choose() goes through it
  void choose(int item);

 private:
  int itemIndex_ = -1;
};

}  // namespace ui
