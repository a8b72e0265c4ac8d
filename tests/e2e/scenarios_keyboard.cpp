// The keyboard, as on any Windows window.
#include "driver.h"

using namespace e2e;

namespace {

// Presses Tab where the focus is and waits for the focus to move on.
HWND tab(const Launcher& app) {
  // The starting focus is read before the key goes out; read afterwards, a quick move would
  // already have happened and the wait would run to its end.
  HWND from = app.focus();
  app.pressKey(from, VK_TAB);
  // The focus passes through none on its way, which a poll may catch.
  waitFor(
      [&] {
        HWND now = app.focus();
        return now && now != from;
      },
      3000);
  // The wait's result is dropped: if the focus stays put, the old handle comes back and the
  // caller's comparison fails.
  return app.focus();
}

}  // namespace

SCENARIO(tab_follows_the_tab_order) {
  Launcher app;
  app.click(app.radioItem("RadioGroup2", 0));
  app.click(app.radioItem("RadioGroup1", 1));  // joining: the server group takes input
  expect(app.focus() == app.radioItem("RadioGroup1", 1), "the clicked item has the focus");
  // Starts after the focused item and ends on it, so seven Tabs make a full round. A radio group
  // is one stop, at its chosen item, which is why both groups are clicked first.
  HWND order[] = {app.radioItem("RadioGroup2", 0), app.control("PageControl1"),
                  app.control("Button9"),          app.control("Button7"),
                  app.control("ListBox1"),         app.control("ComboBox2"),
                  app.radioItem("RadioGroup1", 1)};
  for (HWND want : order) expect(tab(app) == want, "Tab moves on in the tab order");
  app.chooseTab(2);
  app.click(app.control("CheckBox1"));
  HWND settings[] = {app.control("CheckBox2"), app.control("CheckBox3")};
  for (HWND want : settings) expect(tab(app) == want, "Tab on the settings tab");
  expect(app.close(), "the launcher closes");
}

SCENARIO(arrows_move_within_a_radio_group) {
  Launcher app;
  app.click(app.radioItem("RadioGroup1", 0));
  app.pressKey(app.radioItem("RadioGroup1", 0), VK_DOWN);
  expect(waitFor([&] { return app.checked(app.radioItem("RadioGroup1", 1)); }),
         "Down chooses the next item");
  expect(!app.checked(app.radioItem("RadioGroup1", 0)), "and only that one");
  // ListBox1 is disabled in mode 0 and enabled in mode 1, so this shows that the arrow key did the
  // same work as a click.
  expect(app.enabled(app.control("ListBox1")), "the choice ran the mode's rule");
  expect(app.close(), "the launcher closes");
}

SCENARIO(escape_closes_only_the_editor) {
  Launcher app;
  app.pressKey(app.control("PageControl1"), VK_ESCAPE);
  expect(app.waitExit(500) == -1, "Esc leaves the main window open");
  app.clickAsync(app.control("Button7"));
  HWND editor = app.window(L"Добавить/удалить сервер");
  expect(editor != nullptr, "the editor shows");
  if (!editor) return;
  app.pressKey(app.control("Edit1", editor), VK_ESCAPE);
  // IsWindowVisible is false for a hidden window and for a destroyed one, so either way of closing
  // passes.
  expect(waitFor([&] { return !IsWindowVisible(editor); }), "Esc closes the editor");
  expect(exists("ServList_morg.txt"), "closing by Esc wrote the list");
  expect(waitFor([&] { return app.enabled(app.window()); }), "the main window takes input");
  expect(app.close(), "the launcher closes");
}

SCENARIO(alt_f4_closes_and_saves) {
  Launcher app;
  UINT scan = MapVirtualKeyW(VK_F4, MAPVK_VK_TO_VSC);
  // Bits 0-15 hold the repeat count, 16-23 the scan code, and bit 29 says Alt is down. With F4's
  // scan code 0x3E this gives 0x203E0001.
  PostMessageW(app.focus(), WM_SYSKEYDOWN, VK_F4, 1 | (scan << 16) | (1u << 29));
  expect(app.waitExit() == 0, "Alt+F4 ends the launcher");
  expect(exists("config.cfg"), "closing by Alt+F4 saved the settings");
}
