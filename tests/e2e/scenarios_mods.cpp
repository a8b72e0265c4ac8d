// The mods tab: the archives of the folder in the order of "patch", and saving it.
#include <algorithm>

#include "driver.h"

using namespace e2e;

SCENARIO(mods_reorder_and_save) {
  for (const char* f : {"a.bfs", "b.bfs", "c.bfs", "fo2a.bfs"}) writeFile(f, "bfs");
  writeFile("patch", "patch1.bfs\r\nb.bfs\r\na.bfs");
  Launcher app;
  app.chooseTab(1);
  HWND list = app.control("CheckListBox1");
  app.click(app.control("Button5"));  // Обновить
  expect(app.items(list) == std::vector<std::wstring>{L"b", L"a", L"c"}, "the list's order");
  expect(app.marks(list) == std::vector<bool>{true, true, false}, "the marks from patch");
  app.selectItem(list, 2, 4);  // a click on the mark
  expect(waitFor([&]() -> bool { return app.marks(list)[2]; }),
         "a click on the mark checks the entry");
  app.selectItem(list, 0);
  expect(app.marks(list)[0], "a click on the text turns no mark");
  app.pressKey(list, VK_SPACE);
  expect(waitFor([&] { return !app.marks(list)[0]; }), "Space turns the selected mark");
  app.click(app.control("Button2"));  // Вниз
  expect(app.items(list) == std::vector<std::wstring>{L"a", L"b", L"c"}, "the entry moved down");
  expect(app.marks(list) == std::vector<bool>{true, false, true}, "the marks moved with it");
  expect(app.selection(list) == 1, "the moved entry stays selected");
  app.click(app.control("Button6"));  // Сохранить
  expectBytes(readFile("patch"), "patch1.bfs\r\na.bfs\r\nc.bfs", "patch");
  expect(app.close(), "the launcher closes");
}

// "*.bfs" finds "old.bfsx" through its short name "OLD~1.BFS"; the list holds only real ones.
SCENARIO(mods_a_longer_extension_is_not_an_archive) {
  for (const char* f : {"a.bfs", "old.bfsx", "b.BFS"}) writeFile(f, "bfs");
  writeFile("patch", "patch1.bfs");
  Launcher app;
  app.chooseTab(1);
  std::vector<std::wstring> names = app.items(app.control("CheckListBox1"));
  std::sort(names.begin(), names.end());
  expect(names == std::vector<std::wstring>{L"a", L"b"}, "the archives alone");
  expect(app.close(), "the launcher closes");
}
