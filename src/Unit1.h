// TForm1, the main window: every choice of the player, on three tabs, and the launch.
// The controls are the launcher's state; other modules read and write them by name.
#pragma once

#include <string>

#include "base/cp1251.h"
#include "launch/params.h"
#include "servers/servers.h"
#include "settings/settings.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/lists.h"
#include "ui/radiogroup.h"
#include "ui/timer.h"

class TForm1 : public ui::Form {
 public:
  explicit TForm1(ui::Services& services);

  // Declared in nesting order, so that every parent exists before its children.
  ui::PageControl PageControl1{*this, "PageControl1", {0, 0, 566, 322}, 0};

  ui::TabSheet TabSheet1{PageControl1, "TabSheet1", "Запуск"_cp};
  ui::Button Button9{TabSheet1, "Button9", "Запуск"_cp, {5, 215, 476, 45}, 0, true};
  ui::GroupBox GroupBox1{TabSheet1, "GroupBox1", "Сервер"_cp, {222, 5, 259, 204}, 1};
  ui::Button Button7{GroupBox1, "Button7", "Добавить/Удалить"_cp, {13, 165, 233, 25}, 0};
  ui::ListBox ListBox1{GroupBox1, "ListBox1", {13, 16, 233, 143}, 1};
  ui::GroupBox GroupBox2{TabSheet1, "GroupBox2", "Профиль"_cp, {5, 142, 209, 67}, 2};
  ui::ComboBox ComboBox2{GroupBox2, "ComboBox2", "1", {11, 28, 189, 21}, 0, {"(нет)"_cp}};
  // clang-format off
  ui::RadioGroup RadioGroup1{TabSheet1, "RadioGroup1", "Режим"_cp, {5, 5, 106, 67}, 3,
                             {"Сервер"_cp, "Подключение"_cp, "Одиночная"_cp}};
  ui::RadioGroup RadioGroup2{TabSheet1, "RadioGroup2", "Сеть"_cp, {122, 5, 92, 67}, 4,
                             {"Lan", "Internet"}};
  ui::RadioGroup RadioGroup3{TabSheet1, "RadioGroup3", "Экспорт результатов заездов в XML"_cp,
                             {5, 79, 209, 61}, 5, {"Да"_cp, "Нет"_cp}};
  // clang-format on

  ui::TabSheet TabSheet2{PageControl1, "TabSheet2", "Моды"_cp};
  ui::Button Button1{TabSheet2, "Button1", "Вверх"_cp, {370, 10, 111, 25}, 0};
  ui::Button Button2{TabSheet2, "Button2", "Вниз"_cp, {370, 40, 111, 25}, 1};
  ui::Button Button3{TabSheet2, "Button3", "Выделить все"_cp, {370, 107, 111, 25}, 2};
  ui::Button Button4{TabSheet2, "Button4", "Снять выделение"_cp, {370, 137, 111, 25}, 3};
  ui::Button Button5{TabSheet2, "Button5", "Обновить"_cp, {370, 202, 111, 25}, 4};
  ui::Button Button6{TabSheet2, "Button6", "Сохранить"_cp, {370, 232, 111, 25}, 5};
  ui::CheckListBox CheckListBox1{TabSheet2, "CheckListBox1", {10, 10, 348, 247}, 6};

  ui::TabSheet TabSheet3{PageControl1, "TabSheet3", "Настройки"_cp};
  ui::GroupBox GroupBox3{TabSheet3, "GroupBox3", "Таймаут подключения"_cp, {5, 5, 144, 56}, 0};
  ui::Edit Edit1{GroupBox3, "Edit1", "", {10, 23, 77, 21}, 0};
  ui::Label Label1{GroupBox3, "Label1", "Сек."_cp, {97, 28, 23, 13}};
  ui::GroupBox GroupBox4{TabSheet3, "GroupBox4", "Имя XML"_cp, {160, 5, 321, 128}, 1};
  ui::CheckBox CheckBox1{
      GroupBox4, "CheckBox1", "Добавить дату (ГГГГ.ММ.ДД)"_cp, {16, 20, 249, 17}, 0};
  ui::CheckBox CheckBox2{
      GroupBox4, "CheckBox2", "Добавить имя компьютера"_cp, {16, 41, 241, 17}, 1};
  ui::CheckBox CheckBox3{GroupBox4, "CheckBox3", "Добавить дополнительно"_cp, {16, 62, 169, 17}, 2};
  ui::Edit Edit2{GroupBox4, "Edit2", "", {16, 85, 292, 21}, 3};
  ui::Label Label2{GroupBox4, "Label2", "", {16, 109, 3, 11}, 9};
  // clang-format off
  ui::RadioGroup RadioGroup4{TabSheet3, "RadioGroup4", "Сеть"_cp, {5, 67, 144, 66}, 2,
                             {std::string(servers::kProviders[0].name),
                              std::string(servers::kProviders[1].name)}};
  // clang-format on
  ui::Button Button8{
      TabSheet3, "Button8", "Стандартные настройки (видео, звук)"_cp, {3, 139, 478, 25}, 3};
  ui::Label Label3{TabSheet3, "Label3", "", {3, 168, 481, 133}, 0, false};

  ui::Timer Timer1{*this, "Timer1", 100, false};
  ui::Timer Timer2{*this, "Timer2", 100, true};

  std::string XmlName, TodayStr, CompStr;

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
  void CheckBox3Click(ui::Control& Sender);
  // Exchanges the mod entries at a and b, each with its check mark, and selects b.
  void Replace(int a, int b);
  void Button1Click(ui::Control& Sender);
  void Button2Click(ui::Control& Sender);
  void Button3Click(ui::Control& Sender);
  void Button4Click(ui::Control& Sender);
  void Button5Click(ui::Control& Sender);
  void Button6Click(ui::Control& Sender);
  void Timer2Timer(ui::Timer& Sender);
  void RadioGroup4Click(ui::Control& Sender);
  void Button7Click(ui::Control& Sender);
  void Timer1Timer(ui::Timer& Sender);

 private:
  unsigned long previewRevision_ = ~0ul;  // the controls' state that the preview shows
  launch::Choices choices();
  settings::Choices savedChoices();
  void restoreChoices();
  void restoreLine(int number, const std::string& line);
  void checkAll(bool on);
  // Starts the game with a parameter string; a start that fails is reported.
  void startGame(const std::string& params);
};

// The main window, set by the entry routine before its creation handler runs.
extern TForm1* Form1;
