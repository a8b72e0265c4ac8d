/*
 * Stores combo box items and searches them in list order, byte for byte, so case matters.
 */
#include "ui/edit.h"

namespace ui {

void ComboBox::addItem(const std::string& item) {
  // "ab", zero, "c" is stored as "ab"; without a zero byte, substr keeps everything.
  items_.push_back(item.substr(0, item.find('\0')));
  notify(Change::Item, static_cast<int>(items_.size()) - 1);
}

std::optional<std::string> ComboBox::completion(const std::string& typed) const {
  if (typed.empty()) return std::nullopt;
  for (const auto& item : items_)
    if (item.starts_with(typed)) return item;
  return std::nullopt;
}

}  // namespace ui
