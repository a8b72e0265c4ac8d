// Stable window IDs for the controls, derived from their names ("Button9" is 2109), so that
// tools driving the windows from outside can find each control. They lie above the IDs that
// standard controls give their own parts (a combo box's edit field is 1001), so no two windows
// share one.
#pragma once

#include <string_view>

namespace win32 {

constexpr int controlId(std::string_view name) {
  constexpr std::string_view kinds[] = {"",         "Button",       "Edit",        "ListBox",
                                        "ComboBox", "CheckBox",     "RadioGroup",  "GroupBox",
                                        "Label",    "CheckListBox", "PageControl", "TabSheet"};
  std::size_t digits = name.find_first_of("0123456789");
  if (digits == std::string_view::npos) return 0;
  int number = 0;
  for (char c : name.substr(digits)) number = number * 10 + (c - '0');
  for (int k = 1; k < static_cast<int>(std::size(kinds)); ++k)
    if (name.substr(0, digits) == kinds[k]) return 2000 + k * 100 + number;
  return 0;
}

static_assert(controlId("Button9") == 2109 && controlId("PageControl1") == 3001);

}  // namespace win32
