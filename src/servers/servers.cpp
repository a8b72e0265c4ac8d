/*
 * Maps a provider index to its list file and a file name to its caption, and adds an address by
 * rewriting the whole list.
 */
#include "servers/servers.h"

#include <algorithm>

#include "base/files.h"
#include "base/textlist.h"

namespace servers {

std::string ServFile(int provider) { return std::string(kProviders[provider == 0 ? 0 : 1].file); }

std::string ServCaption(const std::string& fileName) {
  const Provider& p = kProviders[fileName == kProviders[0].file ? 0 : 1];
  return "Сервер ["_cp + std::string(p.tag) + "]";
}

void KeepServer(const std::string& fileName, const std::string& address) {
  base::Lines lines;
  if (base::fileExists(fileName)) lines = base::loadLines(fileName);
  // Compared byte for byte: an address that differs only in letter case is added.
  if (std::find(lines.begin(), lines.end(), address) != lines.end()) return;
  lines.push_back(address);
  base::saveLines(fileName, lines);
}

}  // namespace servers
