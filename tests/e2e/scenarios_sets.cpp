// The mod sets' window, opened from the mod list's menu: the list kept under a name, then
// chosen back after a change, and the file that keeps it.
#include <string>

#include "driver.h"

using namespace e2e;

SCENARIO(mod_sets_kept_and_chosen) {
  writeFile("a.bfs", "alpha");
  writeFile("b.bfs", "beta");
  writeFile("patch", "patch1.bfs\r\na.bfs\r\nb.bfs");
  Launcher app;
  const std::wstring kept = L"Моды: 0HGJ-95J2";  // patch1.bfs, a.bfs, b.bfs
  expect(waitFor([&] { return app.statusText(0) == kept; }), "the list's code shows");
  HWND list = app.refreshMods();
  app.pressKey(list, VK_APPS);
  HWND menu = app.popupMenu();
  expect(menu != nullptr, "the mod list's menu");
  if (menu) app.chooseMenuItem(menu, 4);  // Наборы модов…
  HWND window = app.window(L"Наборы модов");
  expect(window != nullptr, "the sets' window opens");
  if (!window) return;
  HWND sets = app.control("ListView1", window);
  app.typeText(app.control("Edit1", window), L"Гонки по вторникам");
  app.click(app.control("Button2", window));  // Сохранить список
  expect(waitFor([&] { return app.listRows(sets).size() == 1; }), "a row for the set");
  Table rows = app.table(sets);
  expectEq(rows.cell(0, L"Набор модов"), L"Гонки по вторникам", "its name");
  expectEq(rows.cell(0, L"Код"), L"0HGJ-95J2", "its code");
  expectEq(rows.cell(0, L"Архивы"), L"2 архива", "its archives");
  expect(readFile("zandrel-sets.txt").starts_with("Zandrel mod sets v1\r\nset 0HGJ-95J2 "),
         "the sets file keeps it");

  // Снять выделение, then the set chosen: the list and its code are the set's again.
  app.click(app.control("Button4"));
  expect(waitFor([&] { return app.statusText(0) != kept; }), "the marks are gone");
  app.selectRow(sets, 0);
  app.click(app.control("Button1", window));  // Выбрать
  expect(waitFor([&] { return app.statusText(0) == kept; }), "the set's code again");
  expectEq(app.text(app.control("Label1", window)),
           L"Список модов как в наборе «Гонки по вторникам».", "what the window says");
  PostMessageW(window, WM_CLOSE, 0, 0);
  expect(waitFor([&] { return !IsWindowVisible(window); }), "the window closes");
  expect(app.close(), "the launcher closes");
}
