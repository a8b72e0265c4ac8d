#include "win32/control_id.h"

#include <gtest/gtest.h>

#include <map>

#include "launcher.h"

namespace {

void addId(int id, const std::string& name, std::map<int, std::string>& ids) {
  // Standard controls number their own parts up to 1001 (a combo box's edit field).
  EXPECT_GT(id, 1001) << name;
  auto [at, isNew] = ids.emplace(id, name);
  EXPECT_TRUE(isNew) << name << " has the ID of " << at->second << ", " << id;
}

// Adds every control below parent to ids, by the window ID its name gives, and each radio
// group's items.
void collectIds(const ui::Control& parent, std::map<int, std::string>& ids) {
  for (const ui::Control* c : parent.children()) {
    addId(win32::controlId(c->name()), c->name(), ids);
    if (auto* group = dynamic_cast<const ui::RadioGroup*>(c))
      for (int i = 0; i < static_cast<int>(group->items().size()); ++i)
        addId(win32::itemId(c->name(), i), c->name() + " item " + std::to_string(i), ids);
    collectIds(*c, ids);
  }
}

std::map<int, std::string> idsOf(const ui::Form& window) {
  std::map<int, std::string> ids;
  collectIds(window, ids);
  return ids;
}

TEST(ControlId, EveryControlOfAWindowHasItsOwnId) {
  Launcher launcher;
  for (const ui::Form* window : launcher.windows())
    EXPECT_FALSE(idsOf(*window).empty()) << window->name();
}

}  // namespace
