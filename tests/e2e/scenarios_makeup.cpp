// The mod set's menu on the status bar's code and on the mod list, by mouse and keyboard; the
// make-up copied in one game folder and compared in another.
#include <cstdlib>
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

// Chooses an item of the mod list's menu, opened by the context-menu key.
void modListMenu(const Launcher& app, int item) {
  app.chooseTab(1);
  HWND list = app.control("CheckListBox1");
  app.pressKey(list, VK_APPS);
  HWND menu = app.popupMenu();
  expect(menu != nullptr, "the context-menu key opens the mod list's menu");
  if (menu) app.chooseMenuItem(menu, item);
}

using Rows = std::vector<std::vector<std::wstring>>;

// The make-up that a launcher in this folder copies from the mod list's menu.
std::wstring copiedMakeup() {
  Launcher app;
  expect(waitFor([&] { return app.statusText(0).rfind(L"Моды: ", 0) == 0; }), "a code shows");
  clearClipboard();
  modListMenu(app, 1);  // Копировать состав модов
  expect(waitFor([&] { return clipboardText().rfind(L"Zandrel mods v1 ", 0) == 0; }),
         "the make-up is copied");
  std::wstring text = clipboardText();
  expect(app.close(), "the first launcher closes");
  return text;
}

// The rows as one line each, for a failure's message.
std::string shown(const Rows& rows) {
  std::wstring all;
  for (const auto& row : rows) {
    all += L"\n ";
    for (const auto& cell : row) all += L" | " + cell;
  }
  return cp1251(all);
}

void copyAndCompare() {
  writeFile("a.bfs", "alpha");
  writeFile("b.bfs", "beta");
  writeFile("c.bfs", "gamma");
  writeFile("e.bfs", "epsilon");
  writeFile("patch", "patch1.bfs\r\na.bfs\r\nb.bfs\r\nc.bfs\r\ne.bfs");
  const std::wstring theirs = copiedMakeup();
  // The other folder: a.bfs with other content, b.bfs missing, e.bfs moved to the top.
  CreateDirectoryA("second", nullptr);
  for (const char* f : {"c.bfs", "e.bfs", "patch1.bfs", "Zandrel.exe", "Flatout2.exe"})
    CopyFileA(f, (std::string("second\\") + f).c_str(), FALSE);
  SetCurrentDirectoryA("second");
  writeFile("a.bfs", "alphA");
  writeFile("patch", "patch1.bfs\r\ne.bfs\r\na.bfs\r\nc.bfs");
  Launcher app;
  // A chat's prefix and some words around it.
  setClipboardText(L"[12:01] Иван: " + theirs + L"\r\nвот");
  modListMenu(app, 2);  // Сравнить с составом из буфера обмена
  HWND window = app.window(L"Сравнение модов");
  expect(window != nullptr, "the comparison window shows");
  HWND list = window ? app.control("ListView1", window) : nullptr;
  const Rows rows = {
      {L"e.bfs", L"2", L"5", L"другое место"},
      {L"a.bfs", L"3", L"2", L"другое содержимое"},
      {L"b.bfs", L"", L"3", L"только у другого игрока"},
      {L"patch1.bfs", L"1", L"1", L"совпадает"},
      {L"c.bfs", L"4", L"4", L"совпадает"},
      {L"Flatout2.exe", L"", L"", L"совпадает"},
  };
  Rows got = list ? app.listRows(list) : Rows{};
  expect(got == rows, "the rows, those that differ first:" + shown(got));
  expectEq(app.text(app.control("Label2", window)), L"Совпадает: 3 из 6", "the summary");
  expectEq(app.text(app.control("Label3", window)), L"", "an intact paste");
  for (int r = 0; list && r < static_cast<int>(got.size()); ++r)
    expect(app.cellWhole(list, r, 3), "\"" + utf8(got[r][3]) + "\" shows whole");
  // The README's picture, when asked for (tools/comparison-shots.sh).
  if (const char* shot = std::getenv("ZANDREL_SHOT"); shot && window) screenshot(window, shot);
  if (list) {
    // A click on the title "Файл" sorts by name.
    POINT title = app.titlePoint(list, 0);
    xdotool("mousemove " + screenPoint(list, title.x, title.y));
    xdotool("click 1");
    expect(waitFor([&] { return app.listRows(list).front().front() == L"a.bfs"; }),
           "a click on a title sorts by it");
    expectEq(app.listRows(list).back().front(), L"patch1.bfs", "by name");
    app.pressKey(list, VK_ESCAPE);
    expect(waitFor([&] { return !IsWindowVisible(window); }), "Esc closes the window");
  }
  expect(app.close(), "the second launcher closes");
  SetCurrentDirectoryA("..");
}

}  // namespace

