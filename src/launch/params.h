// The game's command line, composed from the choices on the launch tab.
#pragma once

#include <optional>
#include <string>

namespace launch {

inline constexpr const char* kGameFile = "Flatout2.exe";
inline constexpr const char* kSetupParams = "-setup";

// The eight values that the parameter string is made of. Item indices are -1 for none.
struct Choices {
  int mode = -1;         // 0 server, 1 join, 2 single
  int network = -1;      // 0 LAN, 1 Internet
  int exportStats = -1;  // 0 yes, 1 no
  bool exportEnabled = true;
  std::string profile;
  std::string timeout;
  std::optional<std::string> server;  // the selected server entry, if any
  std::string xmlName;
};

// The parameter string: network, export, profile, time-out, then the mode's tail.
std::string ParStr(const Choices& c);

// Whether a launch may go ahead: a mode, a network, an export choice while that group is
// enabled, and a server when joining.
bool Complete(const Choices& c);

// The desktop shortcut's file name: "Flatout2 - <mode> <network>.lnk" from the captions of the
// chosen items. Single play ignores the network, so its name has none.
std::string ShortcutName(int mode, const std::string& modeCaption,
                         const std::string& networkCaption);

}  // namespace launch
