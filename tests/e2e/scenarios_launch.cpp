// The main window and the game's start.
#include <algorithm>

#include "driver.h"

using namespace e2e;

namespace {

// Waits for the stand-in game to have recorded this many launches.
std::string launchesAfter(std::size_t count) {
  waitFor([&] {
    std::string all = launches();
    return static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')) >= count;
  });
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
  std::string want = "-host -profilenr=1 -join_timeout= -join=my server\n";
  expectBytes(launchesAfter(1), want, "the button launches");
  app.pressKey(list, VK_RETURN);
  expectBytes(launchesAfter(2), want + want, "Enter in the list launches");
  app.doubleClickItem(list, 0);
  expectBytes(launchesAfter(3),
              want + want + "-host -profilenr=1 -join_timeout= -join=10.0.0.5:23756\n",
              "a double click launches the entry under the mouse");
  expect(app.close(), "the launcher closes");
}

SCENARIO(incomplete_choices_start_nothing) {
  Launcher app;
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
  app.click(app.radioItem("RadioGroup1", 2));
  app.clickAsync(app.control("Button9"));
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
  const bool matrix[3][5] = {{false, false, false, true, true},
                             {true, true, true, false, true},
                             {false, false, false, false, false}};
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
  PostMessageW(blank, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
  PostMessageW(blank, WM_LBUTTONUP, 0, MAKELPARAM(10, 10));
  expectEq(app.takeMessage("the blank area"), L"Чо тыкаешь везде?", "the message");
  expect(app.close(), "the launcher closes");
}
