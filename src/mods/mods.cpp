/*
 * Builds the mod list from the folder and the "patch" file, and gives it back as the load order.
 * FolderMods gathers both inputs, LoadMods merges them without touching the disk, and PatchStr
 * writes what LoadOrder yields. Names in the list have no extension: Cut takes it off on the way
 * in, and LoadOrder puts ".bfs" back.
 */
#include "mods/mods.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "base/cp1251.h"
#include "base/files.h"

namespace mods {

std::string Cut(const std::string& name) {
  return name.size() < 4 ? name : name.substr(0, name.size() - 4);
}

std::vector<std::string> BfsNames(std::vector<std::string>* unnamed) {
  base::Listing listing = base::listDirectory("*.bfs");
  if (unnamed) *unnamed = std::move(listing.unnamed);
  std::vector<std::string> found;
  for (const auto& entry : listing.names) {
    std::string name = Cut(entry);
    // Both sides are cut before comparing, and letter case counts.
    if (std::none_of(std::begin(kGameArchives), std::end(kGameArchives),
                     [&](const char* game) { return Cut(game) == name; }))
      found.push_back(name);
  }
  return found;
}

std::vector<Mod> LoadMods(const std::vector<std::string>& found,
                          const std::optional<base::Lines>& patch) {
  std::vector<Mod> list;
  if (!patch) return list;
  // How often each name was found: a line yields one checked mod for each. The keys view the
  // found names, which outlive both tables.
  std::unordered_map<std::string_view, int> count;
  count.reserve(found.size());
  for (const auto& name : found) ++count[name];
  std::unordered_set<std::string_view> listed;
  listed.reserve(count.size());
  for (std::size_t i = 1; i < patch->size(); ++i) {
    std::string_view line = (*patch)[i];
    auto it = count.find(line.size() < 4 ? line : line.substr(0, line.size() - 4));
    if (it == count.end()) continue;
    for (int k = 0; k < it->second; ++k) list.push_back({std::string(it->first), true});
    listed.insert(it->first);
  }
  for (const auto& name : found)
    if (listed.insert(name).second) list.push_back({name, false});
  return list;
}

std::vector<Mod> FolderMods(std::vector<std::string>& unnamed) {
  std::vector<std::string> found = BfsNames(&unnamed);
  // Stays empty when there is no file, which LoadMods answers with no mods; a file without lines
  // would give every archive unchecked.
  std::optional<base::Lines> patch;
  if (base::fileExists(kPatchFile)) patch = base::loadLines(kPatchFile);
  return LoadMods(found, patch);
}

std::string UnnamedText(const std::vector<std::string>& unnamed) {
  std::string text =
      "Игра не сможет открыть эти архивы: в их именах есть буквы, которых нет в кодировке "
      "системы. Переименуйте их:"_cp;
  for (const auto& name : unnamed) text += "\r\n" + name;
  return text;
}

std::vector<std::string> LoadOrder(const std::vector<Mod>& list) {
  std::vector<std::string> files{kGameArchive};
  for (const auto& mod : list)
    if (mod.checked) files.push_back(mod.name + ".bfs");
  return files;
}

std::string PatchStr(const std::vector<Mod>& list) {
  std::string content;
  // LoadOrder never returns an empty list, so the content has at least the game's archive; the
  // break goes before each later name.
  for (const auto& file : LoadOrder(list)) content += (content.empty() ? "" : "\r\n") + file;
  return content;
}

}  // namespace mods
