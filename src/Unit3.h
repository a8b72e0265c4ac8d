// TForm3, the comparison of this player's mod set with another player's: both codes, how many
// files match, and one row per file of either side, those that differ first; and the command
// that makes the mod list like the other player's. It is owned by the main window and gets its
// windows at its first showing.
#pragma once

#include "base/cp1251.h"
#include "mods/makeup.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/listview.h"

class TForm3 : public ui::Form {
 public:
  explicit TForm3(ui::Services& services);

  // Label1: both codes; Label2: how many files match; Label3: a damaged paste, when it is.
  ui::Label Label1{*this, "Label1", {.caption = "", .bounds = {8, 8, 504, 13}, .autoSize = false}};
  ui::Label Label2{*this, "Label2", {.caption = "", .bounds = {8, 26, 504, 13}, .autoSize = false}};
  ui::Label Label3{*this, "Label3", {.caption = "", .bounds = {8, 44, 504, 13}, .autoSize = false}};
  // ListView1: the files, sorted by a click on a column's title.
  ui::ListView ListView1{
      *this,
      "ListView1",
      {.bounds = {8, 62, 504, 250},
       .tabOrder = 0,
       .columns = {
           {"Файл"_cp, 150}, {"У вас"_cp, 56}, {"У другого"_cp, 70}, {"Различие"_cp, 138}}}};
  // Button1: Сделать как у другого игрока, orders and checks the mod list as the other player
  // loads the same archives; nothing is saved. Disabled for a damaged paste.
  ui::Button Button1{
      *this,
      "Button1",
      {.caption = "Сделать как у другого игрока"_cp, .bounds = {8, 320, 220, 25}, .tabOrder = 1}};

  mods::PastedMakeup Theirs;  // the other player's make-up shown

  // Fills the window with the comparison of the two sets and shows it.
  void ShowComparison(const mods::Makeup& mine, const mods::PastedMakeup& theirs);
  void Button1Click(ui::Control& Sender);
};

// The comparison window, set by the entry routine once the main window exists.
extern TForm3* Form3;
