// TForm6, the mod sets («наборы модов»): the lists kept under names, each with its code and how
// many archives it loads; one is chosen for the mod list in one step, the list is kept under a
// name, a set renamed, deleted, copied as the make-up's text, and a pasted make-up kept as a
// set. It is owned by the main window, whose commands read and write the sets file and change
// the list.
#pragma once

#include <string>
#include <vector>

#include "base/cp1251.h"
#include "commands.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/listview.h"

class TForm6 : public ui::Form {
 public:
  TForm6(ui::Services& services, Commands& owner);

  // Label1: what the latest action did, or why not, in a line or two.
  ui::Label Label1{*this, "Label1", {.caption = "", .bounds = {8, 8, 504, 28}, .autoSize = false}};
  // ListView1: a row per set; Enter or a double click chooses it.
  ui::ListView ListView1{*this,
                         "ListView1",
                         {.bounds = {8, 40, 504, 190},
                          .tabOrder = 0,
                          .columns = {{"Набор модов"_cp, 220}, {"Код"_cp, 80}, {"Архивы"_cp, 80}},
                          .onSelect = on(&TForm6::ListView1Select),
                          .onDblClick = on(&TForm6::Button1Click),
                          .onKeyDown = on(&TForm6::ListView1KeyDown)}};
  // Label2: the caption of Edit1, the name that saving and renaming give.
  ui::Label Label2{
      *this, "Label2", {.caption = "Имя набора модов:"_cp, .bounds = {8, 241, 110, 13}}};
  ui::Edit Edit1{*this, "Edit1", {.text = "", .bounds = {120, 237, 392, 21}, .tabOrder = 1}};
  // Button1: Выбрать, makes the mod list the selected set's, not saved.
  ui::Button Button1{*this,
                     "Button1",
                     {.caption = "Выбрать"_cp,
                      .bounds = {8, 266, 120, 25},
                      .tabOrder = 2,
                      .onClick = on(&TForm6::Button1Click)}};
  // Button2: Сохранить список, keeps the mod list as shown under the name in Edit1.
  ui::Button Button2{*this,
                     "Button2",
                     {.caption = "Сохранить список"_cp,
                      .bounds = {134, 266, 120, 25},
                      .tabOrder = 3,
                      .onClick = on(&TForm6::Button2Click)}};
  // Button3: Переименовать, gives the selected set the name in Edit1.
  ui::Button Button3{*this,
                     "Button3",
                     {.caption = "Переименовать"_cp,
                      .bounds = {260, 266, 120, 25},
                      .tabOrder = 4,
                      .onClick = on(&TForm6::Button3Click)}};
  // Button4: Удалить, deletes the selected set after a question.
  ui::Button Button4{*this,
                     "Button4",
                     {.caption = "Удалить"_cp,
                      .bounds = {386, 266, 126, 25},
                      .tabOrder = 5,
                      .onClick = on(&TForm6::Button4Click)}};
  // Button5: Копировать состав, puts the selected set's make-up on the clipboard as text.
  ui::Button Button5{*this,
                     "Button5",
                     {.caption = "Копировать состав"_cp,
                      .bounds = {8, 297, 180, 25},
                      .tabOrder = 6,
                      .onClick = on(&TForm6::Button5Click)}};
  // Button6: Сохранить состав из буфера обмена, keeps a pasted make-up as a set under the name
  // in Edit1.
  ui::Button Button6{*this,
                     "Button6",
                     {.caption = "Сохранить состав из буфера обмена"_cp,
                      .bounds = {194, 297, 250, 25},
                      .tabOrder = 7,
                      .onClick = on(&TForm6::Button6Click)}};

  // Fills the window with the sets and shows it.
  void ShowSets();
  void ListView1Select(ui::Control& Sender);
  void ListView1KeyDown(ui::Control& Sender, ui::Key& Key, bool Alt);
  void Button1Click(ui::Control& Sender);
  void Button2Click(ui::Control& Sender);
  void Button3Click(ui::Control& Sender);
  void Button4Click(ui::Control& Sender);
  void Button5Click(ui::Control& Sender);
  void Button6Click(ui::Control& Sender);

 private:
  // The sets as the file holds them now, in the list; the set of a name selected again.
  void showSets(const std::string& selected);
  // The selected set; none, and a line that says so, when no row is selected.
  const mods::KeptSet* selected();
  // A change written, the list following it, and in Label1 its words or done's.
  void keep(mods::SetsChange change, const std::string& done);

  Commands& owner_;
  std::vector<mods::KeptSet> sets_;
};

// The mod sets' window, set by the entry routine once the main window exists.
extern TForm6* Form6;
