// The server lists of the provider networks and the server editor window.
#include <string_view>
#include <utility>

#include "driver.h"

using namespace e2e;

namespace {

// Joining on the first network, the editor opened on its list, which holds `list` when one is
// given (nothing reads it before); the editor's window.
HWND openEditor(Launcher& app, const char* list = nullptr) {
  if (list) writeFile("ServList_cn.txt", list);
  app.chooseTab(2);
  app.click(app.radioItem("RadioGroup4", 0));
  app.chooseTab(0);
  app.click(app.radioItem("RadioGroup1", 1));
  app.clickAsync(app.control("Button7"));
  HWND editor = app.window(L"Добавить/удалить сервер");
  expect(editor != nullptr, "the editor shows");
  return editor;
}

// The editor with a server "new" added to the first network's list.
HWND editWithNewServer(Launcher& app, const char* list = nullptr) {
  HWND editor = openEditor(app, list);
  if (!editor) return nullptr;
  app.typeText(app.control("Edit1", editor), L"new");
  app.click(app.control("Button2", editor));
  return editor;
}

// After the editor's write was refused: both windows stay and the main window saved nothing;
// once the list file may be written again, the next close goes through and writes it.
void expectOpenUntilWritable(Launcher& app, HWND editor, const std::string& list,
                             const std::string& what) {
  expect(app.waitExit(500) == -1 && IsWindowVisible(editor), "both windows stay open");
  expect(!exists("config.cfg"), "the main window's own close did not run");
  SetFileAttributesA("ServList_cn.txt", FILE_ATTRIBUTE_NORMAL);
  expect(app.close(), "the next close goes through");
  expectBytes(readFile("ServList_cn.txt"), list, what);
}

// The editor closed while its list file is read-only: the report of the refused write, which
// the caller closes; nullptr, and a failed check, when none shows.
HWND refusedWrite(Launcher& app, HWND editor) {
  SetFileAttributesA("ServList_cn.txt", FILE_ATTRIBUTE_READONLY);
  PostMessageW(editor, WM_CLOSE, 0, 0);
  HWND box = app.messageBox();
  expect(box != nullptr, "the failed write is reported");
  return box;
}

BOOL CALLBACK countBox(HWND h, LPARAM param) {
  auto& [pid, n] = *reinterpret_cast<std::pair<DWORD, int>*>(param);
  DWORD of = 0;
  GetWindowThreadProcessId(h, &of);
  wchar_t cls[8] = {};
  GetClassNameW(h, cls, 8);
  if (of == pid && IsWindowVisible(h) && std::wstring_view(cls) == L"#32770") ++n;
  return TRUE;
}

// How many message boxes of the process show.
int shownBoxes(DWORD pid) {
  std::pair<DWORD, int> count{pid, 0};
  EnumWindows(countBox, reinterpret_cast<LPARAM>(&count));
  return count.second;
}

}  // namespace

SCENARIO(provider_lists) {
  // Three lines: the blank one must survive as an empty item, and the last one counts although no
  // line break ends it.
  writeFile("ServList_cn.txt", "10.0.0.5:23756\r\n\r\nmy server");
  Launcher app;
  app.chooseTab(2);
  app.click(app.radioItem("RadioGroup4", 0));
  HWND list = app.control("ListBox1");
  expect(app.items(list) == std::vector<std::wstring>{L"10.0.0.5:23756", L"", L"my server"},
         "the first network's servers");
  expectEq(app.text(app.control("GroupBox1")), L"Сервер [CN]", "the group names the network");
  // ServList_morg.txt was not created, so this switch must fail with a message and leave the list
  // and the caption on the first network.
  app.clickAsync(app.radioItem("RadioGroup4", 1));
  expectEq(app.takeMessage("the missing list"), L"Файл не найден: ServList_morg.txt",
           "the message");
  expect(app.items(list).size() == 3, "the first network's servers stay");
  expectEq(app.text(app.control("GroupBox1")), L"Сервер [CN]", "the caption stays");
  expect(app.close(), "the launcher closes");
}

