// The mods tab: the archives of the folder in the order of "patch", and saving it.
#include <algorithm>

#include "driver.h"
#include "shell.h"

using namespace e2e;

SCENARIO(mods_reorder_and_save) {
  for (const char* f : {"a.bfs", "b.bfs", "c.bfs", "fo2a.bfs"}) writeFile(f, "bfs");
  writeFile("patch", "patch1.bfs\r\nb.bfs\r\na.bfs");
  Launcher app;
  HWND list = app.refreshMods();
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

SCENARIO(a_click_past_65535_mods_checks_the_entry_under_it) {
  const int mods = 70000;
  // Made on the Unix side, where 70,000 files take a second rather than minutes.
  unixCommand("seq -f m%g.bfs 100000 " + std::to_string(100000 + mods - 1) + " | xargs touch");
  writeFile("patch", "patch1.bfs\r\n");
  Launcher app;
  app.chooseTab(1);
  HWND list = app.control("CheckListBox1");
  auto ask = [&](UINT msg, WPARAM w = 0) {
    DWORD_PTR r = 0;
    SendMessageTimeoutW(list, msg, w, 0, SMTO_ABORTIFHUNG, 10000, &r);
    return static_cast<int>(r);
  };
  expect(ask(LB_GETCOUNT) == mods, "every archive is listed");
  const int last = mods - 1;
  ask(LB_SETTOPINDEX, last);
  app.selectItem(list, last, 4);  // a click on the mark of the last entry
  expect(waitFor([&] { return ask(LB_GETITEMDATA, last) == 1; }), "checks the last entry");
  expect(ask(LB_GETITEMDATA, last - 65536) == 0, "and not one 65,536 places up");
  expect(app.close(), "the launcher closes");
}
