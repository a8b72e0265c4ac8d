// TForm3, the comparison of this player's mod set with another player's: both codes, how many
// files match, and one row per file of either side, those that differ first; and the command
// that makes the mod list like the other player's. It is owned by the main window and gets its
// windows at its first showing.
#pragma once

#include "base/cp1251.h"
#include "commands.h"
#include "lan/fetchmissing.h"
#include "lan/partial.h"
#include "mods/makeup.h"
#include "ui/button.h"
#include "ui/form.h"
#include "ui/listview.h"
#include "ui/progressbar.h"

class TForm3 : public ui::Form {
 public:
  TForm3(ui::Services& services, Commands& owner);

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
  ui::Button Button1{*this,
                     "Button1",
                     {.caption = "Сделать как у другого игрока"_cp,
                      .bounds = {8, 320, 220, 25},
                      .tabOrder = 1,
                      .onClick = on(&TForm3::Button1Click)}};

  // Button2: Получить недостающие, fetches the archives that this player lacks or holds with
  // other content from the other player's launcher; enabled when that launcher shares them.
  ui::Button Button2{*this,
                     "Button2",
                     {.caption = "Получить недостающие"_cp,
                      .bounds = {236, 320, 170, 25},
                      .tabOrder = 2,
                      .onClick = on(&TForm3::Button2Click)}};
  // Button3: Отмена, stops the fetch; enabled while one runs.
  ui::Button Button3{*this,
                     "Button3",
                     {.caption = "Отмена"_cp,
                      .bounds = {412, 320, 100, 25},
                      .tabOrder = 3,
                      .onClick = on(&TForm3::Button3Click)}};
  // ProgressBar1 and Label4: how far the fetch has come, then how it ended, in up to two lines.
  ui::ProgressBar ProgressBar1{*this, "ProgressBar1", {.bounds = {8, 353, 504, 17}}};
  ui::Label Label4{
      *this, "Label4", {.caption = "", .bounds = {8, 376, 504, 26}, .autoSize = false}};
  // Label5: that the pieces fetched go on to other players, while a fetch may start or runs.
  ui::Label Label5{
      *this, "Label5", {.caption = "", .bounds = {8, 406, 504, 13}, .autoSize = false}};
  // Label6 and Button4 (Удалить): the partial files that fetches left, deleted by the button;
  // shown while no fetch runs.
  ui::Label Label6{
      *this, "Label6", {.caption = "", .bounds = {8, 430, 396, 13}, .autoSize = false}};
  ui::Button Button4{*this,
                     "Button4",
                     {.caption = "Удалить"_cp,
                      .bounds = {412, 424, 100, 25},
                      .tabOrder = 4,
                      .onClick = on(&TForm3::Button4Click)}};

  mods::PastedMakeup Theirs;  // the other player's make-up shown

  // Fills the window with the comparison of the two sets and shows it.
  void ShowComparison(const mods::Makeup& mine, const mods::PastedMakeup& theirs);
  void Button1Click(ui::Control& Sender);
  void Button2Click(ui::Control& Sender);
  void Button3Click(ui::Control& Sender);
  void Button4Click(ui::Control& Sender);
  void FormClose(ui::Control& Sender);

 private:
  void fetchNews(const lan::FetchNews& news);
  void fetchDone(const lan::FetchResult& result);
  void showFetching(bool on);
  // The partial files left, read from the folder again.
  void showPartials();
  void listAgain();

  Commands& owner_;
  std::vector<mods::CompareRow> rows_;
  bool fetching_ = false;
  int unfit_ = 0;  // the archives of the fetch under way left out for their names
  std::vector<lan::PartialLeft> partials_;
  lan::MissingFetcher fetcher_;
};

// The comparison window, set by the entry routine once the main window exists.
extern TForm3* Form3;
