#include "ui/statusbar.h"

#include <string>

#include "base/error.h"

namespace ui {

StatusBar::StatusBar(Form& form, std::string name, Args args)
    : Control(&form, std::move(name), {0, form.bounds().height, form.bounds().width, 0}, -1),
      onClick(std::move(args.onClick)),
      menuSection(args.menuSection) {
  popupMenu = std::move(args.popupMenu);
  for (int w : args.widths) sections_.push_back({w, {}, {}});
}

const StatusBar::Section& StatusBar::at(int section) const {
  if (section < 0 || section >= count())
    throw base::Error(name() + " has no section " + std::to_string(section) + ": it has " +
                      std::to_string(count()));
  return sections_[section];
}

void StatusBar::setSection(int section, const std::string& text, const std::string& tip) {
  // at() throws here before the unchecked writes below.
  if (at(section).text == text && at(section).tip == tip) return;
  sections_[section].text = text;
  sections_[section].tip = tip;
  notify(Change::Item, section);
}

void StatusBar::click(int section) { fire(onClick, section); }

}  // namespace ui
