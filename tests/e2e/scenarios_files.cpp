// Files as players meet them: folders and archives named outside the ANSI code page, another
// launcher's temporary files, a settings file held at start or at close, zero bytes, Notepad's
// marks and hidden files.
#include <algorithm>

#include "driver.h"

using namespace e2e;

namespace {

const std::string kFirstRun =
    "-1\r\n-1\r\n-1\r\n1\r\n-1\r\nServList_morg.txt\r\n\r\n0\r\n0\r\n0\r\n\r\n";
const std::string kTimeout45 =
    "-1\r\n-1\r\n-1\r\n1\r\n-1\r\nServList_morg.txt\r\n45\r\n0\r\n0\r\n0\r\n\r\n";
const std::string kProvider0 =
    "-1\r\n-1\r\n-1\r\n1\r\n-1\r\nServList_cn.txt\r\n\r\n0\r\n0\r\n0\r\n\r\n";

std::wstring currentFolder() {
  wchar_t buf[MAX_PATH];
  DWORD n = GetCurrentDirectoryW(MAX_PATH, buf);
  return std::wstring(buf, n);
}

void typeTimeout(Launcher& app, const wchar_t* text) {
  app.chooseTab(2);
  app.typeText(app.control("Edit1"), text);
}

// The editor of the chosen provider's list, opened and closed untouched.
void openAndCloseEditor(Launcher& app) {
  app.clickAsync(app.control("Button7"));
  HWND editor = app.window(L"Добавить/удалить сервер");
  expect(editor != nullptr, "the editor shows");
  if (!editor) return;
  PostMessageW(editor, WM_CLOSE, 0, 0);
  expect(waitFor([&] { return !IsWindowVisible(editor); }), "the editor hides");
  expect(waitFor([&] { return app.enabled(app.window()); }), "the main window is back");
}

}  // namespace

// Greek and Japanese letters, which the Russian code page lacks, in the game folder's name.
SCENARIO(saves_in_a_folder_named_outside_the_code_page) {
  const std::wstring parent = currentFolder(), folder = L"Ελληνικά 日本語";
  expect(CreateDirectoryW(folder.c_str(), nullptr) != FALSE, "the folder is made");
  for (const wchar_t* file : {L"Zandrel.exe", L"Flatout2.exe", L"patch1.bfs"})
    CopyFileW(file, (folder + L"\\" + file).c_str(), TRUE);
  SetCurrentDirectoryW(folder.c_str());
  Launcher app;
  // The game's archive alone, no "patch" yet: its code as in modset_test.cpp, read in here.
  expect(waitFor([&] { return app.statusText(0) == L"Моды: G0YK-09R5 *"; }),
         "the mod-set code of the folder's archive");
  app.click(app.radioItem("RadioGroup2", 0));  // Lan
  app.click(app.radioItem("RadioGroup1", 2));  // Одиночная
  app.clickAsync(app.control("Button9"));      // Запуск
  expect(waitFor([] { return !launches().empty(); }), "the game starts");
  expectBytes(launches(), "-profilenr=1 \n", "the game's tail");
  app.chooseTab(1);
  app.click(app.control("Button6"));  // Сохранить
  expectBytes(readFile("patch"), "patch1.bfs", "patch");
  typeTimeout(app, L"45");

  // The report shows the folder as 1251 can: "?" for each letter it lacks.
  writeFile("config.cfg", kFirstRun);
  SetFileAttributesW(L"config.cfg", FILE_ATTRIBUTE_READONLY);
  PostMessageW(app.window(), WM_CLOSE, 0, 0);
  std::wstring want = L"Cannot create file \"" + parent + L"\\???????? ???\\config.cfg\". ";
  expectEq(app.takeMessage("the error report").substr(0, want.size()), want, "the report");
  SetFileAttributesW(L"config.cfg", FILE_ATTRIBUTE_NORMAL);
  expect(app.close(), "the launcher closes");
  expectBytes(readFile("config.cfg"),
              "2\r\n0\r\n-1\r\n1\r\n-1\r\nServList_morg.txt\r\n45\r\n0\r\n0\r\n0\r\n\r\n",
              "config.cfg");
}

