// Start-up: the game check, the settings file and the profiles from the save files.
#include <map>

#include "driver.h"

using namespace e2e;

namespace {

// Eleven lines. The first three are the mode, network and export radios, with -1 for no choice;
// the fourth is the profile, the sixth the server list file, the seventh the time-out, the next
// three the check boxes and the last the extra text.
const std::string kFirstRun =
    "-1\r\n-1\r\n-1\r\n1\r\n-1\r\nServList_morg.txt\r\n\r\n0\r\n0\r\n0\r\n\r\n";
const std::wstring kNoConfig = L"Файл конфигурации не найден";

// The settings file is looked for last, after the process has ended, when nothing can write it any
// more.
void expectNoLauncher(Launcher& app) {
  expect(app.startMessages() ==
             std::vector<std::wstring>{L"Игра не найдена или имеет несовместимую версию"},
         "the game check's message");
  expect(app.waitExit() == 0, "the launcher ends with status 0");
  expect(app.window() == nullptr, "no main window showed");
  expect(!exists("config.cfg"), "no settings were written");
}

// A save file as the game writes it: a header, the name in UTF-16LE, its terminator.
void writeSave(int slot, const std::wstring& name) {
  // The call fails when the folder is already there, which is ignored so that a scenario can write
  // several saves.
  CreateDirectoryA("Savegame", nullptr);
  // The explicit length keeps the three zero bytes; built from the pointer alone, the string would
  // stop after the first byte.
  std::string bytes("\x01\x00\x00\x00", 4);
  // Low byte first: "Ё" is U+0401 and becomes 01 04.
  for (wchar_t c : name) bytes += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
  bytes += std::string(8, '\0');
  // One digit follows the two zeros, so the slot must lie between 0 and 9; slot 3 gives
  // player003.sav.
  writeFile("Savegame\\player00" + std::to_string(slot) + ".sav", bytes);
}

// Resolves the name against the current folder, which is the game folder of the scenario. The
// returned count leaves out the terminator as long as the path fits in MAX_PATH.
std::string fullPath(const char* name) {
  char buf[MAX_PATH];
  DWORD n = GetFullPathNameA(name, MAX_PATH, buf, nullptr);
  return std::string(buf, n);
}

// Counts a window under its ID.
BOOL CALLBACK countId(HWND hwnd, LPARAM ids) {
  // The map travels through the LPARAM. A new ID starts at 0, so its first window makes the count
  // 1; returning TRUE keeps the enumeration going.
  ++(*reinterpret_cast<std::map<int, int>*>(ids))[GetDlgCtrlID(hwnd)];
  return TRUE;
}

}  // namespace

SCENARIO(no_game_in_the_folder) {
  DeleteFileA("patch1.bfs");
  Launcher app;
  expectNoLauncher(app);
}

SCENARIO(game_file_is_a_folder) {
  DeleteFileA("patch1.bfs");
  // The name exists but is no file, so a check for the bare name would wrongly let the launcher
  // start.
  CreateDirectoryA("patch1.bfs", nullptr);
  Launcher app;
  expectNoLauncher(app);
}

SCENARIO(first_run_writes_the_design_values) {
  Launcher app;
  expect(app.startMessages() == std::vector<std::wstring>{kNoConfig}, "the missing settings");
  expect(app.close(), "the launcher closes");
  expectBytes(readFile("config.cfg"), kFirstRun, "config.cfg");
}

SCENARIO(settings_round_trip) {
  // The provider's list must exist, or choosing it below would bring up the missing-file message
  // in both runs.
  writeFile("ServList_cn.txt", "a\r\nb\r\n");
  {
    Launcher app;
    app.click(app.radioItem("RadioGroup1", 0));
    app.click(app.radioItem("RadioGroup2", 1));
    app.click(app.radioItem("RadioGroup3", 0));
    app.chooseTab(2);
    app.typeText(app.control("Edit1"), L"45");
    app.click(app.radioItem("RadioGroup4", 0));
    app.click(app.control("CheckBox2"));
    app.click(app.control("CheckBox3"));
    app.typeText(app.control("Edit2"), L"кубок");
    expect(app.close(), "the first run closes");
  }
  // Compared byte by byte, since the extra text is stored in code page 1251. The fourth and fifth
  // lines were not touched and keep their first-run values, 1 and -1.
  expectBytes(readFile("config.cfg"),
              "0\r\n1\r\n0\r\n1\r\n-1\r\nServList_cn.txt\r\n45\r\n0\r\n1\r\n1\r\n" +
                  cp1251(L"кубок") + "\r\n",
              "config.cfg");
  Launcher app;
  expect(app.startMessages().empty(), "no message at the second start");
  expect(app.checked(app.radioItem("RadioGroup1", 0)), "the mode");
  expect(app.checked(app.radioItem("RadioGroup2", 1)), "the network");
  expect(app.checked(app.radioItem("RadioGroup3", 0)), "the export");
  expect(app.checked(app.radioItem("RadioGroup4", 0)), "the provider");
  expect(app.items(app.control("ListBox1")).size() == 2, "the provider's servers");
  expectEq(app.text(app.control("Edit1")), L"45", "the time-out");
  expect(app.checked(app.control("CheckBox2")) && app.checked(app.control("CheckBox3")),
         "the name boxes");
  expect(app.enabled(app.control("Edit2")), "the extra text is enabled");
  expectEq(app.text(app.control("Edit2")), L"кубок", "the extra text");
  // The server list takes input in joining mode only. With mode 0 restored it must be disabled,
  // which shows that loading the settings applies the mode and does not just mark the radio.
  expect(!app.enabled(app.control("ListBox1")), "the mode's enable rule ran");
  expect(app.close(), "the second run closes");
}

