/*
 * Looks up kProviders by index or by exact file name and falls back to the second entry for
 * anything else.
 */
#include "servers/servers.h"

namespace servers {

std::string ServFile(int provider) { return std::string(kProviders[provider == 0 ? 0 : 1].file); }

std::string ServCaption(const std::string& fileName) {
  const Provider& p = kProviders[fileName == kProviders[0].file ? 0 : 1];
  return "Сервер ["_cp + std::string(p.tag) + "]";
}

}  // namespace servers
