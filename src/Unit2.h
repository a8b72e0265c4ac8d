// TForm2, the server editor window. It is created hidden after the main window, edits the
// list file named by ListFile and writes it back when the player closes it; the main window
// takes input again then.
#pragma once

#include <string>

#include "base/cp1251.h"
#include "commands.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/lists.h"

class TForm2 : public ui::Form {
 public:
  TForm2(ui::Services& services, Commands& owner);

  // Button1: Удалить, deletes the selected server.
  ui::Button Button1{*this,
                     "Button1",
                     {.caption = "Удалить"_cp,
                      .bounds = {8, 159, 262, 25},
                      .tabOrder = 0,
                      .onClick = on(&TForm2::Button1Click)}};
  // Button2: Добавить, adds the server typed in Edit1.
  ui::Button Button2{*this,
                     "Button2",
                     {.caption = "Добавить"_cp,
                      .bounds = {144, 189, 126, 25},
                      .tabOrder = 1,
                      .onClick = on(&TForm2::Button2Click)}};
  ui::Edit Edit1{*this,
                 "Edit1",
                 {.text = "",
                  .bounds = {8, 190, 121, 21},
                  .tabOrder = 2,
                  .onKeyDown = on(&TForm2::Edit1KeyDown)}};
  ui::ListBox ListBox1{
      *this,
      "ListBox1",
      {.bounds = {8, 8, 262, 145}, .tabOrder = 3, .onKeyDown = on(&TForm2::ListBox1KeyDown)}};

  std::string ListFile;
  bool Closed = false;

  void FormShow(ui::Control& Sender);
  void Button1Click(ui::Control& Sender);
  void Button2Click(ui::Control& Sender);
  void FormClose(ui::Control& Sender);
  // Enter in the edit field adds, as "Добавить" does; Delete in the list deletes.
  void Edit1KeyDown(ui::Control& Sender, ui::Key& Key, bool Alt);
  void ListBox1KeyDown(ui::Control& Sender, ui::Key& Key, bool Alt);

 private:
  // False when ListFile exists but could not be read: the list then holds none of its
  // entries and must never replace them.
  bool listRead_ = true;
  Commands& owner_;
};

// The server editor window, set by the entry routine once the main window exists.
extern TForm2* Form2;
