/*
 * Keeps the tree of controls and carries each change up to the form and out to the peer. Setters
 * store the new value before they notify, so a peer that reads the control back finds it. Player
 * actions pass through asPlayer, which looks at the parents before the form's guard runs them.
 */
#include "ui/control.h"

#include <stdexcept>

#include "ui/form.h"

namespace ui {

Control::Control(Control* parent, std::string name, Rect bounds, int tabOrder, std::string text)
    : parent_(parent),
      name_(std::move(name)),
      bounds_(bounds),
      tabOrder_(tabOrder),
      text_(std::move(text)) {
  if (!parent_) return;
  if (parent_->alive_ != kAlive)
    throw std::logic_error(name_ +
                           " is declared above its parent: declare every control below the "
                           "control it lies in");
  parent_->children_.push_back(this);
}

// A volatile store, so that the compiler keeps it although the object is going away.
Control::~Control() { *static_cast<volatile std::uint64_t*>(&alive_) = 0; }

Form& Control::form() {
  Control* c = this;
  while (c->parent_) c = c->parent_;
  // The cast is unchecked: the topmost control has to be a Form.
  return static_cast<Form&>(*c);
}

void Control::notify(Change what, int index) {
  form().touch();
  if (peer_) peer_->changed(what, index);
}

void Control::storeTyped(const std::string& text) {
  text_ = text;
  form().touch();
}

void Control::setText(const std::string& text) {
  if (text == text_) return;
  text_ = text;
  notify(Change::Text);
}

void Control::setEnabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  notify(Change::Enabled);
}

void Control::setVisible(bool on) {
  if (on == visible_) return;
  visible_ = on;
  notify(Change::Visible);
}

// A disabled control, or one inside a disabled parent, takes no input from the player.
void Control::asPlayer(const std::function<void()>& action) {
  for (Control* c = this; c; c = c->parent_)
    if (!c->enabled_) return;
  form().guard(action);
}

bool Control::keyDown(Key key, bool alt) {
  // The handler gets this call's copy of key by reference, so Key::None afterwards means taken; a
  // disabled control leaves it as it came.
  fire(onKeyDown, key, alt);
  return key == Key::None;
}

void Control::choosePopup(int index) {
  asPlayer([&] {
    if (index >= 0 && index < static_cast<int>(popupMenu.size()) && popupMenu[index].onClick)
      popupMenu[index].onClick(*this);
  });
}

TabSheet::TabSheet(PageControl& parent, std::string name, Args args)
    : Control(&parent, std::move(name), {}, -1, std::move(args.caption)) {}

void PageControl::setActiveIndex(int index) {
  // With three sheets only 0 to 2 can pass; with none, every index returns here and active_ stays
  // 0.
  if (index == active_ || index < 0 || index >= static_cast<int>(children().size())) return;
  active_ = index;
  notify(Change::ItemIndex);
}

}  // namespace ui