SCENARIO(read_only_settings_at_close) {
  // With settings present there is no missing-file message at the start, so the report below is
  // the first one.
  writeFile("config.cfg", kFirstRun);
  SetFileAttributesA("config.cfg", FILE_ATTRIBUTE_READONLY);
  Launcher app;
  PostMessageW(app.window(), WM_CLOSE, 0, 0);
  // Only the beginning is compared; the system's reason after the path is left open.
  std::wstring want = L"Cannot create file \"" + fromCp1251(fullPath("config.cfg")) + L"\". ";
  expectEq(app.takeMessage("the error report").substr(0, want.size()), want,
           "the report names the file");
  expect(app.waitExit(500) == -1 && IsWindowVisible(app.window()), "the window stays open");
  // With the attribute cleared the same window can close, so a failed close must leave the
  // launcher able to try again.
  SetFileAttributesA("config.cfg", FILE_ATTRIBUTE_NORMAL);
  expect(app.close(), "the second close succeeds");
  expectBytes(readFile("config.cfg"), kFirstRun, "config.cfg");
}

SCENARIO(profiles_from_the_save_files) {
  writeSave(1, L"Вася");
  // Slot 2 is left out: a gap must show as a bare number and not end the list, so "2" stands
  // between the two names.
  writeSave(3, L"Ёжик");
  Launcher app;
  expect(app.items(app.control("ComboBox2")) == std::vector<std::wstring>{L"(нет)", L"1 (Вася)",
                                                                          L"2", L"3 (Ёжик)", L"4",
                                                                          L"5", L"6", L"7", L"8"},
         "the profile items");
  expect(app.close(), "the launcher closes");
}

SCENARIO(a_save_file_held_open) {
  writeSave(1, L"Вася");
  writeSave(2, L"Петя");
  // Share mode 0 refuses every other open of the file, so the launcher meets a file that exists
  // but cannot be read.
  HANDLE held = CreateFileA("Savegame\\player002.sav", GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  expect(held != INVALID_HANDLE_VALUE, "the save file is held");
  Launcher app;
  std::wstring want =
      L"Cannot open file \"" + fromCp1251(fullPath("Savegame\\player002.sav")) + L"\". ";
  // The first message is the one about the missing settings, the second the open error. The size
  // is tested first because the index 1 needs it.
  expect(app.startMessages().size() == 2 && app.startMessages()[1].substr(0, want.size()) == want,
         "the open error names the file");
  // Unlike a missing save, which leaves a bare number, a failed open ends the list: slot 1 stays,
  // and slots 2 to 8 do not appear.
  expect(app.items(app.control("ComboBox2")) == std::vector<std::wstring>{L"(нет)", L"1 (Вася)"},
         "the profiles stop at that slot");
  expect(app.close(), "the launcher closes");
  CloseHandle(held);
}

SCENARIO(shutdown_writes_nothing) {
  Launcher app;
  // Starts at 0, the value of a refusal, so a launcher that gives no answer fails the check too.
  DWORD_PTR answer = 0;
  SendMessageTimeoutW(app.window(), WM_QUERYENDSESSION, 0, 0, SMTO_ABORTIFHUNG, 10000, &answer);
  expect(answer != 0, "the launcher lets Windows end the session");
  // TRUE says that the session is really ending. A launcher that saved its settings at this
  // message would leave config.cfg behind.
  SendMessageTimeoutW(app.window(), WM_ENDSESSION, TRUE, 0, SMTO_ABORTIFHUNG, 10000, &answer);
  // Windows ends the process after the session's end; the launcher is ended here the same way.
  app.terminate();
  expect(!exists("config.cfg"), "no settings were written");
}

SCENARIO(profile_typing_completes) {
  writeSave(3, L"Ёжик");
  Launcher app;
  HWND box = app.control("ComboBox2");
  HWND field = FindWindowExW(box, nullptr, L"Edit", nullptr);
  expect(field != nullptr, "the combo box has its edit field");
  // Selects the whole text, so the typed character replaces it instead of being added to it.
  PostMessageW(field, EM_SETSEL, 0, -1);
  PostMessageW(field, WM_CHAR, L'3', 1);
  expect(waitFor([&] { return app.text(box) == L"3 (Ёжик)"; }),
         "typing completes from the first matching item");
  app.click(app.radioItem("RadioGroup2", 0));  // a network, though single play ignores it
  app.click(app.radioItem("RadioGroup1", 2));
  app.clickAsync(app.control("Button9"));
  waitFor([] { return !launches().empty(); });
  // The whole item goes to the game, name included and in code page 1251. No -lan appears,
  // although a network is chosen.
  expectBytes(launches(), "-profilenr=" + cp1251(L"3 (Ёжик)") + " \n", "the game's tail");
  expect(app.close(), "the launcher closes");
}

SCENARIO(pages_get_their_windows_when_shown_each_with_its_own_id) {
  Launcher app;
  std::map<int, int> seen;
  EnumChildWindows(app.window(), countId, reinterpret_cast<LPARAM>(&seen));
  expect(seen.count(win32::controlId("Button5")) == 0 && seen.count(win32::controlId("Edit1")) == 0,
         "the hidden pages get their windows at their first showing");
  for (int page : {1, 2, 0}) app.chooseTab(page);
  // Without this the windows counted in the first pass would be counted again and show up as
  // duplicates.
  seen.clear();
  EnumChildWindows(app.window(), countId, reinterpret_cast<LPARAM>(&seen));
  expect(seen.size() > 40, "the windows of all three pages");
  // A repeated ID would make a lookup by ID ambiguous, so a count of 2 fails here.
  for (auto [id, count] : seen) expect(count == 1, "one window with ID " + std::to_string(id));
  expect(app.close(), "the launcher closes");
}
