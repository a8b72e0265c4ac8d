// The main window and the game's start.
#include <algorithm>

#include "driver.h"

using namespace e2e;

namespace {

// Waits for the stand-in game to have recorded this many launches.
std::string launchesAfter(std::size_t count) {
  // Counts line ends, so a record still being written is not taken for a launch.
  waitFor([&] {
    std::string all = launches();
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')) >= count;
  });
  // On a timeout this returns what is there, so the caller's comparison fails and no separate
  // check is needed. An extra launch shows up too, as callers compare the whole log.
  return launches();
}

}  // namespace

SCENARIO(server_over_lan) {
  Launcher app;
  app.click(app.radioItem("RadioGroup1", 0));
  app.click(app.radioItem("RadioGroup2", 0));
  app.click(app.radioItem("RadioGroup3", 1));
  expect(app.checked(app.radioItem("RadioGroup1", 0)), "Сервер is chosen");
  expect(!app.checked(app.radioItem("RadioGroup1", 1)), "only one mode is chosen");
  app.chooseTab(2);
  app.typeText(app.control("Edit1"), L"30");
  app.chooseTab(0);
  app.clickAsync(app.control("Button9"));
  expectBytes(launchesAfter(1), "-lan -profilenr=1 -join_timeout=30 -host\n", "the game's tail");
  expect(app.close(), "the launcher closes");
}

SCENARIO(join_over_internet) {
  // Written before the Launcher is made, so that the list is there when it starts.
  writeFile("ServList_cn.txt", "10.0.0.5:23756\r\nmy server\r\n");
  Launcher app;
  app.chooseTab(2);
  app.click(app.radioItem("RadioGroup4", 0));
  app.chooseTab(0);
  app.click(app.radioItem("RadioGroup1", 1));
  app.click(app.radioItem("RadioGroup2", 1));
  HWND list = app.control("ListBox1");
  app.selectItem(list, 1);
  expect(app.selection(list) == 1, "the server is selected");
  app.clickAsync(app.control("Button9"));
  // Edit1 is left alone here, so the timeout is empty, and the entry's name goes out unquoted,
  // with its space.
  std::string want = "-host -profilenr=1 -join_timeout= -join=my server\n";
  expectBytes(launchesAfter(1), want, "the button launches");
  app.pressKey(list, VK_RETURN);
  expectBytes(launchesAfter(2), want + want, "Enter in the list launches");
  // Entry 1 is still selected, so the address of entry 0 in the third line proves that the mouse
  // position decides. The log keeps earlier launches, hence the growing expected text.
  app.doubleClickItem(list, 0);
  expectBytes(launchesAfter(3),
              want + want + "-host -profilenr=1 -join_timeout= -join=10.0.0.5:23756\n",
              "a double click launches the entry under the mouse");
  expect(app.close(), "the launcher closes");
}

SCENARIO(incomplete_choices_start_nothing) {
  Launcher app;
  // Takes the message box after each click, so that a later call cannot be satisfied by an earlier
  // refusal.
  auto refused = [&](const char* what) {
    app.clickAsync(app.control("Button9"));
    expectEq(app.takeMessage(what), L"Проверьте все параметры запуска", what);
  };
  refused("no mode");
  app.click(app.radioItem("RadioGroup1", 2));
  refused("single player without a network");
  app.click(app.radioItem("RadioGroup1", 0));
  app.click(app.radioItem("RadioGroup2", 0));
  refused("a server without an export choice");
  // RadioGroup2 keeps its item 0 from the step before, which completes the single player choice
  // that was refused above.
  app.click(app.radioItem("RadioGroup1", 2));
  app.clickAsync(app.control("Button9"));
  // The log must equal this one line, so a launch by any of the three refused clicks would fail
  // here.
  expectBytes(launchesAfter(1), "-profilenr=1 \n", "only the complete choice started the game");
  expect(app.close(), "the launcher closes");
}

SCENARIO(setup_button) {
  Launcher app;
  app.chooseTab(2);
  app.clickAsync(app.control("Button8"));
  expectBytes(launchesAfter(1), "-setup\n", "the setup's tail");
  expect(app.close(), "the launcher closes");
}

