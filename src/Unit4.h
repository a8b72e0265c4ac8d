// TForm4, the files of one mod archive: how many it holds, which of them the game's own
// archives and the other checked mods hold too, and each file with the archives that share
// it. The main window fills it whenever the archives' lists are read.
#pragma once

#include <string>
#include <vector>

#include "base/cp1251.h"
#include "mods/headerworker.h"
#include "mods/overlap.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/listview.h"

class TForm4 : public ui::Form {
 public:
  explicit TForm4(ui::Services& services);

  // Label1: the summary, or why the archive cannot be read.
  ui::Label Label1{*this, "Label1", {.caption = "", .bounds = {8, 8, 624, 68}, .autoSize = false}};
  ui::ListView ListView1{
      *this,
      "ListView1",
      {.bounds = {8, 80, 624, 312},
       .tabOrder = 0,
       .columns = {
           {"Файл"_cp, 180}, {"Размер"_cp, 64}, {"Также в"_cp, 160}, {"Пересечение"_cp, 90}}}};

  std::string ModName;  // the mod whose files the window shows, as the mod list names it

  // Shows the mod's archive by its name, before its list is read.
  void ShowMod(const std::string& name);
  // The files of the source at index which, against the other sources, as compared off the
  // window's thread.
  void ShowFiles(const std::vector<mods::Source>& sources, std::size_t which,
                 const mods::Report& report);
  void ShowError(const std::string& reason);
  // The files read for the window, shown unless it shows another mod by now, or none.
  void FilesRead(const mods::FilesView& view);
};

// The note of an archive that cannot be read, in the list and in the window.
std::string UnreadNote(const std::string& reason);

// The mod files window, set by the entry routine once the main window exists.
extern TForm4* Form4;
