// The handling beyond the buttons: dragging mods into order, Alt+arrows, the editor's keys and
// the launch button's menu.
#include "driver.h"
#include "shell.h"
#include "win32/shortcut.h"

using namespace e2e;

namespace {

using Items = std::vector<std::wstring>;
using Marks = std::vector<bool>;

int rowHeight(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0)); }
int topIndex(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETTOPINDEX, 0, 0)); }

// A point on an entry's text, right of its check box, on the screen; x counts at 96 dpi.
std::string entryPoint(HWND list, int index, int x = 60) {
  int h = rowHeight(list);
  return screenPoint(list, x * h / 15, (index - topIndex(list)) * h + h / 2);
}

// The insertion mark, read from the screen: a dark line along the top or bottom edge of an
// entry, where the rest of the row is the window's colour.
bool markShown(HWND list, int index, bool below) {
  RECT rc;
  GetClientRect(list, &rc);
  int h = rowHeight(list);
  POINT p{rc.right - 4, (index - topIndex(list)) * h + (below ? h - 1 : 0)};
  ClientToScreen(list, &p);
  HDC dc = GetDC(nullptr);
  COLORREF c = GetPixel(dc, p.x, p.y);
  ReleaseDC(nullptr, dc);
  return c == GetSysColor(COLOR_WINDOWTEXT);
}

// Presses the button on an entry's text and moves the pointer along it, as a player does, each
// step once the launcher has taken the one before: the press selects the entry, which the cases
// keep different from the one selected before. A second press soon at the same place would be
// a double click, so the cases press at different places along the text.
void press(const Launcher& app, HWND list, int from, int x = 60) {
  xdotool("mousemove " + entryPoint(list, from, x));
  xdotool("mousedown 1");
  expect(waitFor([&] { return app.selection(list) == from; }), "the press selects the entry");
  xdotool("mousemove " + entryPoint(list, from, x + 15));
}

// Drags entry from to the point where the mark shows at entry mark's edge.
void drag(const Launcher& app, HWND list, int from, const std::string& to, int mark, int x = 60) {
  press(app, list, from, x);
  xdotool("mousemove " + to);
  expect(waitFor([&] { return markShown(list, mark, mark > from); }),
         "the mark shows at entry " + std::to_string(mark));
  xdotool("mouseup 1");
}

void drag(const Launcher& app, HWND list, int from, int to) {
  drag(app, list, from, entryPoint(list, to), to);
}

void expectList(const Launcher& app, HWND list, const Items& items, const Marks& marks,
                const std::string& what) {
  expect(waitFor([&] { return app.items(list) == items; }, 5000), what + ": the order");
  expect(app.marks(list) == marks, what + ": the marks");
}

// Five archives, the first four checked in "patch", dragged about and saved.
void dragScenario() {
  for (const char* f : {"a.bfs", "b.bfs", "c.bfs", "d.bfs", "e.bfs"}) writeFile(f, "bfs");
  writeFile("patch", "patch1.bfs\r\na.bfs\r\nb.bfs\r\nc.bfs\r\nd.bfs");
  Launcher app;
  HWND list = app.refreshMods();
  expectList(app, list, {L"a", L"b", L"c", L"d", L"e"}, {1, 1, 1, 1, 0}, "refreshed");

  drag(app, list, 4, 1);
  expectList(app, list, {L"a", L"e", L"b", L"c", L"d"}, {1, 0, 1, 1, 1}, "dragged up");
  expect(app.selection(list) == 1, "the moved entry is selected");
  drag(app, list, 0, 4);
  expectList(app, list, {L"e", L"b", L"c", L"d", L"a"}, {0, 1, 1, 1, 1}, "dragged to the end");
  drag(app, list, 0, entryPoint(list, 7), 4, 100);  // below the entries
  expectList(app, list, {L"b", L"c", L"d", L"a", L"e"}, {1, 1, 1, 1, 0}, "dropped below");

  xdotool("mousemove " + entryPoint(list, 1, 5));  // on the check box
  xdotool("mousedown 1");
  xdotool("mousemove " + entryPoint(list, 3, 5));
  xdotool("mouseup 1");
  expect(waitFor([&] { return !app.marks(list)[1]; }), "a press on the check box turns it");
  expect(app.items(list) == Items{L"b", L"c", L"d", L"a", L"e"}, "and starts no drag");

  for (bool escape : {true, false}) {
    press(app, list, escape ? 0 : 1);
    xdotool("mousemove " + entryPoint(list, 3));
    expect(waitFor([&] { return markShown(list, 3, true); }), "the mark shows below the target");
    if (escape)
      app.pressKey(list, VK_ESCAPE);
    else
      xdotool("click 3");
    expect(waitFor([&] { return !markShown(list, 3, true); }), "cancelling takes the mark away");
    xdotool("mouseup 1");
    expectList(app, list, {L"b", L"c", L"d", L"a", L"e"}, {1, 0, 1, 1, 0},
               escape ? "Esc cancels" : "a right click cancels");
  }
  app.click(app.control("Button6"));
  expectBytes(readFile("patch"), "patch1.bfs\r\nb.bfs\r\nd.bfs\r\na.bfs", "patch");
  expect(app.close(), "the launcher closes");
}

}  // namespace

