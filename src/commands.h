// The main window's commands: what the windows it owns ask of it, each named for what it does.
// An owned window includes this header, never the main window's, and reaches the main window
// through the Commands it was made with: no window touches another's controls or calls its
// handlers. The main window implements them, and its own handlers run the same bodies.
#pragma once

#include <string>

#include "mods/makeup.h"

// The main window's choices that another window reads, as a value.
struct MainChoices {
  int mode = -1;  // 0 "Сервер", 1 "Подключение", 2 "Одиночная", -1 none
  int network = -1;      // 0 Lan, 1 Internet, -1 none
  int provider = -1;     // the provider network whose server list the launch tab shows, -1 none
  std::string player;    // the chosen profile's player, "" for none
  std::string computer;  // the computer's name as the stats file's name takes it
  bool operator==(const MainChoices&) const = default;
};

class Commands {
 public:
  virtual MainChoices Choices() const = 0;
  // "Подключение" on the host's network (as MainChoices counts them), its address in the
  // current provider's server list, written to the list file unless it is there, and selected.
  virtual void JoinHost(const std::string& address, int network) = 0;
  // "Обновить": the mod list read again from the folder and "patch".
  virtual void ReadModsAgain() = 0;
  // The mod list ordered and checked like another player's; nothing is saved.
  virtual void MakeLikeTheirs(const mods::Makeup& theirs) = 0;
  // Another player's make-up compared with this one's, in the comparison window.
  virtual void CompareMakeup(mods::PastedMakeup theirs) = 0;
  // The players' window opened or closed (while open, the code comes with the game's files),
  // and how many other launchers it shows.
  virtual void LanOpened() = 0;
  virtual void LanClosed() = 0;
  virtual void LanCount(int count) = 0;
  // The server editor wrote its list: the main window takes input again.
  virtual void TakeInputAgain() = 0;

 protected:
  ~Commands() = default;
};
