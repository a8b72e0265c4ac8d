// The mod sets that the player keeps under names («наборы модов»), in a file beside config.cfg.
// Lines end with CR LF, the text is Windows-1251:
//
//   Zandrel mod sets v1                              the mark and the format's version
//   set 0HGJ-95J2 Гонки по вторникам                 a set: its code when kept, its name
//   base 3 7DAC5BEC59CB038B patch1.bfs               the game's patch then: size, digest
//   on 5 BE6903B5F625AB5A Машины 2024.bfs            a checked entry: size, digest, name
//   off tracks.bfs                                   an unchecked entry: its name
//   game 3538944 3F1C62A4D09B7E15 Flatout2.exe       a game file then, as the make-up has it
//   sum 0123456789ABCDEF                             XXH3-64 of the set's lines above
//   auto F8F1-036H Мои моды до PC2, 01.02.2025       a set kept before a list like another's
//   ...
//   end 2                                            how many sets the file holds
//
// Each set carries its own sum, so that a damaged one is skipped alone and the others load.
// A file of another version, or not of this kind at all, is never written over.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mods/makeup.h"
#include "mods/mods.h"

namespace mods {

inline constexpr const char* kSetsFile = "zandrel-sets.txt";
inline constexpr std::size_t kMostSets = 256;
inline constexpr std::size_t kMostSetEntries = 4096;  // checked and unchecked
inline constexpr std::size_t kMostSetName = 100;      // characters, one byte each in 1251
inline constexpr std::uint64_t kSetsFileLimit = 4 << 20;

struct KeptSet {
  std::string name;
  bool beforeTheirs = false;  // kept by itself before the list was made like another player's
  std::vector<Mod> list;      // the entries in order with their check marks, as patch names them
  // The make-up of the list when it was kept: its code, "patch1.bfs" and each checked entry's
  // archive in load order, named as LoadOrder names them, and the game's files.
  Makeup makeup;
  bool operator==(const KeptSet&) const = default;
};

// Whether a byte may stand in a set's name: a letter of Windows-1251, never a control
// character or 0x98.
bool SetNameByte(char c);
// A name as the player typed it, without the blanks around it.
std::string_view TypedSetName(std::string_view typed);
// What can be wrong with a set's name; blanks around it do not count, they are dropped.
enum class SetNameFault { None, Empty, TooLong, Character };
SetNameFault NameFaultOfSet(std::string_view name);

// Whether a set would read back as it is: a name without fault or blanks around it, at most
// kMostSetEntries entries that each name a ".bfs" file a line may hold, and a make-up that is
// the list's.
bool Keepable(const KeptSet& set);

// The name, or when another set has it (letter case aside) the name cut to leave room for
// " (2)", " (3)" and so on, with the first number that no set has.
std::string UniqueSetName(const std::vector<KeptSet>& sets, std::string_view name);

// The file's text; a set that would not read back is left out, and any past kMostSets.
std::string SetsText(const std::vector<KeptSet>& sets);

enum class SetsFileState {
  Missing,       // no file: there is nothing to read, and a save may write one
  Read,          // the file is of this kind and version, whole or not
  Foreign,       // not a sets file
  OtherVersion,  // a sets file of another version
  TooLarge,      // larger than kSetsFileLimit
  Unreadable,    // the system could not read it
};
struct SetsRead {
  SetsFileState state = SetsFileState::Missing;
  std::vector<KeptSet> sets;  // in the file's order, which is the order they were kept in
  int skipped = 0;            // sets damaged, cut or past kMostSets, left out
  bool cut = false;           // the file's end line is missing: sets after the last may be lost
  int renamed = 0;            // sets that had the name of one before them, given one of their own
  std::string reason;         // Unreadable: the system's words
};
// The sets of a file's text. The sets that read are those the writer gives, each in its one
// spelling; the second set of a name takes that name with " (2)" and so on.
SetsRead ReadSets(std::string_view text);
// What the player is told of a read: "" when the file read whole or there is none.
std::string SetsReadText(const SetsRead& read);

// The sets file of the current folder.
SetsRead LoadSets();
// Writes the sets over the file that loaded read, atomically: the words of the failure when
// it could not, the old file kept, and when the file read is not one to write over (another
// version, another kind, too large or unreadable).
std::optional<std::string> SaveSets(const std::vector<KeptSet>& sets, const SetsRead& loaded);

}  // namespace mods