SCENARIO(drag_orders_the_mods) { dragScenario(); }
SCENARIO(dpi144_drag_orders_the_mods) { dragScenario(); }

SCENARIO(drag_scrolls_near_the_edge) {
  std::string patch = "patch1.bfs";
  Items names;
  for (int i = 0; i < 40; ++i) {
    std::wstring name = L"m" + std::to_wstring(10 + i);
    names.push_back(name);
    writeFile(cp1251(name) + ".bfs", "bfs");
    patch += "\r\n" + cp1251(name) + ".bfs";
  }
  writeFile("patch", patch);
  Launcher app;
  HWND list = app.refreshMods();
  expect(waitFor([&] { return app.items(list) == names; }), "the list in the order of patch");
  RECT rc;
  GetClientRect(list, &rc);
  press(app, list, 0);
  xdotool("mousemove " + screenPoint(list, 60, rc.bottom - 2));
  expect(waitFor([&] { return topIndex(list) >= 5; }), "the list scrolls down");
  xdotool("mouseup 1");
  expect(waitFor([&] { return app.items(list)[0] == L"m11"; }), "the entry moved");
  Items after = app.items(list);
  int at = static_cast<int>(std::find(after.begin(), after.end(), L"m10") - after.begin());
  expect(at > topIndex(list) && at == app.selection(list), "it landed low in the scrolled list");
  expect(app.close(), "the launcher closes");
}

SCENARIO(alt_arrows_move_the_selected_mod) {
  for (const char* f : {"a.bfs", "b.bfs", "c.bfs"}) writeFile(f, "bfs");
  writeFile("patch", "patch1.bfs\r\na.bfs");
  Launcher app;
  HWND list = app.refreshMods();
  auto alt = [&](UINT vk) {
    UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
    PostMessageW(list, WM_SYSKEYDOWN, vk, 1 | (scan << 16) | (1u << 29));
    PostMessageW(list, WM_SYSKEYUP, vk, 1 | (scan << 16) | (1u << 29) | 0xC0000000u);
  };
  // Each key that must do nothing is followed by one that does, which shows it was handled.
  alt(VK_DOWN);  // nothing selected
  app.selectItem(list, 2);
  alt(VK_DOWN);  // the last entry
  alt(VK_UP);
  expectList(app, list, {L"a", L"c", L"b"}, {1, 0, 0}, "Alt+Up");
  alt(VK_UP);
  alt(VK_UP);  // the first entry
  alt(VK_DOWN);
  expectList(app, list, {L"a", L"c", L"b"}, {1, 0, 0}, "Alt+Up twice, then Alt+Down");
  expect(app.selection(list) == 1, "the moved entry stays selected");
  app.pressKey(list, VK_DOWN);
  expect(waitFor([&] { return app.selection(list) == 2; }), "Down alone moves the selection");
  expect(app.items(list) == Items{L"a", L"c", L"b"}, "and no entry");
  expect(app.close(), "the launcher closes");
}

