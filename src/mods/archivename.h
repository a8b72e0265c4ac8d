// Whether a name that another launcher sends may name an archive of the game folder: a plain
// file name ending in ".bfs", never a path, a device or one of the game's own archives.
// The fetch of missing archives checks each name with it, on the asking and the sending side.
#pragma once

#include <string_view>

namespace mods {

enum class NameFault {
  None,
  Empty,        // nothing before ".bfs", or no name at all
  Separator,    // "\" or "/": a path
  Parent,       // ".."
  Colon,        // a drive, or a stream of a file
  Device,       // CON, PRN, AUX, NUL, COM0-9, LPT0-9, CONIN$, CONOUT$, with any extension
  Character,    // < > " | ? *, a control character, or 0x98 (no letter of Windows-1251)
  NotArchive,   // does not end in ".bfs"
  GameArchive,  // patch1.bfs, fo2a.bfs, fo2b.bfs, fo2c.bfs
  ShortName,    // as Windows' short names are (ABCDEF~1.BFS): it may open another file
};

// The first fault of a name (as 1251 bytes), letter case aside; None for a name to use.
NameFault ArchiveNameFault(std::string_view name);

}  // namespace mods
