// The main window's launch-mode enable matrix as it stands.
#pragma once

#include <vector>

#include "Unit1.h"

// The enabled flags of the matrix's controls: GroupBox1, Button7, ListBox1, RadioGroup3,
// RadioGroup2.
inline std::vector<bool> matrix(const TForm1& form) {
  return {form.GroupBox1.enabled(), form.Button7.enabled(), form.ListBox1.enabled(),
          form.RadioGroup3.enabled(), form.RadioGroup2.enabled()};
}
