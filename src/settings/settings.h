// The settings file "config.cfg": eleven lines, read at start and written at close.
#pragma once

#include <string>

#include "base/textlist.h"

namespace settings {

inline constexpr const char* kFile = "config.cfg";
inline constexpr const char* kGameFile = "patch1.bfs";

// The main window's values that the settings file keeps.
struct Choices {
  int mode = -1, network = -1, exportStats = -1;
  std::string profile;
  int server = -1;    // the selected server's position: written, never read back
  int provider = -1;  // -1 and 1 are both written as the second provider's list
  std::string timeout;
  bool addDate = false, addName = false, addText = false;
  std::string text;
  bool operator==(const Choices&) const = default;
};

// The file's eleven lines, in order.
base::Lines ConfigLines(const Choices& c);

// The line numbers that start-up reads, in the order it reads them; line 4 is never read.
inline constexpr int kReadOrder[] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10};

}  // namespace settings
