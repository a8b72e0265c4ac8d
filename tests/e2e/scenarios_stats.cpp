// The stats file name and the live preview on the launch button.
#include <cstdio>

#include "driver.h"

using namespace e2e;

namespace {

// Today as year.month.day, which the prefix's Russian dd.MM.yyyy short date turns into.
std::wstring today() {
  SYSTEMTIME t;
  GetLocalTime(&t);
  wchar_t buf[16];
  // Padded to fixed widths: 5 March 2024 gives 2024.03.05, ten characters, which fit the buffer
  // with their terminator.
  std::swprintf(buf, 16, L"%04u.%02u.%02u", t.wYear, t.wMonth, t.wDay);
  return buf;
}

std::string computerName() {
  char buf[256] = {};
  // Passed in as the room in the buffer. The buffer is zeroed, so a failed call yields an empty
  // name.
  DWORD size = sizeof buf;
  GetComputerNameA(buf, &size);
  return buf;
}

}  // namespace

SCENARIO(date_and_name_in_the_stats_name) {
  Launcher app;
  app.chooseTab(2);
  expectEq(app.text(app.control("CheckBox1")), L"Добавить дату (" + today() + L")",
           "the date box shows today");
  expectEq(app.text(app.control("CheckBox2")),
           L"Добавить имя компьютера (" + fromCp1251(computerName()) + L")",
           "the name box shows the computer");
  app.click(app.control("CheckBox1"));
  app.click(app.control("CheckBox2"));
  app.chooseTab(0);
  app.click(app.radioItem("RadioGroup1", 0));
  app.click(app.radioItem("RadioGroup2", 0));
  app.click(app.radioItem("RadioGroup3", 0));
  // An underscore joins date and name. The time-out is empty because none was typed, and the
  // profile is the first-run value 1.
  std::string tail = "-lan -exportstats=" + cp1251(today()) + "_" + computerName() +
                     ".xml -profilenr=1 -join_timeout= -host";
  HWND button = app.control("Button9");
  std::wstring preview = L"Запуск\r(" + fromCp1251(tail) + L")";
  // The caption follows the choices with a delay, hence the wait; the comparison after it shows
  // the actual text when the two differ.
  expect(waitFor([&] { return app.text(button) == preview; }), "the button previews the tail");
  expectEq(app.text(button), preview, "the preview");
  app.clickAsync(button);
  waitFor([] { return !launches().empty(); });
  expectBytes(launches(), tail + "\n", "the game's tail");
  expect(app.close(), "the launcher closes");
}

// The demo folder's tool runs a Wine program of its own before the launcher starts; the
// prefix keeps its Russian short date all the same.
SCENARIO(demo_folder_keeps_the_russian_date) {
  Launcher app;
  app.chooseTab(2);
  expectEq(app.text(app.control("CheckBox1")), L"Добавить дату (" + today() + L")",
           "the date box shows today as the Russian date gives it");
  expect(app.close(), "the launcher closes");
}
