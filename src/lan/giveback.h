// The archives that fetches moved into the old mods' folder, back in their places: those of a
// join that did not end, whose fetched successors go, and those of the set kept before a list
// like another's («Вернуть мои моды»), found there by their size and digest, whose successors
// go into that folder in their turn. Nothing there is ever replaced.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "lan/fetchmissing.h"
#include "mods/keptsets.h"
#include "mods/makeup.h"

namespace lan {

// Each archive that a fetch replaced back under its own name, the last first, the archive
// fetched in its place removed. The words of the first that could not come back, in Russian,
// a sentence; "" when all did.
std::string PutBack(const std::vector<KeptAside>& kept);

// The files of the old mods' folder, as the other file functions open them, with their
// sizes; none when it is missing or its name cannot be given to the system.
struct AsideFile {
  std::string name;  // within the folder
  std::string path;  // from the game folder
  std::uint64_t size = 0;
};
std::vector<AsideFile> AsideFiles();

// An archive of a set whose content the folder lacks, and the file of the old mods' folder
// that holds it.
struct Comeback {
  std::string file;       // as the set names it
  std::string kept;       // its name within the old mods' folder
  bool replaces = false;  // the folder holds another file of that name, which goes aside
  bool operator==(const Comeback&) const = default;
};
// What comes back of a set:
// - each checked archive, patch1.bfs aside, that the folder holds with other content or not at
//   all, from a file aside that holds it as the set had it: now is what the folder holds of
//   each by name, aside what the old mods' folder holds, each with its size and digest; a file
//   aside of the very name is taken first, then the first of the others;
// - each unchecked one, whose content the set does not know, that the latest join replaced
//   (unchecked: what it kept aside), from where it went.
// exists tells whether the folder holds a file of a name.
std::vector<Comeback> ComebacksOf(const mods::KeptSet& set, const std::vector<mods::FileFacts>& now,
                                  const std::vector<mods::FileFacts>& aside,
                                  const std::vector<KeptAside>& unchecked,
                                  const std::function<bool(const std::string&)>& exists);
// What «Вернуть мои моды» reads of a set before anything moves: the folder's archives of its
// checked names that exist, and the files aside of a size that one of them has, whose
// digests tell which comes back; and what the latest join kept aside of unchecked mods that is
// still there (latestJoin: what that join kept aside, when it kept this set).
struct Reading {
  std::vector<std::string> here;
  std::vector<AsideFile> aside;
  std::vector<KeptAside> unchecked;
  // Every file to digest: those here, then those aside.
  std::vector<std::string> files() const;
};
Reading ReadingFor(const mods::KeptSet& set, const std::vector<KeptAside>& latestJoin,
                   const std::function<bool(const std::string&)>& exists);
// The comebacks once the reading's files are digested, in the order of its files(); none for
// digests that are not those of its files.
std::vector<Comeback> ComebacksOf(const mods::KeptSet& set, const Reading& reading,
                                  const std::vector<mods::FileFacts>& digested,
                                  const std::function<bool(const std::string&)>& exists);
// The question before they come back: «Вернуть из папки «Старые моды» 2 архива? …».
std::string ComebackQuestion(const std::vector<Comeback>& comebacks);
// Moves them: the folder's file of each name into the old mods' folder under a name of its
// own, then the set's back from there. The words of the first that could not, in Russian, a
// sentence; "" when all came.
std::string BringBack(const std::vector<Comeback>& comebacks);

}  // namespace lan
