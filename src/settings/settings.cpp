/*
 * Lays the window's choices out as text lines, each placed by its Line number, so the order of the
 * assignments does not matter.
 */
#include "settings/settings.h"

#include "servers/servers.h"

namespace settings {

base::Lines ConfigLines(const Choices& c) {
  auto flag = [](bool on) { return std::string(on ? "1" : "0"); };
  base::Lines lines(kLineCount);
  lines[kMode] = std::to_string(c.mode);
  lines[kNetwork] = std::to_string(c.network);
  lines[kExportStats] = std::to_string(c.exportStats);
  lines[kProfile] = c.profile;
  lines[kServer] = std::to_string(c.server);
  // The list file's name is written instead of the index: 0 gives ServList_cn.txt, 2 gives
  // ServList_morg.txt.
  lines[kProvider] = servers::ServFile(c.provider);
  lines[kTimeout] = c.timeout;
  lines[kAddDate] = flag(c.addDate);
  lines[kAddName] = flag(c.addName);
  lines[kAddText] = flag(c.addText);
  lines[kText] = c.text;
  return lines;
}

}  // namespace settings
