// What the player does with the mod sets kept under names («наборы модов»): keep the list as a
// set, rename, delete, choose one for the list, and pass one on as a make-up's text. Values in,
// values out; the sets file (setsfile.h) keeps them.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/filestream.h"
#include "mods/makeup.h"
#include "mods/mods.h"
#include "mods/setsfile.h"

namespace mods {

enum class SetFault {
  None,
  EmptyName,
  LongName,       // past kMostSetName
  NameCharacter,  // a control character, or 0x98
  NameTaken,      // another set has it, letter case aside
  NoSuchSet,
  TooManySets,     // kMostSets
  TooManyEntries,  // kMostSetEntries
  FileTooLarge,    // the file would pass kSetsFileLimit
  CodeUnknown,     // the make-up given is not the list's: its code is still being computed
  NoMakeup,        // the text holds no make-up
  DamagedMakeup,   // cut, changed, or naming what no game folder's mod list holds
};

struct SetsChange {
  std::vector<KeptSet> sets;  // after the change; as they were when it is refused
  SetFault fault = SetFault::None;
  std::string name;                  // the set kept, renamed or deleted, or refused
  std::vector<std::string> dropped;  // sets kept before others' lists, dropped to make room
};
// The words for a refused change and for the sets dropped to make room; "" for neither.
std::string SetsChangeText(const SetsChange& change);

// The folder's sets file as the launcher holds it: read at the first use and again whenever the
// file changed since (another launcher of the folder wrote it), and written at each change that
// is not refused. What a read has to tell the player comes once.
class KeptSetsFile {
 public:
  const std::vector<KeptSet>& sets();
  // SetsReadText of the latest read, once; "" after, and for a whole file.
  std::string takeNote();
  struct Kept {
    bool saved = false;
    std::string text;  // why not, or the sets dropped to make room; "" for nothing to tell
  };
  // The change written; a refusal or a failed write leaves the sets and the file as they were.
  Kept keep(SetsChange change);

 private:
  void readAgainIfChanged();
  std::optional<SetsRead> read_;
  std::optional<base::FileStamp> stamp_;  // the file's as read or written
  bool noted_ = false;
};

// The list kept as a set under a name (blanks around it dropped), after the others; makeup is
// the list's, as its code's round gave it.
SetsChange KeepSet(std::vector<KeptSet> sets, std::string_view name, const std::vector<Mod>& list,
                   const Makeup& makeup);

// «Мои моды до <computer>, <date>», cut to kMostSetName at the computer's name; a letter that a
// name may not hold becomes "?".
std::string BeforeTheirsName(std::string_view computer, std::string_view date);
// The list kept before it is made like another player's, under BeforeTheirsName made unique.
// When the set kept last that way holds this very list, it stands for it and nothing changes.
// When there is no room, the oldest sets kept that way go first; the player's own never do.
SetsChange KeepBeforeTheirs(std::vector<KeptSet> sets, std::string_view computer,
                            std::string_view date, const std::vector<Mod>& list,
                            const Makeup& makeup);
// The set that «Вернуть мои моды» goes back to: the last kept before a list like another's.
const KeptSet* LastBeforeTheirs(const std::vector<KeptSet>& sets);

SetsChange RenameSet(std::vector<KeptSet> sets, std::string_view name, std::string_view to);
SetsChange DeleteSet(std::vector<KeptSet> sets, std::string_view name);

// A pasted make-up kept as a set: its archives checked, in its order. Only a whole paste is
// kept, whose archives are "patch1.bfs" and then names that a mod list may hold.
SetsChange KeepMakeup(std::vector<KeptSet> sets, std::string_view name, std::string_view text);
// The make-up's text of a set, as "Копировать состав модов" gives one.
std::string SetMakeupText(const KeptSet& set);

// How many archives a set loads, for the list of sets: "3 архива".
std::string SetArchivesText(const KeptSet& set);

struct ChosenSet {
  // The mod list as the set has it: the set's entries that the list holds (letter case aside;
  // the n-th of a name the n-th), in the set's order with the set's marks, then the list's
  // other mods unchecked, in the list's order.
  std::vector<Mod> list;
  std::vector<std::string> missing;  // the set's checked archives that the list lacks
};
ChosenSet ChooseSet(const KeptSet& set, const std::vector<Mod>& list);
// What the player is told once the list is the set's, naming the archives missing.
std::string ChosenText(const KeptSet& set, const ChosenSet& chosen);

}  // namespace mods
