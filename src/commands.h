// The main window's commands: what the windows it owns ask of it, each named for what it does.
// An owned window includes this header, never the main window's, and reaches the main window
// through the Commands it was made with: no window touches another's controls or calls its
// handlers. The main window implements them, and its own handlers run the same bodies.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lan/fetchmissing.h"
#include "mods/digestfile.h"
#include "mods/keptsets.h"
#include "mods/makeup.h"
#include "mods/mods.h"

namespace lan {
class Swarm;
}

// The main window's choices that another window reads, as a value.
struct MainChoices {
  int mode = -1;  // 0 "Сервер", 1 "Подключение", 2 "Одиночная", -1 none
  int network = -1;      // 0 Lan, 1 Internet, -1 none
  int provider = -1;     // the provider network whose server list the launch tab shows, -1 none
  std::string player;    // the chosen profile's player, "" for none
  std::string computer;  // the computer's name as the stats file's name takes it
  bool operator==(const MainChoices&) const = default;
};

// The mod list as the main window shows it, and its make-up once the latest code of that list
// is known (with the game's files while the players' window is open).
struct ShownMods {
  std::vector<mods::Mod> list;
  std::optional<mods::Makeup> makeup;
};

// The mod sets of the folder's sets file, and what its read has to tell the player, once.
struct KeptSets {
  std::vector<mods::KeptSet> sets;
  std::string note;
};

// What a join asks of the main window once the host's archives are in the folder.
struct TheirMods {
  mods::Makeup theirs;                // the host's make-up
  std::string kept;                   // the set the player's own list was kept as before the join
  std::vector<lan::KeptAside> aside;  // the archives the fetch replaced, and where they went
};

class Commands {
 public:
  virtual MainChoices Choices() const = 0;
  virtual ShownMods Mods() const = 0;
  // "Подключение" on the host's network (as MainChoices counts them), its address in the
  // current provider's server list, written to the list file unless it is there, and selected.
  virtual void JoinHost(const std::string& address, int network) = 0;
  // "Обновить": the mod list read again from the folder and "patch".
  virtual void ReadModsAgain() = 0;
  // The mod list ordered and checked like another player's; nothing is saved.
  virtual void MakeLikeTheirs(const mods::Makeup& theirs) = 0;
  // For a join whose archives are in the folder: the list read again, made like theirs and
  // saved in "patch"; the players' window then hears how it went (TheirModsTaken). On a fault
  // "patch" is as it was, and the window shows the list as before (ShowMods) once it has put
  // the folder back.
  virtual void TakeTheirMods(TheirMods mods) = 0;
  // The mod list shown as given, not saved: a join's list as it was before the join.
  virtual void ShowMods(const std::vector<mods::Mod>& list) = 0;
  // Another player's make-up compared with this one's, in the comparison window.
  virtual void CompareMakeup(mods::PastedMakeup theirs) = 0;
  // The players' window opened or closed (while open, the code comes with the game's files),
  // and how many other launchers it shows.
  virtual void LanOpened() = 0;
  virtual void LanClosed() = 0;
  virtual void LanCount(int count) = 0;
  // The piece lists of the archives shared, kept with their digests between runs; and lists
  // hashed since, to keep there.
  virtual std::vector<mods::KnownPieces> KeptPieceLists() const = 0;
  virtual void KeepPieceLists(const std::vector<mods::KnownPieces>& lists) = 0;
  // What this launcher holds of the archives that go in pieces and who else on the LAN holds
  // what, which the players' window hears and answers for while it is open; a fetch passes its
  // pieces on through it.
  virtual std::shared_ptr<lan::Swarm> Swarm() = 0;
  // The server editor wrote its list: the main window takes input again.
  virtual void TakeInputAgain() = 0;

  // The sets file read again if another launcher wrote it since.
  virtual KeptSets Sets() = 0;
  // A change of the sets written to their file (KeptSetsFile::keep); the mod set's menu follows.
  virtual mods::KeptSetsFile::Kept KeepSets(mods::SetsChange change) = 0;
  // The mod list as the set has it (mods::ChooseSet), not saved; the words for the player.
  virtual std::string ChooseSet(const mods::KeptSet& set) = 0;

 protected:
  ~Commands() = default;
};
