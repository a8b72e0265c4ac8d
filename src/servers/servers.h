// The two provider networks: each has its own server list file and a tag for the caption of
// the main window's server group.
#pragma once

#include <string>
#include <string_view>

#include "base/cp1251.h"

namespace servers {

struct Provider {
  std::string_view name;  // the item of the network choice
  std::string_view file;
  std::string_view tag;
};

inline constexpr Provider kProviders[] = {
    {"НовоТелеком"_cp, "ServList_cn.txt", "CN"},
    {"МоргНет"_cp, "ServList_morg.txt", "MORG"},
};

// The list file of a provider index; every index but 0, -1 included, is the second network.
std::string ServFile(int provider);

// "Сервер [tag]" for a list file: CN for the first network's file exactly, the second
// network's tag for any other name.
std::string ServCaption(const std::string& fileName);

// Adds an address as the last line of a server list file, made if missing, unless a line of
// it is that address already.
void KeepServer(const std::string& fileName, const std::string& address);

}  // namespace servers
