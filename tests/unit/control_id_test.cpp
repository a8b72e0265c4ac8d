#include "win32/control_id.h"

#include <gtest/gtest.h>

#include <map>

#include "launcher.h"

namespace {

// Adds every control below parent to ids, by the window ID its name gives.
void collectIds(const ui::Control& parent, std::map<int, std::string>& ids) {
  for (const ui::Control* c : parent.children()) {
    int id = win32::controlId(c->name());
    EXPECT_NE(id, 0) << c->name();
    auto [at, isNew] = ids.emplace(id, c->name());
    EXPECT_TRUE(isNew) << c->name() << " has the ID of " << at->second << ", " << id;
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
  EXPECT_FALSE(idsOf(launcher.form).empty());
  EXPECT_FALSE(idsOf(launcher.editor).empty());
}

}  // namespace