SCENARIO(another_launchers_temporary_files_are_left_alone) {
  Launcher app;
  // What another launcher saving now could hold, this process's first name among them.
  const std::string mine = "config.cfg." + std::to_string(app.pid()) + "-0.tmp";
  writeFile("config.cfg.tmp", "theirs");
  writeFile(mine, "theirs too");
  typeTimeout(app, L"45");
  expect(app.close(), "the launcher closes");
  expectBytes(readFile("config.cfg"), kTimeout45, "config.cfg");
  expectBytes(readFile("config.cfg.tmp"), "theirs", "the other temporary file");
  expectBytes(readFile(mine), "theirs too", "the one under this launcher's first name");
}

SCENARIO(settings_held_at_start_are_kept) {
  const std::string saved = "2\r\n0\r\n1\r\nx\r\n-1\r\nServList_cn.txt\r\n9\r\n1\r\n0\r\n0\r\n\r\n";
  writeFile("config.cfg", saved);
  for (bool changed : {false, true}) {
    HANDLE held = CreateFileW(L"config.cfg", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    Launcher app;
    CloseHandle(held);
    expect(app.startMessages().size() == 1 &&
               app.startMessages()[0].starts_with(L"Cannot open file \""),
           "the read error is reported");
    if (changed) typeTimeout(app, L"45");
    expect(app.close(), "the launcher closes");
    expectBytes(readFile("config.cfg"), changed ? kTimeout45 : saved,
                changed ? "the player's new choice is written" : "config.cfg is kept");
  }
}

SCENARIO(zero_byte_in_a_server_list) {
  const std::string list("a\r\nb\0c\r\nd\r\n", 11);
  writeFile("ServList_cn.txt", list);
  writeFile("config.cfg", kProvider0);
  Launcher app;
  expect(app.items(app.control("ListBox1")).size() == 3, "every server is listed");
  openAndCloseEditor(app);
  expectBytes(readFile("ServList_cn.txt"), list, "the list file");
  expect(app.close(), "the launcher closes");
}

SCENARIO(files_that_notepad_saved) {
  // config.cfg as UTF-8 with a mark, the server list as UTF-16LE ("Unicode").
  writeFile("config.cfg", "\xEF\xBB\xBF" + kProvider0);
  std::wstring servers = L"\uFEFFсервер 1\r\nserver 2\r\n";
  writeFile("ServList_cn.txt", std::string(reinterpret_cast<const char*>(servers.data()),
                                           servers.size() * sizeof(wchar_t)));
  Launcher app;
  expect(app.startMessages().empty(), "no message at start-up");
  expect(app.items(app.control("ListBox1")) == std::vector<std::wstring>{L"сервер 1", L"server 2"},
         "the servers");
  openAndCloseEditor(app);
  expectBytes(readFile("ServList_cn.txt"), cp1251(L"сервер 1\r\nserver 2\r\n"),
              "written back as 1251");
  expect(app.close(), "the launcher closes");
  expectBytes(readFile("config.cfg"), kProvider0, "config.cfg, written as 1251");
}

SCENARIO(archive_named_outside_the_code_page) {
  HANDLE h = CreateFileW(L"αβγ.bfs", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  DWORD n = 0;
  WriteFile(h, "greek", 5, &n, nullptr);
  CloseHandle(h);
  writeFile(cp1251(L"мод.bfs"), "bfs");
  writeFile("patch", "patch1.bfs");
  Launcher app;
  expect(app.startMessages() == std::vector<std::wstring>{L"Файл конфигурации не найден"},
         "nothing to report: the archive has a short name");
  app.chooseTab(1);
  HWND list = app.control("CheckListBox1");
  std::vector<std::wstring> names = app.items(list);
  expect(names.size() == 2 && std::count(names.begin(), names.end(), L"мод") == 1,
         "both archives are listed");
  app.click(app.control("Button3"));  // Выделить все
  app.click(app.control("Button6"));  // Сохранить
  // patch1.bfs, then both archives in list order: the Greek one under its short name.
  std::string patch = readFile("patch"), mod = cp1251(L"мод.bfs");
  std::string greek = patch.starts_with("patch1.bfs\r\n" + mod + "\r\n")
                          ? patch.substr(14 + mod.size())
                          : patch.substr(12, patch.find('\r', 12) - 12);
  expectBytes(patch,
              "patch1.bfs\r\n" + (names[0] == L"мод" ? mod + "\r\n" + greek : greek + "\r\n" + mod),
              "patch");
  expect(greek.size() <= 12 && greek.find('?') == std::string::npos, "a short name: " + greek);
  expectBytes(readFile(greek), "greek", "the game opens the archive by its name in patch");
  expect(app.close(), "the launcher closes");
}

// A zero byte in a bad line shows as "¤" in the report, and the rest of the line follows it.
SCENARIO(zero_byte_in_a_bad_settings_line) {
  writeFile("config.cfg", std::string("1\0"
                                      "2",
                                      3) +
                              kFirstRun.substr(2));
  Launcher app;
  const auto& shown = app.startMessages();  // then that the server list is missing
  expect(!shown.empty() && shown[0] == L"'1\u00A42' is not a valid integer value.",
         "the report names the whole line: " + (shown.empty() ? "" : cp1251(shown[0])));
  expect(app.close(), "the launcher closes");
}

// Another program holding config.cfg at close: the save waits for it about a second, as long
// as another launcher closing at the same moment needs, and then reports it as before.
SCENARIO(settings_held_at_close) {
  Launcher app;
  typeTimeout(app, L"45");
  const std::string temp = "config.cfg." + std::to_string(app.pid()) + "-0.tmp";
  writeFile("config.cfg", kFirstRun);
  // Under Wine any handle keeps the file from being replaced, whatever it shares.
  auto hold = [] {
    return CreateFileW(L"config.cfg", GENERIC_READ,
                       FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
  };
  HANDLE held = hold();
  PostMessageW(app.window(), WM_CLOSE, 0, 0);
  std::wstring report = app.takeMessage("the report once the tries run out");
  expect(report.starts_with(L"Cannot create file \""), "the save is refused: " + cp1251(report));
  expectBytes(readFile("config.cfg"), kFirstRun, "config.cfg is whole");
  expect(!exists(temp), "no temporary file is left");
  PostMessageW(app.window(), WM_CLOSE, 0, 0);
  expect(waitFor([&] { return exists(temp); }), "the save waits for the file");
  CloseHandle(held);
  expect(app.waitExit() == 0, "let go, the file is saved and the launcher ends");
  expectBytes(readFile("config.cfg"), kTimeout45, "config.cfg");
}

// A hidden or system config.cfg or patch stays so; a read-only one is still refused
// (saves_in_a_folder_named_outside_the_code_page).
SCENARIO(saves_keep_the_files_attributes) {
  const DWORD kept = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
  writeFile("config.cfg", kFirstRun);
  writeFile("patch", "patch1.bfs");
  SetFileAttributesW(L"config.cfg", FILE_ATTRIBUTE_HIDDEN);
  SetFileAttributesW(L"patch", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
  expect((GetFileAttributesW(L"patch") & kept) == kept, "the file system keeps the attributes");
  Launcher app;
  app.chooseTab(1);
  app.click(app.control("Button6"));  // Сохранить
  typeTimeout(app, L"45");
  expect(app.close(), "the launcher closes");
  expectBytes(readFile("config.cfg"), kTimeout45, "config.cfg");
  expectBytes(readFile("patch"), "patch1.bfs", "patch");
  expect((GetFileAttributesW(L"config.cfg") & kept) == FILE_ATTRIBUTE_HIDDEN,
         "config.cfg is still hidden");
  expect((GetFileAttributesW(L"patch") & kept) == kept, "patch is still hidden and system");
}
