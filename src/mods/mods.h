// Mod archives: the "*.bfs" entries of the game folder, merged with the game's load-order file
// "patch" into a checked list, and that list written back as the file's content.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/textlist.h"

namespace mods {

inline constexpr const char* kPatchFile = "patch";
inline constexpr const char* kGameArchive = "patch1.bfs";
// The game's own archives, which the list leaves out.
inline constexpr const char* kGameArchives[] = {"fo2a.bfs", "fo2b.bfs", "fo2c.bfs", kGameArchive};

struct Mod {
  std::string name;
  bool checked = false;
  bool operator==(const Mod&) const = default;
};

// A name without its last four characters (".bfs"); a shorter one stays whole.
std::string Cut(const std::string& name);

// The archive names of the current directory, in listing order, without the game's own. An
// archive that the game could not open by any name is left out; unnamed, when given, gets
// its real name (as 1251).
std::vector<std::string> BfsNames(std::vector<std::string>* unnamed = nullptr);

// The mods that "patch" names (its lines after the first), checked, in its order, then every
// other found archive, unchecked, in scan order. No "patch" file gives no mods at all.
std::vector<Mod> LoadMods(const std::vector<std::string>& found,
                          const std::optional<base::Lines>& patch);

// The game folder's mods: its archives merged with its "patch" file, read if it exists.
// unnamed gets the archives that the game could not open by their names.
std::vector<Mod> FolderMods(std::vector<std::string>& unnamed);

// What the player is told of the archives that the game could not open by their names.
std::string UnnamedText(const std::vector<std::string>& unnamed);

// The files the game loads, in order: "patch1.bfs", then each checked mod's file.
std::vector<std::string> LoadOrder(const std::vector<Mod>& list);

// The content of "patch": the load order, a line each, no final break.
std::string PatchStr(const std::vector<Mod>& list);

}  // namespace mods
