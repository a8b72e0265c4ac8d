// TForm1, the main window: every choice of the player, on three tabs, and the launch.
// The controls are the launcher's state; the windows it owns ask for what they need through
// its commands (commands.h).
#pragma once

#include <iterator>
#include <optional>
#include <string>

#include "addressstatus.h"
#include "base/cp1251.h"
#include "commands.h"
#include "lan/giveback.h"
#include "launch/params.h"
#include "mods/mods.h"
#include "mods/session.h"
#include "servers/servers.h"
#include "settings/settings.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/lists.h"
#include "ui/radiogroup.h"
#include "ui/statusbar.h"
#include "ui/timer.h"

class TForm1 : public ui::Form, public Commands, private mods::Session::View {
 public:
  explicit TForm1(ui::Services& services);

  // Declared in nesting order, so that every parent exists before its children.
  ui::PageControl PageControl1{*this, "PageControl1", {.bounds = {0, 0, 566, 322}, .tabOrder = 0}};

  ui::TabSheet TabSheet1{PageControl1, "TabSheet1", {.caption = "Запуск"_cp}};
  // Button9: Запуск, starts the game with the command line it shows.
  ui::Button Button9{TabSheet1,
                     "Button9",
                     {.caption = "Запуск"_cp,
                      .bounds = {5, 215, 476, 45},
                      .tabOrder = 0,
                      .wrap = true,
                      .onClick = on(&TForm1::Button9Click),
                      .popupMenu = {
                          {"Копировать строку запуска"_cp, on(&TForm1::CopyParamsClick)},
                          {"Создать ярлык на рабочем столе"_cp, on(&TForm1::DesktopShortcutClick)},
                          {"Игроки в сети…"_cp, on(&TForm1::LanClick)},
                      }}};
  ui::GroupBox GroupBox1{TabSheet1,
                         "GroupBox1",
                         {.caption = "Сервер"_cp, .bounds = {222, 5, 259, 204}, .tabOrder = 1}};
  // Button7: Добавить/Удалить, opens the server editor on the provider's list.
  ui::Button Button7{GroupBox1,
                     "Button7",
                     {.caption = "Добавить/Удалить"_cp,
                      .bounds = {13, 165, 233, 25},
                      .tabOrder = 0,
                      .onClick = on(&TForm1::Button7Click)}};
  ui::ListBox ListBox1{GroupBox1,
                       "ListBox1",
                       {.bounds = {13, 16, 233, 143},
                        .tabOrder = 1,
                        .onKeyPress = on(&TForm1::ListBox1KeyPress),
                        .onDblClick = on(&TForm1::Button9Click)}};
  ui::GroupBox GroupBox2{TabSheet1,
                         "GroupBox2",
                         {.caption = "Профиль"_cp, .bounds = {5, 142, 209, 67}, .tabOrder = 2}};
  ui::ComboBox ComboBox2{
      GroupBox2,
      "ComboBox2",
      {.text = "1", .bounds = {11, 28, 189, 21}, .tabOrder = 0, .items = {"(нет)"_cp}}};
  ui::RadioGroup RadioGroup1{TabSheet1,
                             "RadioGroup1",
                             {.text = "Режим"_cp,
                              .bounds = {5, 5, 106, 67},
                              .tabOrder = 3,
                              .items = {"Сервер"_cp, "Подключение"_cp, "Одиночная"_cp},
                              .onClick = on(&TForm1::RadioGroup1Click)}};
  ui::RadioGroup RadioGroup2{
      TabSheet1,
      "RadioGroup2",
      {.text = "Сеть"_cp, .bounds = {122, 5, 92, 67}, .tabOrder = 4, .items = {"Lan", "Internet"}}};
  ui::RadioGroup RadioGroup3{TabSheet1,
                             "RadioGroup3",
                             {.text = "Экспорт результатов заездов в XML"_cp,
                              .bounds = {5, 79, 209, 61},
                              .tabOrder = 5,
                              .items = {"Да"_cp, "Нет"_cp}}};