namespace {

// The parameter string that the launch button shows in its brackets.
std::wstring shownParams(const Launcher& app) {
  std::wstring text = app.text(app.control("Button9"));
  auto open = text.find(L'('), close = text.rfind(L')');
  if (open == std::wstring::npos || close == std::wstring::npos) return {};
  return text.substr(open + 1, close - open - 1);
}

// A right click on the launch button, with the real pointer, and a choice in its menu.
void menuByMouse(const Launcher& app, int item) {
  HWND button = app.control("Button9");
  RECT rc;
  GetClientRect(button, &rc);
  xdotool("mousemove " + screenPoint(button, rc.right / 2, rc.bottom / 2));
  xdotool("click 3");
  HWND menu = app.popupMenu();
  expect(menu != nullptr, "a right click opens the menu");
  if (menu) app.chooseMenuItem(menu, item);
}

void copyScenario() {
  Launcher app;
  app.click(app.radioItem("RadioGroup1", 2));
  expect(waitFor([&] { return shownParams(app) == L"-profilenr=1 "; }), "the preview");
  clearClipboard();
  menuByMouse(app, 0);
  expect(waitFor([&] { return clipboardText() == L"-profilenr=1 "; }),
         "the menu copies the parameter string");
  // From the keyboard: the context-menu key on the button.
  app.click(app.radioItem("RadioGroup1", 1));
  app.click(app.radioItem("RadioGroup2", 1));
  app.typeText(FindWindowExW(app.control("ComboBox2"), nullptr, L"Edit", nullptr), L"3 (Иван)");
  const std::wstring params = L"-host -profilenr=3 (Иван) -join_timeout= ";
  waitFor([&] { return shownParams(app) == params; });
  expectEq(shownParams(app), params, "the new preview");
  app.pressKey(app.control("Button9"), VK_APPS);
  HWND menu = app.popupMenu();
  expect(menu != nullptr, "the context-menu key opens the menu");
  if (menu) app.chooseMenuItem(menu, 0);
  expect(waitFor([&] { return clipboardText() == params; }), "incomplete choices copy as shown");
  expect(app.close(), "the launcher closes");
}

bool noTemporaryFiles(const std::wstring& folder) {
  WIN32_FIND_DATAW data;
  HANDLE h = FindFirstFileW((folder + L"\\*.tmp").c_str(), &data);
  if (h == INVALID_HANDLE_VALUE) return true;
  FindClose(h);
  return false;
}

}  // namespace

SCENARIO(launch_menu_copies_the_command_line) { copyScenario(); }
SCENARIO(dpi144_launch_menu_copies_the_command_line) { copyScenario(); }

SCENARIO(launch_menu_makes_a_desktop_shortcut) {
  const std::wstring desktop = win32::desktopFolder();
  const std::wstring link = desktop + L"\\Flatout2 - Сервер Lan.lnk";
  DeleteFileW(link.c_str());
  // The game folder's name has letters that no code page holds: the shortcut keeps them.
  const std::wstring name = L"Ελληνικά 日本語";
  expect(CreateDirectoryW(name.c_str(), nullptr) != FALSE, "the folder is made");
  for (const wchar_t* file : {L"Zandrel.exe", L"Flatout2.exe", L"patch1.bfs"})
    CopyFileW(file, (name + L"\\" + file).c_str(), TRUE);
  SetCurrentDirectoryW(name.c_str());
  wchar_t cwd[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, cwd);
  const std::wstring folder = cwd;
  Launcher app;
  menuByMouse(app, 1);
  expectEq(app.takeMessage("incomplete choices"), L"Проверьте все параметры запуска",
           "the refusal");
  expect(GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES, "and no shortcut");

  app.click(app.radioItem("RadioGroup2", 0));
  app.click(app.radioItem("RadioGroup1", 0));
  app.click(app.radioItem("RadioGroup3", 1));
  menuByMouse(app, 1);
  expect(waitFor([&] { return !readShortcut(link).target.empty(); }), "the shortcut is made");
  Link made = readShortcut(link);
  expectEq(made.target, folder + L"\\Flatout2.exe", "its target");
  expectEq(made.arguments, L"-lan -profilenr=1 -join_timeout= -host", "its arguments");
  expectEq(made.folder, folder, "its working folder");

  app.typeText(app.control("Edit1"), L"30");
  const std::wstring params = L"-lan -profilenr=1 -join_timeout=30 -host";
  expect(waitFor([&] { return shownParams(app) == params; }), "the new preview");
  for (bool yes : {false, true}) {
    menuByMouse(app, 1);
    HWND box = app.messageBox();
    expect(box != nullptr, "an existing shortcut asks first");
    if (!box) return;
    expectEq(app.messageText(box),
             L"На рабочем столе уже есть ярлык \"Flatout2 - Сервер Lan.lnk\". Заменить его?",
             "the question");
    app.answer(box, yes);
  }
  expect(waitFor([&] { return readShortcut(link).arguments == params; }), "yes replaces it");

  // A shortcut that cannot be replaced stays as it was, and the error says why.
  SetFileAttributesW(link.c_str(), FILE_ATTRIBUTE_READONLY);
  app.typeText(app.control("Edit1"), L"45");
  expect(waitFor([&] { return shownParams(app).find(L"=45 ") != std::wstring::npos; }),
         "the preview");
  menuByMouse(app, 1);
  if (HWND box = app.messageBox()) app.answer(box, true);
  std::wstring error = app.takeMessage("the failure");
  expect(error.starts_with(L"Не удалось создать ярлык \"" + link + L"\". ") &&
             error.size() > link.size() + 30,
         "the failure and its reason");
  expectEq(readShortcut(link).arguments, params, "the old shortcut stays");
  expect(noTemporaryFiles(desktop), "nothing half-made is left");
  SetFileAttributesW(link.c_str(), FILE_ATTRIBUTE_NORMAL);
  DeleteFileW(link.c_str());
  expect(app.close(), "the launcher closes");
}

