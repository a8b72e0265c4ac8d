// The windows under what players and other programs do to them: the keyboard right after
// start, the editor and the task bar, text set by another program, a start that fails, a huge
// settings line and a long command line.
#include <algorithm>

#include "driver.h"

using namespace e2e;

namespace {

// config.cfg for single play over a LAN with this profile text.
std::string singlePlayConfig(const std::string& profile) {
  // The profile text becomes the fourth CRLF-ended line, so it must hold no line break of its own,
  // or the lines after it would shift. With "1" the file starts "2", "0", "-1", "1".
  return "2\r\n0\r\n-1\r\n" + profile + "\r\n-1\r\nServList_cn.txt\r\n\r\n0\r\n0\r\n0\r\n\r\n";
}

// Whether window a lies above window b.
bool above(HWND a, HWND b) {
  // GW_HWNDNEXT steps to the window just below in the Z order, so the walk goes down from a and
  // meets b only if b lies lower. It ends with null at the bottom, and a window does not count as
  // above itself.
  for (HWND h = GetWindow(a, GW_HWNDNEXT); h; h = GetWindow(h, GW_HWNDNEXT))
    if (h == b) return true;
  return false;
}

// WM_NULL asks for no work, so a reply shows only that the window's thread is taking messages. A
// thread that hangs, or gives no reply within 3 seconds, makes this false.
bool answers(HWND hwnd) {
  DWORD_PTR r = 0;
  return SendMessageTimeoutW(hwnd, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 3000, &r) != 0;
}

// Asks for the length alone, which spares copying millions of characters between processes at each
// poll. When the call fails or times out, n stays 0, so a caller waiting for a large length simply
// polls again.
LRESULT textLength(HWND hwnd) {
  DWORD_PTR n = 0;
  SendMessageTimeoutW(hwnd, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 10000, &n);
  return static_cast<LRESULT>(n);
}

// The columns of the first line of text inside a window as the screen shows it, or {-1, -1}
// when it shows none. The window's frame and focus rectangle are left out.
std::pair<int, int> firstLineInk(HWND hwnd) {
  // The pixels come from the screen and not from the window, so whatever covers the window there
  // is read too. The columns returned count from the window's left edge.
  RECT r;
  GetWindowRect(hwnd, &r);
  int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC mem = CreateCompatibleDC(screen);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = w;
  bi.bmiHeader.biHeight = -h;  // top row first
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  HBITMAP bmp = CreateDIBSection(mem, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
  HGDIOBJ old = SelectObject(mem, bmp);
  BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  auto ink = [&](int x, int y) {
    // At 32 bits a pixel the rows have no padding, so row y starts at y * w.
    DWORD p = static_cast<const DWORD*>(bits)[y * w + x];
    // Ink is a pixel whose three channels add up to less than 330. Grey 109 gives 327 and counts;
    // grey 110 gives 330 and does not.
    return ((p & 0xFF) + ((p >> 8) & 0xFF) + ((p >> 16) & 0xFF)) < 3 * 110;
  };
  std::pair<int, int> cols{-1, -1};
  bool inLine = false;
  // Five pixels are skipped on each side, since a dark frame or focus rectangle would otherwise
  // count as text.
  for (int y = 5; y < h - 5; ++y) {
    bool any = false;
    for (int x = 5; x < w - 5; ++x) {
      if (!ink(x, y)) continue;
      any = true;
      // The -1 that marks "nothing yet" would win a plain min, so the first ink pixel is taken as
      // it is. The max in the next statement needs no such case.
      cols.first = cols.first < 0 ? x : std::min(cols.first, x);
      cols.second = std::max(cols.second, x);
    }
    // Blank rows above the text are passed over; the first blank row after an inked one ends the
    // line. With ink in rows 12 to 20, the scan stops at row 21 and the second line never widens
    // the columns.
    if (inLine && !any) break;
    inLine = inLine || any;
  }
  // A bitmap still selected into a device context cannot be deleted, so the old one goes back
  // first.
  SelectObject(mem, old);
  DeleteObject(bmp);
  DeleteDC(mem);
  ReleaseDC(nullptr, screen);
  return cols;
}

}  // namespace

// No launch choices are made here, so a press that does reach the button brings up the message
// about the parameters. That message, expected at the end, shows that the keys sent to the tabs
// earlier had the means to be noticed.
SCENARIO(enter_right_after_start_starts_nothing) {
  Launcher app;
  HWND tabs = app.control("PageControl1");
  expect(waitFor([&] { return app.focus() == tabs; }, 3000), "the tabs have the first focus");
  app.pressKey(tabs, VK_RETURN);
  app.pressKey(tabs, VK_SPACE);
  expect(app.messageBox(500) == nullptr, "Enter and Space on the tabs launch nothing");
  app.pressKey(tabs, VK_TAB);
  HWND button = app.control("Button9");
  expect(waitFor([&] { return app.focus() == button; }, 3000), "Tab reaches the launch button");
  app.pressKey(button, VK_RETURN);
  expectEq(app.takeMessage("Enter on the button"), L"Проверьте все параметры запуска",
           "Enter on the focused button clicks it");
  expect(launches().empty(), "nothing started");
  expect(app.close(), "the launcher closes");
}

SCENARIO(the_editor_stays_above_the_main_window) {
  Launcher app;
  app.clickAsync(app.control("Button7"));
  HWND editor = app.window(L"Добавить/удалить сервер");
  expect(editor != nullptr, "the editor shows");
  if (!editor) return;
  expect(GetWindow(editor, GW_OWNER) == app.window(), "the main window owns the editor");
  // An owned window gets a task-bar button only if this style forces one.
  expect(!(GetWindowLongW(editor, GWL_EXSTYLE) & WS_EX_APPWINDOW),
         "so it has no task-bar button of its own");
  // As a click on the main window's task-bar button raises it.
  SetWindowPos(app.window(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // The system keeps an owned window above its owner, so raising the owner must bring the editor
  // along. Without the ownership checked above, the main window would now cover it.
  expect(waitFor([&] { return above(editor, app.window()); }, 3000),
         "the editor stays above the disabled main window");
  PostMessageW(editor, WM_CLOSE, 0, 0);
  // The main window is disabled while the editor is open, so its return to input is awaited before
  // it is told to close.
  expect(waitFor([&] { return app.enabled(app.window()); }), "the main window takes input");
  expect(app.close(), "the launcher closes");
}

SCENARIO(text_set_by_another_program_reaches_the_game) {
  Launcher app;
  app.click(app.radioItem("RadioGroup2", 0));
  app.click(app.radioItem("RadioGroup1", 2));
  HWND box = app.control("ComboBox2");
  HWND button = app.control("Button9");
  struct Case {
    HWND target;
    const wchar_t* text;
  } cases[] = {{GetDlgItem(box, 1001), L"5"}, {box, L"7"}};  // the edit field, the box itself
  // The two texts differ, so the second wait cannot pass on the preview left by the first. The
  // last one, 7, is what the game and the settings must get.
  for (const auto& c : cases) {
    DWORD_PTR r = 0;
    // The system carries WM_SETTEXT's string across to the other process, so a pointer into this
    // one will do.
    SendMessageTimeoutW(c.target, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(c.text), SMTO_ABORTIFHUNG,
                        10000, &r);
    std::wstring want = std::wstring(L"Запуск\r(-profilenr=") + c.text + L" )";
    expect(waitFor([&] { return app.text(button) == want; }, 3000),
           "the preview shows the text set from outside");
  }
  app.clickAsync(button);
  expect(waitFor([] { return !launches().empty(); }), "the game starts");
  expectBytes(launches(), "-profilenr=7 \n", "with the text the window shows");
  expect(app.close(), "the launcher closes");
  expect(readFile("config.cfg").find("\r\n7\r\n") != std::string::npos, "and the settings keep it");
}

SCENARIO(a_huge_profile_line_opens_at_once) {
  writeFile("ServList_cn.txt", "");
  std::string config = singlePlayConfig(std::string(10'000'000, 'p'));
  writeFile("config.cfg", config);
  Launcher app;
  HWND button = app.control("Button9");
  // The caption adds 21 characters around the profile, so the full length is 10,000,021; a caption
  // cut to the profile's size or shorter does not pass.
  expect(waitFor([&] { return textLength(button) > 10'000'000; }),
         "the launch button shows the whole line");
  for (int tab : {2, 0}) app.chooseTab(tab);
  expect(answers(app.window()), "the window answers");
  expect(app.close(), "the launcher closes");
  // The whole file is compared, so the other settings must also come back byte for byte.
  expect(readFile("config.cfg") == config, "the line is written back whole");
}

SCENARIO(launch_caption_always_shows_its_first_line) {
  writeFile("ServList_cn.txt", "");
  std::string words;
  while (words.size() < 420) words += "word" + std::to_string(words.size()) + " ";
  // One profile has blanks where a line can wrap, the other is a single unbroken run of 10,000
  // letters.
  for (const std::string& profile : {words, std::string(10000, 'p')}) {
    writeFile("config.cfg", singlePlayConfig(profile));
    Launcher app;
    HWND button = app.control("Button9");
    std::wstring caption = L"Запуск\r(-profilenr=" + fromCp1251(profile) + L" )";
    expect(waitFor([&] { return app.text(button) == caption; }),
           "the button's window text is the whole caption");
    RECT r;
    GetWindowRect(button, &r);
    // Half the width, counted from the window's left edge as firstLineInk counts its columns, so
    // the two can be compared.
    int mid = (r.right - r.left) / 2;
    // "Запуск" alone is a short line in the middle.
    auto firstLineIsTheWord = [&] {
      auto [left, right] = firstLineInk(button);
      // In a button 200 pixels wide, ink from 75 to 124 passes: it is 49 wide and spans the middle
      // at 100. Ink from 5 to 194 fails, as when the first line seen belongs to the long tail.
      return left >= 0 && right - left < 80 && left < mid && right > mid;
    };
    // The window text can be right before the button is painted, so the picture is polled too.
    expect(waitFor(firstLineIsTheWord, 5000),
           "the first line shows the word alone, " + std::to_string(profile.size()) + " bytes");
    expect(app.close(), "the launcher closes");
  }
}

SCENARIO(a_failed_start_is_reported) {
  const std::wstring prefix = L"Не удалось запустить Flatout2.exe: ";
  writeFile("ServList_cn.txt", "");
  // Longer than any command line Windows takes.
  writeFile("config.cfg", singlePlayConfig(std::string(40000, 'p')));
  Launcher app;
  app.clickAsync(app.control("Button9"));
  std::wstring tooLong = app.takeMessage("a command line too long");
  // The size check makes sure that some reason follows the prefix.
  expect(tooLong.starts_with(prefix) && tooLong.size() > prefix.size(),
         "the too long line is reported with the system's reason");
  // Deleted only now: the first failure had to come from the line's length, with the game still in
  // place.
  DeleteFileA("Flatout2.exe");
  app.chooseTab(2);
  app.clickAsync(app.control("Button8"));
  std::wstring missing = app.takeMessage("no game");
  expect(missing.starts_with(prefix) && missing.size() > prefix.size(),
         "the missing game is reported with the system's reason");
  expect(launches().empty(), "nothing started");
  expect(app.close(), "the launcher closes");
}

SCENARIO(a_huge_profile_line_takes_mode_changes_at_once) {
  writeFile("ServList_cn.txt", "10.0.0.5\r\n");
  writeFile("config.cfg", singlePlayConfig(std::string(10'000'000, 'p')));
  Launcher app;
  HWND button = app.control("Button9");
  expect(waitFor([&] { return textLength(button) > 10'000'000; }), "the long caption shows");
  // Each mode shows its own pieces in the caption; the window answers all along.
  struct Case {
    int mode;
    const wchar_t* start;
  } cases[] = {{1, L"Запуск\r(-lan -profilenr="},
               {0, L"Запуск\r(-lan -profilenr="},
               {2, L"Запуск\r(-profilenr="}};
  for (const auto& c : cases) {
    app.clickAsync(app.radioItem("RadioGroup1", c.mode));
    // The list box is enabled in mode 1 alone, which makes it the outward sign that a mode was
    // applied.
    expect(waitFor([&] { return app.enabled(app.control("ListBox1")) == (c.mode == 1); }, 5000),
           "mode " + std::to_string(c.mode) + " is taken at once");
    expect(answers(app.window()), "the window answers");
  }
  expect(app.close(), "the launcher closes");
}

SCENARIO(closing_the_editor_gives_the_main_window_the_foreground) {
  Launcher app;
  expect(waitFor([&] { return GetForegroundWindow() == app.window(); }, 3000),
         "the main window has the foreground");
  // The second round opens the editor again after it has been hidden once, and the foreground must
  // come back that time too.
  for (int round = 0; round < 2; ++round) {
    app.clickAsync(app.control("Button7"));
    HWND editor = app.window(L"Добавить/удалить сервер");
    expect(editor != nullptr, "the editor shows");
    if (!editor) return;
    expect(waitFor([&] { return GetForegroundWindow() == editor; }, 3000), "and is in front");
    PostMessageW(editor, WM_CLOSE, 0, 0);
    expect(waitFor([&] { return !IsWindowVisible(editor); }), "the editor hides");
    expect(waitFor([&] { return GetForegroundWindow() == app.window(); }, 3000),
           "the main window has the foreground again");
    // A window can be in front with no control focused, and typed keys would then reach none of
    // its controls.
    expect(waitFor([&] { return app.focus() != nullptr; }, 3000), "and a control the focus");
  }
  expect(app.close(), "the launcher closes");
}

SCENARIO(activated_while_minimised_no_control_takes_the_keys) {
  writeFile("ServList_cn.txt", "");
  // With these settings the launch button does start the game, as the end of the case shows, so a
  // key that slipped through to it would leave a record.
  writeFile("config.cfg", singlePlayConfig("1"));
  Launcher app;
  HWND button = app.control("Button9");
  HWND tabs = app.control("PageControl1");
  expect(waitFor([&] { return app.focus() == tabs; }, 3000), "the tabs have the first focus");
  app.pressKey(tabs, VK_TAB);
  expect(waitFor([&] { return app.focus() == button; }, 3000), "the launch button has the focus");
  ShowWindow(app.window(), SW_MINIMIZE);
  expect(waitFor([&] { return IsIconic(app.window()) != FALSE; }, 3000), "the window minimises");
  // Another program comes to the front; then Alt+Tab to the minimised window activates it, and
  // it stays minimised.
  HWND other = CreateWindowExW(0, L"STATIC", L"another program", WS_POPUP | WS_VISIBLE, 0, 0, 50,
                               50, nullptr, nullptr, nullptr, nullptr);
  SetForegroundWindow(other);
  expect(waitFor([&] { return GetForegroundWindow() == other; }, 3000),
         "another program is active");
  SetForegroundWindow(app.window());
  expect(waitFor([&] { return GetForegroundWindow() == app.window(); }, 3000), "it is active");
  expect(IsIconic(app.window()) && app.focus() != button, "no control of it has the focus");
  // The keys go where the focus is, or to the window itself when no control has it.
  HWND keys = app.focus() ? app.focus() : app.window();
  // A launch reaches the stand-in's record some time after the key: the wait is bounded, and
  // the same wait below sees the launch that Space on the restored window's button makes.
  constexpr int kLaunchMs = 5000;
  auto launched = [] { return !launches().empty(); };
  app.pressKey(keys, VK_SPACE);
  app.pressKey(keys, VK_RETURN);
  // When all is well this wait runs its full 5 seconds, because only the time running out shows
  // that no launch came.
  expect(answers(app.window()) && !waitFor(launched, kLaunchMs), "so a key starts nothing");
  ShowWindow(app.window(), SW_RESTORE);
  expect(waitFor([&] { return app.focus() == button; }, 3000),
         "restored, the launch button has the focus again");
  app.pressKey(button, VK_SPACE);
  // The record was empty until now, so this launch can only come from the Space just pressed.
  expect(waitFor(launched, kLaunchMs), "there Space starts the game, seen by the same wait");
  DestroyWindow(other);
  expect(app.close(), "the launcher closes");
}
