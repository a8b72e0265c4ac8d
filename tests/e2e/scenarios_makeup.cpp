// The mod set's menu on the status bar's code and on the mod list, by mouse and keyboard.
#include <string>

#include "driver.h"
#include "shell.h"

using namespace e2e;

namespace {

const std::wstring kCode = L"0HGJ-95J2";  // patch1.bfs, a.bfs, b.bfs, as in the status bar's case

void twoMods() {
  writeFile("a.bfs", "alpha");
  writeFile("b.bfs", "beta");
  writeFile("patch", "patch1.bfs\r\na.bfs\r\nb.bfs");
}

// A right click with the real pointer at a point of a window's client area.
void rightClick(HWND hwnd, POINT at) {
  xdotool("mousemove " + screenPoint(hwnd, at.x, at.y));
  xdotool("click 3");
}

// Opens the menu, checks it came, and copies the code with its first item.
void copyCodeFrom(const Launcher& app, const std::string& how) {
  clearClipboard();
  HWND menu = app.popupMenu();
  expect(menu != nullptr, how + " opens the menu");
  if (menu) app.chooseMenuItem(menu, 0);
  expect(waitFor([&] { return clipboardText() == kCode; }), how + ": its first item copies");
}

}  // namespace

SCENARIO(mod_set_menu_on_the_bar_and_the_list) {
  twoMods();
  Launcher app;
  expect(waitFor([&] { return app.statusText(0) == L"Моды: " + kCode; }), "the code shows");
  HWND bar = app.control("StatusBar1");
  rightClick(bar, app.statusPoint(1));
  expect(app.popupMenu(1500) == nullptr, "the addresses' section has no menu");
  rightClick(bar, app.statusPoint(0));
  copyCodeFrom(app, "a right click on the code");

  app.chooseTab(1);
  HWND list = app.control("CheckListBox1");
  LRESULT height = SendMessageW(list, LB_GETITEMHEIGHT, 0, 0);
  rightClick(list, {80, static_cast<int>(height + height / 2)});
  expect(waitFor([&] { return app.selection(list) == 1; }), "the right click selects its entry");
  copyCodeFrom(app, "a right click on the mod list");
  app.pressKey(list, VK_APPS);
  copyCodeFrom(app, "the context-menu key on the mod list");
  xdotool("key shift+F10");  // the pointer is over the list, which has the focus
  copyCodeFrom(app, "Shift+F10 on the mod list");
  expect(app.close(), "the launcher closes");
}
