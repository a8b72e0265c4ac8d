// The mod list made like another player's: their load order, from the archives both players
// hold with the same name and content, before anything is saved.
#pragma once

#include <string>
#include <vector>

#include "mods/makeup.h"
#include "mods/mods.h"

namespace mods {

// The archives whose content decides it: each listed mod that the other player loads by its
// name (letter case aside), once.
std::vector<std::string> LikeTheirsFiles(const std::vector<Mod>& list, const Makeup& theirs);

// The list ordered and checked as theirs. Each of their archives, in their order, takes the
// n-th mod of its name in the list for its n-th place, checked, when held has that archive
// with their size and digest, or when the mod is checked today; every other mod follows
// unchecked, in the list's order. held is what this player's archives hold, by file name, in
// any order; a mod not in it counts as other content.
std::vector<Mod> LikeTheirs(const std::vector<Mod>& list, const std::vector<FileFacts>& held,
                            const Makeup& theirs);

}  // namespace mods
