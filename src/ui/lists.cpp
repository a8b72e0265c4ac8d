/*
 * Keeps the entries and the selection of the plain list and the check list, and tells the peer of
 * changes through notify(). Setters store the new state first and notify last, so whoever is
 * notified reads the finished state. Access to an entry outside the list throws the list-index
 * error, while selecting one clears the selection instead. The player's actions go through fire()
 * or asPlayer().
 */
#include "ui/lists.h"

#include <algorithm>
#include <utility>

#include "base/error.h"
#include "ui/form.h"

namespace ui {

namespace {
bool inRange(int index, std::size_t size) {
  // The sign is tested first, since a negative index cast to size_t would become a huge number.
  return index >= 0 && static_cast<std::size_t>(index) < size;
}
}  // namespace

const std::string& ListBox::item(int index) const {
  if (!inRange(index, items_.size())) throw base::listIndexError(index);
  return items_[index];
}

void ListBox::setItems(std::vector<std::string> items) {
  items_ = std::move(items);
  itemIndex_ = -1;
  notify(Change::Items);
}

void ListBox::add(const std::string& item) {
  items_.push_back(item);
  notify(Change::Item, count() - 1);
}

void ListBox::remove(int index) {
  if (!inRange(index, items_.size())) throw base::listIndexError(index);
  items_.erase(items_.begin() + index);
  // The selection follows its entry: with entry 3 selected, removing entry 1 makes it 2, and
  // removing entry 4 leaves it at 3.
  if (itemIndex_ == index)
    itemIndex_ = -1;
  else if (itemIndex_ > index)
    --itemIndex_;
  notify(Change::Items);
}

void ListBox::setItemIndex(int index) {
  // Done before the comparison, so that a bad index while nothing is selected counts as no change
  // and notifies nobody.
  if (!inRange(index, items_.size())) index = -1;
  if (index == itemIndex_) return;
  itemIndex_ = index;
  notify(Change::ItemIndex);
}

void ListBox::keyPress(char& key) { fire(onKeyPress, key); }

void ListBox::dblClick() { fire(onDblClick); }

const CheckEntry& CheckListBox::at(int index) const {
  if (!inRange(index, entries_.size())) throw base::listIndexError(index);
  return entries_[index];
}

void CheckListBox::setEntries(std::vector<CheckEntry> entries) {
  entries_ = std::move(entries);
  itemIndex_ = -1;
  notify(Change::Items);
}

const std::string& CheckListBox::itemText(int index) const { return at(index).text; }

void CheckListBox::setItemText(int index, const std::string& text) {
  // at() throws for a bad index, which keeps the unchecked entries_[index] below in range.
  if (at(index).text == text) return;
  entries_[index].text = text;
  notify(Change::Item, index);
}

bool CheckListBox::checked(int index) const { return at(index).checked; }

void CheckListBox::setChecked(int index, bool on) {
  if (at(index).checked == on) return;
  entries_[index].checked = on;
  notify(Change::Item, index);
}

void CheckListBox::setNotes(const std::vector<std::string>& notes) {
  // Checked before anything is touched: a list of the wrong length leaves the notes and
  // changedNotes_ as they were.
  if (notes.size() != entries_.size()) throw base::listIndexError(static_cast<int>(notes.size()));
  // Cleared even when no note turns out to differ, so the indexes describe this call and not an
  // earlier one.
  changedNotes_.clear();
  for (std::size_t i = 0; i < notes.size(); ++i)
    if (entries_[i].note != notes[i]) {
      entries_[i].note = notes[i];
      changedNotes_.push_back(static_cast<int>(i));
    }
  if (!changedNotes_.empty()) notify(Change::Notes);
}

void CheckListBox::setItemIndex(int index) {
  if (!inRange(index, entries_.size())) index = -1;
  if (index == itemIndex_) return;
  itemIndex_ = index;
  notify(Change::ItemIndex);
}

void CheckListBox::move(int from, int to) {
  // Called only for their range check, before any entry moves.
  at(from);
  at(to);
  auto first = entries_.begin();
  // With A B C D, move(1, 3) rotates B past C and D and gives A C D B; move(3, 1) gives A D B C.
  // Equal positions take the second branch, which then changes nothing.
  if (from < to)
    std::rotate(first + from, first + from + 1, first + to + 1);
  else
    std::rotate(first + to, first + from, first + from + 1);
  // Only the positions between the two ends, both included, hold another entry now.
  for (int i = std::min(from, to); i <= std::max(from, to); ++i) notify(Change::Item, i);
}

void CheckListBox::exchange(int a, int b) {
  at(a);
  at(b);
  std::swap(entries_[a], entries_[b]);
  notify(Change::Item, a);
  notify(Change::Item, b);
}

void CheckListBox::dragDrop(int from, int to) { fire(onDragDrop, from, to); }

void CheckListBox::toggle(int index) {
  // The mark is turned before the handler runs, so onClickCheck sees the new one; a bad index
  // throws first and the handler is not reached.
  asPlayer([&] {
    setChecked(index, !checked(index));
    if (onClickCheck) onClickCheck(*this);
  });
}

}  // namespace ui
