// The windows under what players and other programs do to them: a start that fails, a close
// of the main window while the editor is open.
#include "driver.h"

using namespace e2e;

namespace {

// config.cfg for single play over a LAN with this profile text.
std::string singlePlayConfig(const std::string& profile) {
  return "2\r\n0\r\n-1\r\n" + profile + "\r\n-1\r\nServList_cn.txt\r\n\r\n0\r\n0\r\n0\r\n\r\n";
}

// Opens the editor on the first network's list and adds a server; the editor's window.
HWND editWithNewServer(Launcher& app) {
  app.chooseTab(2);
  app.click(app.radioItem("RadioGroup4", 0));
  app.chooseTab(0);
  app.click(app.radioItem("RadioGroup1", 1));
  app.clickAsync(app.control("Button7"));
  HWND editor = app.window(L"Добавить/удалить сервер");
  expect(editor != nullptr, "the editor shows");
  if (!editor) return nullptr;
  app.typeText(app.control("Edit1", editor), L"new");
  app.click(app.control("Button2", editor));
  return editor;
}

}  // namespace

SCENARIO(a_failed_start_is_reported) {
  const std::wstring prefix = L"Не удалось запустить Flatout2.exe: ";
  writeFile("ServList_cn.txt", "");
  // Longer than any command line Windows takes.
  writeFile("config.cfg", singlePlayConfig(std::string(40000, 'p')));
  Launcher app;
  app.clickAsync(app.control("Button9"));
  std::wstring tooLong = app.takeMessage("a command line too long");
  expect(tooLong.starts_with(prefix) && tooLong.size() > prefix.size(),
         "the too long line is reported with the system's reason");
  DeleteFileA("Flatout2.exe");
  app.chooseTab(2);
  app.clickAsync(app.control("Button8"));
  std::wstring missing = app.takeMessage("no game");
  expect(missing.starts_with(prefix) && missing.size() > prefix.size(),
         "the missing game is reported with the system's reason");
  expect(launches().empty(), "nothing started");
  expect(app.close(), "the launcher closes");
}

SCENARIO(closing_the_main_window_writes_the_editors_list_first) {
  writeFile("ServList_cn.txt", "a\r\n");
  {
    Launcher app;
    if (!editWithNewServer(app)) return;
    // As the task bar's "Close window" does: the main window is disabled meanwhile.
    expect(app.close(), "the launcher closes");
    expectBytes(readFile("ServList_cn.txt"), "a\r\nnew\r\n", "the editor's entries are written");
    expect(exists("config.cfg"), "and then the settings");
  }
  DeleteFileA("config.cfg");
  Launcher app;
  HWND editor = editWithNewServer(app);
  if (!editor) return;
  SetFileAttributesA("ServList_cn.txt", FILE_ATTRIBUTE_READONLY);
  PostMessageW(app.window(), WM_CLOSE, 0, 0);
  std::wstring error = app.takeMessage("the failed write");
  expect(error.starts_with(L"Cannot create file"), "the editor's write error is shown");
  expect(app.waitExit(500) == -1 && IsWindowVisible(editor), "both windows stay open");
  expect(!exists("config.cfg"), "the main window's own close did not run");
  SetFileAttributesA("ServList_cn.txt", FILE_ATTRIBUTE_NORMAL);
  expect(app.close(), "the next close goes through");
  expectBytes(readFile("ServList_cn.txt"), "a\r\nnew\r\nnew\r\n", "with the entries of both runs");
}