SCENARIO(launch_menu_from_shift_f10) {
  Launcher app;
  app.click(app.radioItem("RadioGroup1", 2));
  // Tab from the mode group to the tab control, and on to the launch button.
  for (int step = 0; step < 2; ++step) {
    HWND from = app.focus();
    app.pressKey(from, VK_TAB);
    waitFor([&] { return app.focus() != from; }, 3000);
  }
  expect(app.focus() == app.control("Button9"), "the launch button has the focus");
  expect(waitFor([&] { return shownParams(app) == L"-profilenr=1 "; }), "the preview");
  clearClipboard();
  // Real keys: with no window manager they go to the window under the pointer.
  xdotool("mousemove " + screenPoint(app.window(), 300, 5));
  xdotool("key shift+F10");
  HWND menu = app.popupMenu();
  expect(menu != nullptr, "Shift+F10 opens the menu");
  if (menu) app.chooseMenuItem(menu, 0);
  expect(waitFor([&] { return clipboardText() == L"-profilenr=1 "; }), "and its copy works");
  expect(app.close(), "the launcher closes");
}

SCENARIO(launch_menu_refuses_a_shortcut_too_long_to_start) {
  const std::wstring link = win32::desktopFolder() + L"\\Flatout2 - Одиночная.lnk";
  DeleteFileW(link.c_str());
  // A command line that "Запуск" refuses: the shortcut's would wrap at 64 K and cut it.
  writeFile("ServList_cn.txt", "");
  writeFile("config.cfg", "2\r\n0\r\n-1\r\n" + std::string(70000, 'p') +
                              "\r\n-1\r\nServList_cn.txt\r\n\r\n0\r\n0\r\n0\r\n\r\n");
  Launcher app;
  app.clickAsync(app.control("Button9"));
  std::wstring launch = app.takeMessage("the launch");
  const std::wstring refusal = L"Не удалось запустить Flatout2.exe: ";
  expect(launch.starts_with(refusal), "the launch is refused");
  menuByMouse(app, 1);
  std::wstring error = app.takeMessage("the shortcut");
  const std::wstring prefix = L"Не удалось создать ярлык \"" + link + L"\". ";
  expectEq(error, prefix + launch.substr(refusal.size()), "the shortcut, for the same reason");
  expect(GetFileAttributesW(link.c_str()) == INVALID_FILE_ATTRIBUTES, "and none is made");
  DeleteFileW(link.c_str());
  expect(launches().empty(), "nothing started");
  expect(app.close(), "the launcher closes");
}

SCENARIO(launch_menu_names_a_missing_desktop) {
  // The desktop folder goes away for the scenario's length: the scenario runs alone.
  const std::wstring desktop = win32::desktopFolder();
  const std::wstring away = desktop + L".away";
  expect(!desktop.empty() && MoveFileW(desktop.c_str(), away.c_str()), "the desktop goes away");
  struct Restore {
    const std::wstring &from, &to;
    ~Restore() { MoveFileW(from.c_str(), to.c_str()); }
  } restore{away, desktop};
  Launcher app;
  app.click(app.radioItem("RadioGroup2", 0));
  app.click(app.radioItem("RadioGroup1", 2));
  menuByMouse(app, 1);
  std::wstring error = app.takeMessage("the missing desktop");
  const std::wstring prefix = L"Не найден рабочий стол \"" + desktop + L"\". ";
  expect(error.starts_with(prefix) && error.size() > prefix.size() + 5,
         "the error names the desktop and the system's reason: " + cp1251(error));
  expect(GetFileAttributesW(desktop.c_str()) == INVALID_FILE_ATTRIBUTES, "nothing is made");
  expect(app.close(), "the launcher closes");
}
