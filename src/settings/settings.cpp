#include "settings/settings.h"

#include "servers/servers.h"

namespace settings {

base::Lines ConfigLines(const Choices& c) {
  auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
  return {std::to_string(c.mode),
          std::to_string(c.network),
          std::to_string(c.exportStats),
          c.profile,
          std::to_string(c.server),
          servers::ServFile(c.provider),
          c.timeout,
          flag(c.addDate),
          flag(c.addName),
          flag(c.addText),
          c.text};
}

}  // namespace settings
