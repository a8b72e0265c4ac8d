/*
 * Builds the launch arguments and shortcut name from the chosen items. Complete is the check to
 * make before ParStr, which itself skips unset choices silently.
 */
#include "launch/params.h"

namespace launch {

namespace {
constexpr int kServer = 0, kJoin = 1, kSingle = 2;
}

std::string ParStr(const Choices& c) {
  std::string s;
  if (c.mode != kSingle) {
    if (c.network == 0) s = "-lan ";
    if (c.network == 1) s = "-host ";
  }
  // No blank is added after xmlName, so it must bring its own, as XmlStr's result does.
  if (c.exportStats == 0 && c.exportEnabled) s += "-exportstats=" + c.xmlName;
  s += "-profilenr=" + c.profile + " ";
  // Server, LAN, no export, profile 1 and time-out 30 give "-lan -profilenr=1 -join_timeout=30
  // -host".
  if (c.mode != kSingle) s += "-join_timeout=" + c.timeout + " ";
  if (c.mode == kServer) s += "-host";
  if (c.mode == kJoin && c.server) s += "-join=" + *c.server;
  return s;
}

bool Complete(const Choices& c) {
  // A network is required for single play too, although ParStr leaves it out there.
  if (c.mode == -1 || c.network == -1) return false;
  if (c.exportStats == -1 && c.exportEnabled) return false;
  if (c.mode == kJoin && !c.server) return false;
  return true;
}

std::string ShortcutName(int mode, const std::string& modeCaption,
                         const std::string& networkCaption) {
  std::string name = "Flatout2 - " + modeCaption;
  if (mode != kSingle) name += " " + networkCaption;
  return name + ".lnk";
}

}  // namespace launch