SCENARIO(server_editor) {
  Launcher app;
  HWND editor = openEditor(app, "alpha\nbeta\rgamma");
  if (!editor) return;
  expect(waitFor([&] { return !app.enabled(app.window()); }), "the main window is disabled");
  HWND list = app.control("ListBox1", editor);
  expect(app.items(list) == std::vector<std::wstring>{L"alpha", L"beta", L"gamma"},
         "the editor shows the list");
  app.selectItem(list, 1);
  app.click(app.control("Button1", editor));  // Удалить
  app.typeText(app.control("Edit1", editor), L"new server 1");
  app.click(app.control("Button2", editor));  // Добавить
  expect(app.items(list) == std::vector<std::wstring>{L"alpha", L"gamma", L"new server 1"},
         "the edited list");
  PostMessageW(editor, WM_CLOSE, 0, 0);
  expect(waitFor([&] { return !IsWindowVisible(editor); }), "the editor hides");
  expectBytes(readFile("ServList_cn.txt"), "alpha\r\ngamma\r\nnew server 1\r\n", "the list file");
  expect(waitFor([&] { return app.enabled(app.window()); }, 1000),
         "the main window takes input again within a tick");
  HWND servers = app.control("ListBox1");
  expect(
      waitFor([&] {
        return app.items(servers) == std::vector<std::wstring>{L"alpha", L"gamma", L"new server 1"};
      }),
      "the main list is reloaded, with the new server");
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
  expectOpenUntilWritable(app, editor, "a\r\nnew\r\nnew\r\n", "with the entries of both runs");
}

// As a task manager's close does: posted to the main window while the editor's failed write
// is reported, it brings the report to the front rather than writing again.
SCENARIO(a_close_while_the_write_error_shows_raises_it) {
  Launcher app;
  HWND editor = editWithNewServer(app, "a\r\n");
  if (!editor) return;
  HWND box = refusedWrite(app, editor);
  if (!box) return;
  SetForegroundWindow(app.window());
  PostMessageW(app.window(), WM_CLOSE, 0, 0);
  expect(waitFor([&] { return GetForegroundWindow() == box; }), "the report comes to the front");
  expect(!waitFor([&] { return shownBoxes(app.pid()) > 1; }, 1000),
         "no second report stacks on the first");
  app.closeMessage(box);
  expectOpenUntilWritable(app, editor, "a\r\nnew\r\n", "the list file");
}

SCENARIO(editor_keys_add_and_delete) {
  Launcher app;
  HWND editor = openEditor(app, "alpha\r\nbeta\r\n");
  if (!editor) return;
  HWND edit = app.control("Edit1", editor), list = app.control("ListBox1", editor);
  app.typeText(edit, L"new server");
  app.pressKey(edit, VK_RETURN);
  expect(waitFor([&] {
           return app.items(list) == std::vector<std::wstring>{L"alpha", L"beta", L"new server"};
         }),
         "Enter in the edit field adds its text");
  expect(IsWindowVisible(editor) && app.text(edit) == L"new server", "and keeps the editor");
  app.selectItem(list, 0);
  app.pressKey(list, VK_DELETE);
  expect(waitFor([&] {
           return app.items(list) == std::vector<std::wstring>{L"beta", L"new server"};
         }),
         "Delete in the list deletes the selected entry");
  app.pressKey(list, VK_ESCAPE);
  expect(waitFor([&] { return !IsWindowVisible(editor); }), "Esc still closes the editor");
  expect(waitFor([&] { return app.enabled(app.window()); }), "the main window takes input");
  expectBytes(readFile("ServList_cn.txt"), "beta\r\nnew server\r\n", "the list file");
  expect(app.close(), "the launcher closes");
}

SCENARIO(a_failed_editor_write_keeps_the_main_window_disabled) {
  Launcher app;
  HWND editor = editWithNewServer(app, "a\r\n");
  if (!editor) return;
  HWND box = refusedWrite(app, editor);
  // Several of the handshake's ticks come while the report shows.
  expect(!waitFor([&] { return app.enabled(app.window()); }, 1000),
         "the main window stays disabled while the report shows");
  if (box) app.closeMessage(box);
  expect(IsWindowVisible(editor) && !waitFor([&] { return app.enabled(app.window()); }, 500),
         "and after it, with the editor still open");
  SetFileAttributesA("ServList_cn.txt", FILE_ATTRIBUTE_NORMAL);
  PostMessageW(editor, WM_CLOSE, 0, 0);
  expect(waitFor([&] { return !IsWindowVisible(editor); }), "the next close goes through");
  expect(waitFor([&] { return app.enabled(app.window()); }), "the main window takes input");
  expectBytes(readFile("ServList_cn.txt"), "a\r\nnew\r\n", "the list file");
  expect(waitFor([&] { return app.items(app.control("ListBox1")).size() == 2; }),
         "the main list is reloaded");
  expect(app.messageBox(0) == nullptr, "and no second report showed");
  expect(app.close(), "the launcher closes");
}
