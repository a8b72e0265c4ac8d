// List boxes: one selected entry at most, never sorted, equal texts allowed.
//
// Event rules:
// - Filling, deleting and selecting from code run no handler.
// - select(i) is the player's selection; keyPress(key) runs onKeyPress under the guard and the
//   key then still reaches the list; dblClick() runs onDblClick under the guard.
// - In the check list, setChecked and setNotes raise no event and an unchanged mark or note
//   reaches no peer;
//   toggle(i) is the player turning entry i's mark over; onClickCheck then runs under the guard.
// - move(from, to) and exchange(a, b) from code run no handler; dragDrop(from, to) is the player
// dropping entry
//   from onto position to, and runs onDragDrop under the guard.
#pragma once

#include <vector>

#include "ui/control.h"

namespace ui {

using KeyHandler = std::function<void(Control& sender, char& key)>;
using DropHandler = std::function<void(Control& sender, int from, int to)>;

class ListBox : public Control {
 public:
  struct Args {
    Rect bounds = {};
    int tabOrder = 0;
    KeyHandler onKeyPress = {};
    Handler onDblClick = {};
    KeyDownHandler onKeyDown = {};
  };
  ListBox(Control& parent, std::string name, Args args)
      : Control(&parent, std::move(name), args.bounds, args.tabOrder),
        onKeyPress(std::move(args.onKeyPress)),
        onDblClick(std::move(args.onDblClick)) {
    onKeyDown = std::move(args.onKeyDown);
  }
  Kind kind() const override { return Kind::ListBox; }

  const std::vector<std::string>& items() const { return items_; }
  int count() const { return static_cast<int>(items_.size()); }
  const std::string& item(int index) const;  // throws the list-index error
  // Replaces every entry; nothing is selected afterwards.
  void setItems(std::vector<std::string> items);
  void add(const std::string& item);
  // Deletes an entry; deleting the selected one leaves nothing selected.
  void remove(int index);
  int itemIndex() const { return itemIndex_; }
  void setItemIndex(int index);

  KeyHandler onKeyPress;  // fired by keyPress() only: no setter fires it
  Handler onDblClick;     // fired by dblClick() only: no setter fires it
  void select(int index) { setItemIndex(index); }
  void keyPress(char& key);
  void dblClick();

 private:
  std::vector<std::string> items_;
  int itemIndex_ = -1;
};

struct CheckEntry {
  std::string text;
  bool checked = false;
  std::string note{};  // shown after the text, apart from it
  bool operator==(const CheckEntry&) const = default;
};

class CheckListBox : public Control {
 public:
  struct Args {
    Rect bounds = {};
    int tabOrder = 0;
    Handler onClickCheck = {};
    DropHandler onDragDrop = {};
    KeyDownHandler onKeyDown = {};
    std::vector<MenuItem> popupMenu = {};
  };
  CheckListBox(Control& parent, std::string name, Args args)
      : Control(&parent, std::move(name), args.bounds, args.tabOrder),
        onClickCheck(std::move(args.onClickCheck)),
        onDragDrop(std::move(args.onDragDrop)) {
    onKeyDown = std::move(args.onKeyDown);
    popupMenu = std::move(args.popupMenu);
  }
  Kind kind() const override { return Kind::CheckListBox; }

  const std::vector<CheckEntry>& entries() const { return entries_; }
  int count() const { return static_cast<int>(entries_.size()); }
  // Replaces every entry; nothing is selected afterwards.
  void setEntries(std::vector<CheckEntry> entries);
  void clear() { setEntries({}); }
  const std::string& itemText(int index) const;
  void setItemText(int index, const std::string& text);  // keeps mark and selection
  bool checked(int index) const;
  void setChecked(int index, bool on);
  // Every entry's note at once, one per entry, shown in one go; a note moves with its entry.
  // The entries whose notes changed are then changedNotes().
  void setNotes(const std::vector<std::string>& notes);
  const std::vector<int>& changedNotes() const { return changedNotes_; }
  int itemIndex() const { return itemIndex_; }
  void setItemIndex(int index);

  Handler onClickCheck;  // fired by toggle()
  // Moves the entry at from, with its mark, to position to; the entries between shift by one
  // place toward from. The selection stays at its position.
  void move(int from, int to);
  // Exchanges the entries at a and b, each with its mark and note; the selection stays at its
  // position.
  void exchange(int a, int b);

  DropHandler onDragDrop;
  void select(int index) { setItemIndex(index); }
  void toggle(int index);
  void dragDrop(int from, int to);

 private:
  const CheckEntry& at(int index) const;
  std::vector<CheckEntry> entries_;
  std::vector<int> changedNotes_;
  int itemIndex_ = -1;
};

}  // namespace ui