  ui::TabSheet TabSheet2{PageControl1, "TabSheet2", {.caption = "Моды"_cp}};
  // Button1: Вверх, moves the selected mod up one place.
  ui::Button Button1{TabSheet2,
                     "Button1",
                     {.caption = "Вверх"_cp,
                      .bounds = {370, 10, 111, 25},
                      .tabOrder = 0,
                      .onClick = on(&TForm1::Button1Click)}};
  // Button2: Вниз, moves the selected mod down one place.
  ui::Button Button2{TabSheet2,
                     "Button2",
                     {.caption = "Вниз"_cp,
                      .bounds = {370, 40, 111, 25},
                      .tabOrder = 1,
                      .onClick = on(&TForm1::Button2Click)}};
  // Button3: Выделить все, checks every mod.
  ui::Button Button3{TabSheet2,
                     "Button3",
                     {.caption = "Выделить все"_cp,
                      .bounds = {370, 107, 111, 25},
                      .tabOrder = 2,
                      .onClick = on(&TForm1::Button3Click)}};
  // Button4: Снять выделение, unchecks every mod.
  ui::Button Button4{TabSheet2,
                     "Button4",
                     {.caption = "Снять выделение"_cp,
                      .bounds = {370, 137, 111, 25},
                      .tabOrder = 3,
                      .onClick = on(&TForm1::Button4Click)}};
  // Button5: Обновить, rescans the archives.
  ui::Button Button5{TabSheet2,
                     "Button5",
                     {.caption = "Обновить"_cp,
                      .bounds = {370, 202, 111, 25},
                      .tabOrder = 4,
                      .onClick = on(&TForm1::Button5Click)}};
  // Button6: Сохранить, writes the mods' order and check marks to "patch".
  ui::Button Button6{TabSheet2,
                     "Button6",
                     {.caption = "Сохранить"_cp,
                      .bounds = {370, 232, 111, 25},
                      .tabOrder = 5,
                      .onClick = on(&TForm1::Button6Click)}};
  ui::CheckListBox CheckListBox1{TabSheet2,
                                 "CheckListBox1",
                                 {.bounds = {10, 10, 348, 247},
                                  .tabOrder = 6,
                                  .onClickCheck = on(&TForm1::CheckListBox1ClickCheck),
                                  .onDragDrop = on(&TForm1::CheckListBox1DragDrop),
                                  .onKeyDown = on(&TForm1::CheckListBox1KeyDown),
                                  .popupMenu = modListMenu()}};

  ui::TabSheet TabSheet3{PageControl1, "TabSheet3", {.caption = "Настройки"_cp}};
  ui::GroupBox GroupBox3{
      TabSheet3,
      "GroupBox3",
      {.caption = "Таймаут подключения"_cp, .bounds = {5, 5, 144, 56}, .tabOrder = 0}};
  ui::Edit Edit1{GroupBox3, "Edit1", {.text = "", .bounds = {10, 23, 77, 21}, .tabOrder = 0}};
  ui::Label Label1{GroupBox3, "Label1", {.caption = "Сек."_cp, .bounds = {97, 28, 23, 13}}};
  ui::GroupBox GroupBox4{TabSheet3,
                         "GroupBox4",
                         {.caption = "Имя XML"_cp, .bounds = {160, 5, 321, 128}, .tabOrder = 1}};
  ui::CheckBox CheckBox1{
      GroupBox4,
      "CheckBox1",
      {.caption = "Добавить дату (ГГГГ.ММ.ДД)"_cp, .bounds = {16, 20, 249, 17}, .tabOrder = 0}};
  ui::CheckBox CheckBox2{
      GroupBox4,
      "CheckBox2",
      {.caption = "Добавить имя компьютера"_cp, .bounds = {16, 41, 241, 17}, .tabOrder = 1}};
  ui::CheckBox CheckBox3{GroupBox4,
                         "CheckBox3",
                         {.caption = "Добавить дополнительно"_cp,
                          .bounds = {16, 62, 169, 17},
                          .tabOrder = 2,
                          .onClick = on(&TForm1::CheckBox3Click)}};
  ui::Edit Edit2{GroupBox4, "Edit2", {.text = "", .bounds = {16, 85, 292, 21}, .tabOrder = 3}};
  ui::Label Label2{
      GroupBox4, "Label2", {.caption = "", .bounds = {16, 109, 3, 11}, .fontHeight = 9}};
  ui::RadioGroup RadioGroup4{TabSheet3,
                             "RadioGroup4",
                             {.text = "Сеть"_cp,
                              .bounds = {5, 67, 144, 66},
                              .tabOrder = 2,
                              .items = {std::string(servers::kProviders[0].name),
                                        std::string(servers::kProviders[1].name)},
                              .onClick = on(&TForm1::RadioGroup4Click)}};
  // Button8: Стандартные настройки, starts the game's own set-up of video and sound.
  ui::Button Button8{TabSheet3,
                     "Button8",
                     {.caption = "Стандартные настройки (видео, звук)"_cp,
                      .bounds = {3, 139, 478, 25},
                      .tabOrder = 3,
                      .onClick = on(&TForm1::Button8Click)}};
  ui::Label Label3{TabSheet3,
                   "Label3",
                   {.caption = "",
                    .bounds = {3, 168, 481, 133},
                    .autoSize = false,
                    .onClick = on(&TForm1::Label3Click)}};

