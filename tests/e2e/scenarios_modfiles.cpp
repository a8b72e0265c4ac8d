// What each mod changes: the marks of the checked mods that share files, and the mod files
// window, over the game's own fo2a.bfs header and archives made by the test writer.
#include <windows.h>

#include <fstream>
#include <sstream>
#include <string>

#include "bfs_writer.h"
#include "driver.h"

using namespace e2e;

namespace {

// Paths of the game's own fo2a.bfs.
const std::string kShadow = "data/tracks/fields/fields1/c/lighting/shadowmap_w2.dat";
const std::string kIni = "data/tracks/nascar/nascar1/b/lighting/sh_w2.ini";

std::string realHeader() {
  std::ifstream in(ZANDREL_TEST_DATA "/fo2a-header.bin", std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// fo2a.bfs is the game's own header; a and b share a car's body and each a file of the game;
// c is cut short.
void gameFolder() {
  writeFile("fo2a.bfs", realHeader());
  writeFile(
      "a.bfs",
      bfs_writer::Write({{"data/cars/car_1/body.dds", 100, 60, 1}, {kShadow, 5, 5, 2}}).bytes);
  std::string b =
      bfs_writer::Write({{"data/cars/car_1/body.dds", 200, 90, 4}, {kIni, 137, 98, 0xbb586cc8}})
          .bytes;
  writeFile("b.bfs", b);
  writeFile("c.bfs", b.substr(0, 40));
  CreateDirectoryA("d.bfs", nullptr);  // listed, and no file the system can open
  writeFile("patch", "patch1.bfs\r\na.bfs\r\nb.bfs\r\nc.bfs\r\nd.bfs");
}

// The rows of the window's list view, each its cells joined by " | ".
std::vector<std::wstring> rows(const Launcher& app, HWND view) {
  std::vector<std::wstring> out;
  for (const auto& cells : app.listRows(view)) {
    std::wstring row;
    for (std::size_t c = 0; c < cells.size(); ++c) row += (c ? L" | " : L"") + cells[c];
    out.push_back(row);
  }
  return out;
}

// The selected entry's "Файлы мода…", the last item of the list's menu, from the keyboard.
HWND openFiles(const Launcher& app, HWND list, int entry, const std::wstring& title) {
  app.selectItem(list, entry);
  app.pressKey(list, VK_APPS);
  HWND menu = app.popupMenu();
  expect(menu != nullptr, "the mod list's menu opens");
  if (!menu) return nullptr;
  app.pressKey(menu, VK_UP);  // from no item, the last
  app.pressKey(menu, VK_RETURN);
  HWND window = app.window(title);
  expect(window != nullptr, "the window " + cp1251(title) + " shows");
  return window;
}

}  // namespace

SCENARIO(mod_files_marks_and_window) {
  gameFolder();
  Launcher app;
  app.chooseTab(1);
  HWND list = app.control("CheckListBox1");
  const std::wstring cut = L"не удалось прочитать: заголовок обрезан";
  const std::wstring unopened = L"не удалось прочитать: ";
  auto marked = [&](const std::wstring& a, const std::wstring& b) {
    auto notes = app.notes(list);
    // The folder's note is the system's reason for not opening it.
    return notes.size() == 4 && notes[0] == a && notes[1] == b && notes[2] == cut &&
           notes[3].starts_with(unopened) && notes[3].size() > unopened.size();
  };
  expect(waitFor([&] { return marked(L"общие файлы: 1 мод", L"общие файлы: 1 мод"); }),
         "the marks of the checked mods");
  expect(app.items(list) == std::vector<std::wstring>{L"a", L"b", L"c", L"d"},
         "the names as before");
  app.selectItem(list, 1, 4);  // b unchecked, by a click on its mark
  expect(waitFor([&] { return marked(L"", L""); }), "an unchecked mod shares nothing");
  app.selectItem(list, 1, 4);

  HWND window = openFiles(app, list, 0, L"a.bfs — файлы мода");
  if (window) {
    HWND view = app.control("ListView1", window);
    const std::vector<std::wstring> want = {L"data/cars/car_1/body.dds | 100 | b | общий файл",
                                            L"data/tracks/fields/fields1/c/lighting/"
                                            L"shadowmap_w2.dat | 5 | fo2a.bfs | общий файл"};
    expect(waitFor([&] { return rows(app, view) == want; }), "the window's rows");
    expect(app.text(app.control("Label1", window))
               .starts_with(L"Файлов в архиве: 2, из них заменяют файлы игры: 1.\r\n"
                            L"Общие файлы с другими отмеченными модами: b — 1 файл."),
           "the window's summary");
    expect(GetWindow(window, GW_OWNER) == app.window(), "the main window owns it");
    app.pressKey(view, VK_ESCAPE);
    expect(waitFor([&] { return !IsWindowVisible(window); }), "Esc closes it");
  }
  window = openFiles(app, list, 2, L"c.bfs — файлы мода");
  if (window) {
    HWND label = app.control("Label1", window);
    expect(waitFor([&] { return app.text(label) == L"не удалось прочитать: заголовок обрезан"; }),
           "a damaged archive's note");
  }
  expect(app.close(), "the launcher closes");
}

namespace {

// The holders of a file that a mod shares with the game and, as the same copy, with another
// mod: every cell but the path's shows whole, within the list's width, and the cut path in its
// tip.
void holdersShowWhole() {
  writeFile("fo2a.bfs", realHeader());
  writeFile("a.bfs", bfs_writer::Write({{kShadow, 5, 5, 2}}).bytes);
  writeFile("Tracks_Winter.bfs", bfs_writer::Write({{kShadow, 5, 5, 2}}).bytes);
  writeFile("patch", "patch1.bfs\r\na.bfs\r\nTracks_Winter.bfs");
  Launcher app;
  app.chooseTab(1);
  HWND window = openFiles(app, app.control("CheckListBox1"), 0, L"a.bfs — файлы мода");
  if (!window) return;
  HWND view = app.control("ListView1", window);
  const std::wstring holders = L"fo2a.bfs, Tracks_Winter (та же копия)";
  expect(waitFor([&] {
           Table shown = app.table(view);
           return shown.rows.size() == 1 && shown.cell(0, L"Также в") == holders;
         }),
         "the row names both holders");
  RECT client{};
  GetClientRect(view, &client);
  Table shown = app.table(view);
  if (shown.rows.empty()) return;
  int total = 0;
  for (int c = 0; c < static_cast<int>(shown.titles.size()); ++c) {
    total += app.columnWidth(view, c);
    if (c > 0)
      expect(app.cellWhole(view, 0, c), "column \"" + utf8(shown.titles[c]) + "\" shows \"" +
                                            utf8(shown.rows[0][c]) + "\" whole");
  }
  expect(total <= client.right, "the columns fit the list's width");
  const std::wstring path = shown.cell(0, L"Файл");
  expect(app.textWidth(view, path) > app.columnWidth(view, 0),
         "the path is wider than what its column is left");
  expectEq(app.cellTip(view, 0, 0), path, "the cut path's tip shows it whole");
  expectEq(app.cellTip(view, 0, 2), L"", "a whole cell has no tip");
  expect(app.close(), "the launcher closes");
}

}  // namespace

SCENARIO(mod_files_show_the_holders_whole) { holdersShowWhole(); }
SCENARIO(dpi144_mod_files_show_the_holders_whole) { holdersShowWhole(); }

// A mod held open without sharing, as a program writing it might: its mark gives the system's
// reason, and once it is let go, "Обновить" reads it, although its size and last write are
// the same.
SCENARIO(mod_marks_read_again_once_an_archive_is_let_go) {
  writeFile("a.bfs", bfs_writer::Write({{"data/cars/car_1/body.dds", 100, 60, 1}}).bytes);
  writeFile("b.bfs", bfs_writer::Write({{"data/cars/car_1/body.dds", 200, 90, 4}}).bytes);
  writeFile("patch", "patch1.bfs\r\na.bfs\r\nb.bfs");
  HANDLE held = CreateFileA("b.bfs", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  expect(held != INVALID_HANDLE_VALUE, "the archive is held");
  Launcher app;
  app.chooseTab(1);
  HWND list = app.control("CheckListBox1");
  const std::wstring unopened = L"не удалось прочитать: ";
  expect(waitFor([&] {
           auto notes = app.notes(list);
           return notes.size() == 2 && notes[0].empty() && notes[1].starts_with(unopened) &&
                  notes[1].size() > unopened.size();
         }),
         "the held archive's mark gives the reason");
  CloseHandle(held);
  app.click(app.control("Button5"));
  const std::vector<std::wstring> shared{L"общие файлы: 1 мод", L"общие файлы: 1 мод"};
  expect(waitFor([&] { return app.notes(list) == shared; }), "let go, it is read again");
  expect(app.close(), "the launcher closes");
}
