// One-line edits and the combo box with free text.
//
// Event rules:
// - setText from code runs no handler (these controls have none).
// - typed(t) is the player's text: it is stored and not echoed back to the peer.
// - The combo box completes what the player types from the first item that begins with it;
//   the peer asks completion() and shows the completed tail selected.
#pragma once

#include <optional>
#include <vector>

#include "ui/control.h"

namespace ui {

class Edit : public Control {
 public:
  struct Args {
    DesignText text;
    Rect bounds = {};
    int tabOrder = 0;
    KeyDownHandler onKeyDown = {};
  };
  Edit(Control& parent, std::string name, Args args)
      : Control(&parent, std::move(name), args.bounds, args.tabOrder, std::move(args.text)) {
    onKeyDown = std::move(args.onKeyDown);
  }
  Kind kind() const override { return Kind::Edit; }
  void typed(const std::string& text) { storeTyped(text); }
};

class ComboBox : public ItemsControl {
 public:
  using Args = ItemArgs;
  ComboBox(Control& parent, std::string name, Args args)
      : ItemsControl(parent, std::move(name), std::move(args)) {}
  Kind kind() const override { return Kind::ComboBox; }
  // Appends an item; the text stays. The item is taken up to its first zero byte.
  void addItem(const std::string& item);
  void typed(const std::string& text) { storeTyped(text); }
  // The first item that begins with typed, if any (an empty text completes nothing).
  std::optional<std::string> completion(const std::string& typed) const;
};

}  // namespace ui