SCENARIO(mode_enables_controls) {
  Launcher app;
  const char* names[] = {"GroupBox1", "Button7", "ListBox1", "RadioGroup3", "RadioGroup2"};
  // Rows are the modes, columns follow names. Mode 0 leaves just the last two enabled, mode 1 all
  // but RadioGroup3, mode 2 none.
  const bool matrix[3][5] = {{false, false, false, true, true},
                             {true, true, true, false, true},
                             {false, false, false, false, false}};
  // Mode 1 comes again after mode 2 to check that controls disabled there are enabled again. It
  // also leaves RadioGroup3 disabled for the check after the loop.
  for (int mode : {0, 1, 2, 1}) {
    app.click(app.radioItem("RadioGroup1", mode));
    for (int i = 0; i < 5; ++i)
      expect(app.enabled(app.control(names[i])) == matrix[mode][i],
             std::string(names[i]) + " in mode " + std::to_string(mode));
  }
  expect(!app.enabled(app.radioItem("RadioGroup3", 0)), "a disabled group greys its items");
  expect(app.close(), "the launcher closes");
}

SCENARIO(blank_area_answers) {
  Launcher app;
  app.chooseTab(2);
  HWND blank = app.control("Label3");
  // Posted, not sent: a sent click would not return while the message box it opens is up, and the
  // box is answered further down.
  PostMessageW(blank, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  PostMessageW(blank, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  expectEq(app.takeMessage("the blank area"), L"Чо тыкаешь везде?", "the message");
  expect(app.close(), "the launcher closes");
}

SCENARIO(a_game_elsewhere_is_never_started) {
  // A copy of the game in a folder on the search path, none in the game folder.
  CreateDirectoryW(L"elsewhere", nullptr);
  MoveFileW(L"Flatout2.exe", L"elsewhere\\Flatout2.exe");
  wchar_t cwd[MAX_PATH];
  GetCurrentDirectoryW(MAX_PATH, cwd);
  std::wstring path(32767, L'\0');
  // The call returns the length without the terminator, so the buffer shrinks to the text itself.
  // Otherwise the zeros after it would stay in the string.
  path.resize(GetEnvironmentVariableW(L"PATH", path.data(), 32767));
  // A process gets its copy of the environment when it is created, so PATH is changed before the
  // Launcher is made and can be put back right after. The folder goes first, ahead of the other
  // places on the path.
  SetEnvironmentVariableW(L"PATH", (std::wstring(cwd) + L"\\elsewhere;" + path).c_str());
  Launcher app;
  SetEnvironmentVariableW(L"PATH", path.c_str());
  const std::wstring prefix = L"Не удалось запустить Flatout2.exe: ";
  // Network and mode are both chosen, so the refusal comes from the missing game and not from an
  // incomplete choice.
  app.click(app.radioItem("RadioGroup2", 0));
  app.click(app.radioItem("RadioGroup1", 2));
  app.clickAsync(app.control("Button9"));
  std::wstring launch = app.takeMessage("the launch");
  // The text after the prefix is the reason and is not compared, but it must not be empty.
  expect(launch.starts_with(prefix) && launch.size() > prefix.size(), "the launch is refused");
  app.chooseTab(2);
  app.clickAsync(app.control("Button8"));
  std::wstring setup = app.takeMessage("the setup");
  expect(setup.starts_with(prefix) && setup.size() > prefix.size(), "and so is the setup");
  expect(app.messageBox(500) == nullptr, "the shell shows no box of its own");
  expect(readFile("elsewhere\\launches.txt").empty(), "the other copy never started");
  expect(app.close(), "the launcher closes");
}

// Single play with a profile text in Windows-1251, "Жук №7": the game gets its bytes.
static void shownBytesScenario() {
  // The 7 is written as \x37 because a hex escape takes in every hex digit that follows: "\xB97"
  // would be read as one number.
  const std::string profile = "\xC6\xF3\xEA \xB9\x37";
  writeFile("ServList_cn.txt", "");
  writeFile("config.cfg",
            "2\r\n0\r\n-1\r\n" + profile + "\r\n-1\r\nServList_cn.txt\r\n\r\n0\r\n0\r\n0\r\n\r\n");
  Launcher app;
  HWND button = app.control("Button9");
  // No choice is clicked in this scenario, so the profile on the button has to come from
  // config.cfg.
  expect(waitFor([&] { return app.text(button) == L"Запуск\r(-profilenr=Жук №7 )"; }),
         "the button shows the profile");
  app.clickAsync(button);
  expectBytes(launchesAfter(1), "-profilenr=" + profile + " \n", "the game's bytes");
  expect(app.close(), "the launcher closes");
}

// The system's code page is 1251, then 1252, where these bytes are other letters.
SCENARIO(the_game_gets_the_shown_bytes) { shownBytesScenario(); }
// The body and its expected bytes are the same under both code pages. Under 1252 the byte B9 is
// "¹" and not "№", so a conversion through the system's code page would show the wrong text on the
// button.
SCENARIO(cp1252_the_game_gets_the_shown_bytes) { shownBytesScenario(); }