// The make-up copied in one folder; in another, which holds the same archives in another
// order and one more, the comparison's command makes the list like it, unsaved until
// "Сохранить".
SCENARIO(makeup_made_like_theirs) {
  twoMods();
  writeFile("c.bfs", "gamma");
  writeFile("patch", "patch1.bfs\r\nb.bfs\r\na.bfs\r\nc.bfs");
  const std::wstring theirs = copiedMakeup();
  const std::wstring code = theirs.substr(16, 9);
  CreateDirectoryA("second", nullptr);
  for (const char* f : {"a.bfs", "b.bfs", "c.bfs", "patch1.bfs", "Zandrel.exe", "Flatout2.exe"})
    CopyFileA(f, (std::string("second\\") + f).c_str(), FALSE);
  SetCurrentDirectoryA("second");
  writeFile("d.bfs", "delta");
  const std::string patch = "patch1.bfs\r\nc.bfs\r\nd.bfs";
  writeFile("patch", patch);
  Launcher app;
  setClipboardText(theirs);
  modListMenu(app, 2);  // Сравнить с составом из буфера обмена
  HWND window = app.window(L"Сравнение модов");
  expect(window != nullptr, "the comparison window shows");
  if (!window) return;
  app.click(app.control("Button1", window));
  HWND summary = app.control("Label2", window);
  expect(waitFor([&] { return app.text(summary) == L"Совпадает: 5 из 5"; }),
         "the comparison follows: " + utf8(app.text(summary)));
  expect(waitFor([&] { return app.statusText(0) == L"Моды: " + code + L" *"; }),
         "the code is theirs, not saved: " + utf8(app.statusText(0)));
  HWND list = app.control("CheckListBox1");
  expect(app.items(list) == std::vector<std::wstring>{L"b", L"a", L"c", L"d"}, "their order");
  expect(app.marks(list) == std::vector<bool>{true, true, true, false}, "their check marks");
  expectBytes(readFile("patch"), patch, "nothing is saved yet");
  app.pressKey(app.control("ListView1", window), VK_ESCAPE);
  expect(waitFor([&] { return !IsWindowVisible(window); }), "Esc closes the comparison");
  app.chooseTab(1);
  app.click(app.control("Button6"));  // Сохранить
  expect(waitFor([&] { return app.statusText(0) == L"Моды: " + code; }), "saved");
  expectBytes(readFile("patch"), "patch1.bfs\r\nb.bfs\r\na.bfs\r\nc.bfs", "their order saved");
  expect(app.close(), "the second launcher closes");
  SetCurrentDirectoryA("..");
}

SCENARIO(makeup_copied_and_compared) { copyAndCompare(); }
SCENARIO(dpi144_makeup_copied_and_compared) { copyAndCompare(); }

// A hand-made paste whose code does not fit, with a name of letters that Windows-1251 lacks.
SCENARIO(makeup_damaged_with_foreign_letters) {
  Launcher app;
  setClipboardText(
      L"Zandrel mods v1 0000-0000\r\n1 3 7DAC5BEC59CB038B patch1.bfs\r\n"
      L"2 5 BE6903B5F625AB5A 中文 mod.bfs\r\nZandrel mods end\r\n");
  modListMenu(app, 2);
  HWND window = app.window(L"Сравнение модов");
  expect(window != nullptr, "the comparison window shows");
  if (!window) return;
  Rows got = app.listRows(app.control("ListView1", window));
  Rows want = {{L"?? mod.bfs", L"", L"2", L"только у другого игрока"},
               {L"Flatout2.exe", L"", L"", L"другая версия"},  // on this side alone
               {L"patch1.bfs", L"1", L"1", L"совпадает"}};
  expect(got == want, "the other letters show as \"?\":" + shown(got));
  expectEq(app.text(app.control("Label3", window)),
           L"Список повреждён или неполон: его код не сходится", "the damage is said");
  expect(app.close(), "the launcher closes");
}

SCENARIO(makeup_not_on_the_clipboard) {
  Launcher app;
  const std::wstring none =
      L"В буфере обмена нет состава модов.\r\nДругой игрок копирует его командой "
      L"«Копировать состав модов» в меню списка модов или кода в строке состояния.";
  setClipboardText(L"0HGJ-95J2");
  modListMenu(app, 2);
  expectEq(app.takeMessage("a code alone"), none, "the message says how to get one");
  setClipboardBitmap();
  modListMenu(app, 2);
  expectEq(app.takeMessage("a picture"), none, "a picture holds no make-up");
  std::wstring junk(10 << 20, L'ж');
  for (std::size_t i = 80; i < junk.size(); i += 81) junk[i] = L'\n';
  setClipboardText(junk);
  modListMenu(app, 2);
  expectEq(app.takeMessage("10 MB of text"), none, "10 MB of other text");
  expect(!exists("patch"), "nothing was written");
  HeldClipboard held;
  expect(held.held(), "the driver holds the clipboard");
  modListMenu(app, 2);
  std::wstring reason = app.takeMessage("the clipboard held");
  expect(reason.rfind(L"Не удалось прочитать буфер обмена. ", 0) == 0 &&
             reason.size() > std::wstring(L"Не удалось прочитать буфер обмена. ").size(),
         "the error gives the system's reason: " + cp1251(reason));
  expect(app.close(), "the launcher closes");
}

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
