// Where archives hold the same paths: the checked mods among each other, and against the
// game's own archives. No source says which archive the game takes a shared path from, so
// nothing here names a winner: a path is shared, or it is the same copy in both.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "mods/bfs.h"

namespace mods {

struct Source {
  std::string name;                     // as the window shows it
  const BfsListing* listing = nullptr;  // none when it could not be read
  bool game = false;                    // one of the game's own archives
};

// Both entries carry a CRC, and it and both sizes are the same: the same stored bytes.
bool SameCopy(const BfsFile& a, const BfsFile& b);

// For each source: how many other mods (not the game's archives) hold a path that it holds,
// other than as the same copy. Sources of the same name are one archive listed twice, and
// share nothing with each other. Linear in the number of paths.
std::vector<int> SharedMods(const std::vector<Source>& sources);

struct Holder {
  std::size_t source;  // index into the sources
  bool sameCopy;
};

struct FileRow {
  std::string path;
  const BfsFile* file;
  std::vector<Holder> also;  // the other archives that hold the path, in source order
};

struct Shared {
  std::size_t source;
  int files = 0;       // paths shared with other content
  int sameCopies = 0;  // paths held as the same copy
};

struct Report {
  std::vector<FileRow> rows;  // the archive's files, in its order
  int replacesGame = 0;       // rows whose path one of the game's archives holds
  std::vector<Shared> mods;   // the other mods that share paths with it, in source order
};

// What the source at index `which` shares with the other sources. It needs a listing.
Report Compare(const std::vector<Source>& sources, std::size_t which);

// "общие файлы: 2 мода", the mark of a mod in the list; "" for none.
std::string SharedNote(int mods);
// The "также в" cell of a row: the other archives' names, the same copies marked.
std::string AlsoText(const std::vector<Source>& sources, const FileRow& row);

}  // namespace mods