  // Below the tabs, the status bar's sections from left to right: the mod-set code, this
  // computer's addresses in host mode, and the players on the LAN, which a click opens. Their
  // widths at 96 dpi, in the same order; the last takes the rest of the bar.
  enum StatusSection { CodeSection, AddressSection, LanSection, StatusSections };
  static constexpr int kStatusWidths[] = {190, 184, 120};
  static_assert(std::size(kStatusWidths) == StatusSections, "one width for each section");
  ui::StatusBar StatusBar1{*this,
                           "StatusBar1",
                           {.widths = {std::begin(kStatusWidths), std::end(kStatusWidths)},
                            .onClick = on(&TForm1::StatusBar1Click),
                            .popupMenu = modSetMenu(),
                            .menuSection = CodeSection}};

  ui::Timer Timer1{
      *this, "Timer1", {.intervalMs = 100, .enabled = false, .onTimer = on(&TForm1::Timer1Timer)}};
  ui::Timer Timer2{
      *this, "Timer2", {.intervalMs = 100, .enabled = true, .onTimer = on(&TForm1::Timer2Timer)}};
  // Timer3 shows the progress of the mod-set code while it is computed. Timer4 starts the mod
  // set's workers held during FormCreate, at its first tick, which comes after the window's
  // first paint: under Wine their threads' start and first reads would share the one server
  // with the window's creation.
  ui::Timer Timer3{
      *this, "Timer3", {.intervalMs = 100, .enabled = false, .onTimer = on(&TForm1::Timer3Timer)}};
  ui::Timer Timer4{
      *this, "Timer4", {.intervalMs = 10, .enabled = false, .onTimer = on(&TForm1::Timer4Timer)}};

  std::string XmlName, TodayStr, CompStr;
  // The mod set's requests to its workers, and what they answered.
  const mods::Session& modSet() const { return session_; }

  // The game's parameter string for the current choices.
  std::string ParStr();
  // Today's date, rearranged to year first; the computer's name.
  std::string DateStr();
  std::string CompName();
  // Appends the profile item of a save slot to ComboBox2's items; the box's text stays.
  void ProfNames(int slot);
  // Loads a server list file into ListBox1 and names its provider in GroupBox1.
  void AddServ(const std::string& fileName);

  void FormCreate(ui::Control& Sender);
  void FormClose(ui::Control& Sender);
  void RadioGroup1Click(ui::Control& Sender);
  void Label3Click(ui::Control& Sender);
  void ListBox1KeyPress(ui::Control& Sender, char& Key);
  void Button8Click(ui::Control& Sender);
  void Button9Click(ui::Control& Sender);
  // The launch button's menu: the parameter string to the clipboard, and a desktop shortcut
  // that starts the game with it.
  void CopyParamsClick(ui::Control& Sender);
  void DesktopShortcutClick(ui::Control& Sender);
  void CheckBox3Click(ui::Control& Sender);
  // Exchanges the mod entries at a and b, each with its check mark, and selects b.
  void Replace(int a, int b);
  void Button1Click(ui::Control& Sender);
  void Button2Click(ui::Control& Sender);
  // Alt+Up and Alt+Down move the selected entry as the two buttons do.
  void CheckListBox1KeyDown(ui::Control& Sender, ui::Key& Key, bool Alt);
  // The player dragged entry From to position To.
  void CheckListBox1DragDrop(ui::Control& Sender, int From, int To);
  void Button3Click(ui::Control& Sender);
  void Button4Click(ui::Control& Sender);
  void Button5Click(ui::Control& Sender);
  void Button6Click(ui::Control& Sender);
  void Timer2Timer(ui::Timer& Sender);
  void RadioGroup4Click(ui::Control& Sender);
  void Button7Click(ui::Control& Sender);
  void Timer1Timer(ui::Timer& Sender);
  void CheckListBox1ClickCheck(ui::Control& Sender);
  void StatusBar1Click(ui::Control& Sender, int Section);
  // The mod set's menu, on the code's section of the status bar and on the mod list.
  void CopyCodeClick(ui::Control& Sender);
  // The make-up of the set to the clipboard, and the one on the clipboard compared with it in
  // Form3; both wait for the digests on the worker, never on the window.
  void CopyMakeupClick(ui::Control& Sender);
  void CompareMakeupClick(ui::Control& Sender);
  // Пересчитать код: every archive read again, whatever digests were kept.
  void RecountCodeClick(ui::Control& Sender);
  // Файлы мода…: the selected mod's files in their own window.
  void ModFilesClick(ui::Control& Sender);
  void FormActivate(ui::Control& Sender);
  void Timer3Timer(ui::Timer& Sender);
  void Timer4Timer(ui::Timer& Sender);
  // Игроки в сети…: the players on the LAN, in Form5.
  void LanClick(ui::Control& Sender);
  // Наборы модов…: the mod sets, in Form6.
  void SetsClick(ui::Control& Sender);
  // Вернуть мои моды: back to the set kept before the list was last made like another
  // player's, the archives it had brought back from the old mods' folder after one question,
  // and saved.
  void GiveBackClick(ui::Control& Sender);

