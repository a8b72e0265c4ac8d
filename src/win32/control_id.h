// Stable window IDs for the controls, derived from their names ("Button9" is 2109): the
// hundreds are the kind's place in ui::Kind, so that tools driving the windows from outside
// can find each control. They lie above the IDs that standard controls give their own parts
// (a combo box's edit field is 1001) and the dialog commands (IDOK is 1), so no two windows of
// a form share one.
#pragma once

#include <string_view>

#include "ui/control.h"

namespace win32 {

constexpr int controlId(std::string_view name) {
  std::size_t digits = name.find_first_of("0123456789");
  if (digits == std::string_view::npos) return 0;
  int number = 0;
  for (char c : name.substr(digits)) number = number * 10 + (c - '0');
  // Forms are top-level windows, which have no ID: the kinds start at 1.
  for (std::size_t k = 1; k < std::size(ui::kKindNames); ++k)
    if (name.substr(0, digits) == ui::kKindNames[k])
      return 2000 + static_cast<int>(k) * 100 + number;
  return 0;
}

// A radio group's items: the group's ID and the item's number from 1, so they too differ
// from every other window's ID ("RadioGroup1"'s first item is 26011).
constexpr int itemId(std::string_view group, int item) { return controlId(group) * 10 + item + 1; }

static_assert(itemId("RadioGroup1", 0) == 26011);
static_assert(controlId("Button9") == 2109 && controlId("CheckListBox1") == 2901 &&
              controlId("PageControl1") == 3001 && controlId("StatusBar1") == 3201 &&
              controlId("Form1") == 0);

}  // namespace win32
