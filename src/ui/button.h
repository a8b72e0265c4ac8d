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
  // wrap: the caption wraps onto several lines, and a lone CR breaks the line.
  Button(Control& parent, std::string name, std::string caption, Rect bounds, int tabOrder,
         bool wrap = false)
      : Control(&parent, std::move(name), bounds, tabOrder, std::move(caption)), wrap_(wrap) {}
  Kind kind() const override { return Kind::Button; }
  bool wraps() const { return wrap_; }
  Handler onClick;
  void click() {
    asPlayer([&] {
      if (onClick) onClick(*this);
    });
  }

 private:
  bool wrap_;
};

class CheckBox : public Control {
 public:
  CheckBox(Control& parent, std::string name, std::string caption, Rect bounds, int tabOrder)
      : Control(&parent, std::move(name), bounds, tabOrder, std::move(caption)) {}
  Kind kind() const override { return Kind::CheckBox; }
  bool checked() const { return checked_; }
  void setChecked(bool on) {
    if (on == checked_) return;
    checked_ = on;
    notify(Change::Checked);
    if (onClick) onClick(*this);
  }
  Handler onClick;
  void click() {
    asPlayer([&] { setChecked(!checked_); });
  }

 private:
  bool checked_ = false;
};

class Label : public Control {
 public:
  // fontHeight: the label's own character height in pixels at 96 dpi; 0 takes the form's font.
  // autoSize: the label sizes itself to its text.
  Label(Control& parent, std::string name, std::string caption, Rect bounds, int fontHeight = 0,
        bool autoSize = true)
      : Control(&parent, std::move(name), bounds, -1, std::move(caption)),
        fontHeight_(fontHeight),
        autoSize_(autoSize) {}
  Kind kind() const override { return Kind::Label; }
  int fontHeight() const { return fontHeight_; }
  bool autoSize() const { return autoSize_; }
  Handler onClick;
  void click() {
    asPlayer([&] {
      if (onClick) onClick(*this);
    });
  }

 private:
  int fontHeight_;
  bool autoSize_;
};

}  // namespace ui