  // The commands of the windows it owns.
  MainChoices Choices() const override;
  ShownMods Mods() const override;
  void JoinHost(const std::string& address, int network) override;
  void ReadModsAgain() override;
  void MakeLikeTheirs(const mods::Makeup& theirs) override;
  void TakeTheirMods(TheirMods mods) override;
  void ShowMods(const std::vector<mods::Mod>& list) override;
  void CompareMakeup(mods::PastedMakeup theirs) override;
  void LanOpened() override;
  void LanClosed() override;
  void LanCount(int count) override;
  std::vector<mods::KnownPieces> KeptPieceLists() const override;
  void KeepPieceLists(const std::vector<mods::KnownPieces>& lists) override;
  std::shared_ptr<lan::Swarm> Swarm() override;
  void TakeInputAgain() override;
  KeptSets Sets() override;
  mods::KeptSetsFile::Kept KeepSets(mods::SetsChange change) override;
  std::string ChooseSet(const mods::KeptSet& set) override;

 private:
  unsigned long previewRevision_ = ~0ul;  // the controls' state that the preview shows
  // The choices the window showed when config.cfg existed but could not be read at start.
  std::optional<settings::Choices> unreadChoices_;
  launch::Choices choices();
  // The choices complete for a launch, or none after the message that says so.
  std::optional<launch::Choices> launchChoices();
  settings::Choices savedChoices();
  void restoreChoices();
  void restoreLine(int number, const std::string& line);
  void checkAll(bool on);
  std::vector<mods::Mod> modList() const;
  // The code and the marks follow the list as shown; Timer3 shows the code's progress.
  void modsChanged();
  // The mod that the files window shows, "" while it is hidden.
  std::string shownMod();
  void showMarks() override;
  // The mod set's answers, as they arrive.
  void codeStarted() override;
  void codeAnswered(const mods::CodeState& state) override;
  void filesRead(const mods::FilesView& view) override;
  void makeupReady(const mods::CodeState& state, const mods::PastedMakeup* theirs) override;
  // The comparison shown follows the list made like theirs; a join saves it first.
  void likedTheirs(const std::vector<mods::Mod>& list) override;
  void filesDigested(const mods::CodeState& state) override;
  void overtaken() override;
  // A join's list like theirs saved, and the players' window told how it went.
  void tookTheirs();
  // Вернуть мои моды with what the old mods' folder holds of the set: brought back after the
  // question, then the list the set's, saved.
  void giveBack(const std::vector<lan::Comeback>& comebacks);
  // The mod set's menu, on the code's section of the status bar; the mod list's adds its files.
  // «Вернуть мои моды» is there while a set kept before another's list is.
  std::vector<ui::MenuItem> modSetMenu(bool giveBack = false);
  std::vector<ui::MenuItem> modListMenu(bool giveBack = false);
  // Both menus follow the sets.
  void followSets();

  AddressStatus addresses_{*this, StatusBar1, AddressSection};
  mods::KeptSetsFile sets_;
  // The make-up of the list as shown, once its latest code has come.
  std::optional<mods::Makeup> makeup_;
  bool joining_ = false;  // a join's list like theirs waits for the digests
  // Вернуть мои моды, while the digests of the folder's archives and of those aside are read.
  std::optional<mods::KeptSet> givingBack_;
  lan::Reading reading_;
  // The set the latest join kept, and the archives it replaced: those of unchecked mods come
  // back by them, since the set knows nothing of their content.
  std::string joinedSet_;
  std::vector<lan::KeptAside> joinedAside_;
  mods::Session session_;
  std::shared_ptr<lan::Swarm> swarm_;
  // Starts the game with a parameter string; a start that fails is reported.
  void startGame(const std::string& params);
};

// The main window, set by the entry routine before its creation handler runs.
extern TForm1* Form1;
