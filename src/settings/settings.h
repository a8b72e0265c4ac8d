// The settings file "config.cfg": eleven lines, read at start and written at close.
#pragma once

#include <string>

#include "base/textlist.h"

namespace settings {

inline constexpr const char* kFile = "config.cfg";

// The file's lines by number.
enum Line : int {
  kMode,
  kNetwork,
  kExportStats,
  kProfile,
  kServer,
  kProvider,
  kTimeout,
  kAddDate,
  kAddName,
  kAddText,
  kText,
  kLineCount
};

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

// The lines that start-up reads, in the order it reads them; kServer is never read back.
inline constexpr Line kReadOrder[] = {kMode,    kNetwork, kExportStats, kProfile, kProvider,
                                      kTimeout, kAddDate, kAddName,     kAddText, kText};

}  // namespace settings
