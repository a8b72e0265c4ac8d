// Buttons, check boxes and labels.
//
// Event rules:
// - Button::click() and Label::click() are the player's clicks: onClick runs under the guard.
//   Code that wants the effect calls the handler itself.
// - CheckBox::setChecked runs onClick whenever the state changes, from code or by the player;
//   setting the state it already has runs nothing. click() is the player turning it over.
#pragma once

#include "ui/control.h"

namespace ui {

class Button : public Control {
 public:
  struct Args {
    DesignText caption;
    Rect bounds = {};
    int tabOrder = 0;
    bool wrap = false;  // the caption wraps onto several lines, and a lone CR breaks the line
    Handler onClick = {};
    std::vector<MenuItem> popupMenu = {};
  };
  Button(Control& parent, std::string name, Args args)
      : Control(&parent, std::move(name), args.bounds, args.tabOrder, std::move(args.caption)),
        onClick(std::move(args.onClick)),
        wrap_(args.wrap) {
    popupMenu = std::move(args.popupMenu);
  }
  Kind kind() const override { return Kind::Button; }
  bool wraps() const { return wrap_; }
  Handler onClick;  // fired by click() only: no setter fires it
  void click() { fire(onClick); }

 private:
  bool wrap_;
};

class CheckBox : public Control {
 public:
  struct Args {
    DesignText caption;
    Rect bounds = {};
    int tabOrder = 0;
    Handler onClick = {};
  };
  CheckBox(Control& parent, std::string name, Args args)
      : Control(&parent, std::move(name), args.bounds, args.tabOrder, std::move(args.caption)),
        onClick(std::move(args.onClick)) {}
  Kind kind() const override { return Kind::CheckBox; }
  bool checked() const { return checked_; }
  void setChecked(bool on) {
    if (on == checked_) return;
    checked_ = on;
    notify(Change::Checked);
    if (onClick) onClick(*this);
  }
  Handler onClick;  // fired by setChecked on a change, from code or through click()
  void click() {
    asPlayer([&] { setChecked(!checked_); });
  }

 private:
  bool checked_ = false;
};

class Label : public Control {
 public:
  // A label takes no part in the tab order.
  struct Args {
    DesignText caption;
    Rect bounds = {};
    int fontHeight = 0;    // its own character height in pixels at 96 dpi; 0: the form's font
    bool autoSize = true;  // it sizes itself to its text
    Handler onClick = {};
  };
  Label(Control& parent, std::string name, Args args)
      : Control(&parent, std::move(name), args.bounds, -1, std::move(args.caption)),
        onClick(std::move(args.onClick)),
        fontHeight_(args.fontHeight),
        autoSize_(args.autoSize) {}
  Kind kind() const override { return Kind::Label; }
  int fontHeight() const { return fontHeight_; }
  bool autoSize() const { return autoSize_; }
  Handler onClick;  // fired by click() only: no setter fires it
  void click() { fire(onClick); }

 private:
  int fontHeight_;
  bool autoSize_;
};

}  // namespace ui
