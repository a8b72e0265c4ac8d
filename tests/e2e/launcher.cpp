// The launcher under test: its process, its windows found by class, title and control ID, and
// the player's actions sent to them as standard window messages.
#include <windows.h>
// commctrl.h needs windows.h before it.
#include <commctrl.h>

#include <cstdio>

#include "driver.h"

namespace e2e {

namespace {

std::wstring className(HWND hwnd) {
  wchar_t name[64] = {};
  GetClassNameW(hwnd, name, 64);
  return name;
}

// Passed through the enumeration's LPARAM: the process and test go in, the window comes out, or
// null when none matches.
struct Search {
  DWORD pid;
  std::function<bool(HWND)> match;
  HWND found = nullptr;
};

BOOL CALLBACK matchTopLevel(HWND hwnd, LPARAM lp) {
  auto& s = *reinterpret_cast<Search*>(lp);
  DWORD owner = 0;
  GetWindowThreadProcessId(hwnd, &owner);
  // TRUE goes on to the next window and FALSE ends the enumeration, so the first match wins.
  if (owner != s.pid || !s.match(hwnd)) return TRUE;
  s.found = hwnd;
  return FALSE;
}

HWND findTopLevel(DWORD pid, std::function<bool(HWND)> match) {
  Search s{pid, std::move(match)};
  EnumWindows(matchTopLevel, reinterpret_cast<LPARAM>(&s));
  return s.found;
}

struct FindId {
  int id;
  HWND found = nullptr;
};

BOOL CALLBACK matchId(HWND hwnd, LPARAM lp) {
  auto& f = *reinterpret_cast<FindId*>(lp);
  // The parts of a combo box have IDs of their own.
  if (className(GetParent(hwnd)) == L"ComboBox") return TRUE;
  // EnumChildWindows also visits children of children, so a control nested in a group or page is
  // found by its ID alone.
  if (GetDlgCtrlID(hwnd) != f.id) return TRUE;
  f.found = hwnd;
  return FALSE;
}

// Waits at most ten seconds for the launcher's answer, so that a hung window cannot block the
// whole test run.
bool sendBounded(HWND hwnd, UINT msg, WPARAM w, LPARAM l, LRESULT* result = nullptr) {
  DWORD_PTR r = 0;
  bool ok = SendMessageTimeoutW(hwnd, msg, w, l, SMTO_ABORTIFHUNG, 10000, &r) != 0;
  if (result) *result = static_cast<LRESULT>(r);
  return ok;
}

}  // namespace

Launcher::Launcher() {
  STARTUPINFOW si{};
  si.cb = sizeof si;
  wchar_t cmd[] = L"Zandrel.exe";
  if (!CreateProcessW(nullptr, cmd, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_)) {
    expect(false, "cannot start Zandrel.exe");
    return;
  }
  auto findMain = [&] {
    return findTopLevel(pi_.dwProcessId, [&](HWND h) {
      return IsWindowVisible(h) && className(h) == L"ZandrelForm" && text(h) == L"Zandrel";
    });
  };
  for (int boxes = 0; boxes < 20 && !main_; ++boxes) {
    HWND box = nullptr;
    waitFor([&] {
      main_ = findMain();
      box = main_ ? nullptr : messageBox(0);
      return main_ || box || WaitForSingleObject(pi_.hProcess, 0) == WAIT_OBJECT_0;
    });
    if (!box) break;
    startMessages_.push_back(messageText(box));
    closeMessage(box);
  }
  expect(main_ != nullptr || WaitForSingleObject(pi_.hProcess, 0) == WAIT_OBJECT_0,
         "the main window shows");
  if (main_) checkFirstFocus();
}

// Under Wine the window is activated, and a control takes the focus, just after it shows.
// Every launcher of a run shares one foreground, though: beside other scenarios one of theirs
// may take it first, or take it and close, and this window is then rightly left inactive. It
// is then activated as a click on its task-bar button would, and a control must take the focus.
// A scenario that runs alone (ZANDREL_ALONE_IN_FOREGROUND, set by the build) has no excuse.
void Launcher::checkFirstFocus() const {
  auto focused = [&] { return IsChild(main_, focus()) != FALSE; };
  if (waitFor(focused)) return;
  bool alone = GetEnvironmentVariableW(L"ZANDREL_ALONE_IN_FOREGROUND", nullptr, 0) != 0;
  if (alone || GetForegroundWindow() == main_) {
    expect(false, GetForegroundWindow() == main_
                      ? "a control has the focus, with the window in the foreground"
                      : "a control has the focus (the window is not in the foreground)");
    return;
  }
  std::printf("note: another launcher had the foreground; this one is activated by hand\n");
  expect(waitFor([&] {
           if (GetForegroundWindow() != main_) SetForegroundWindow(main_);
           return focused();
         }),
         "a control has the focus once the window is activated");
}

Launcher::~Launcher() {
  // A process still running when the scenario ends is killed. After a failed start pi_ is still
  // all zeros, so none of these steps runs.
  if (pi_.hProcess && !ended_ && WaitForSingleObject(pi_.hProcess, 0) != WAIT_OBJECT_0)
    TerminateProcess(pi_.hProcess, 1);
  if (pi_.hProcess) CloseHandle(pi_.hProcess);
  if (pi_.hThread) CloseHandle(pi_.hThread);
}

HWND Launcher::window(const std::wstring& title, int timeoutMs) const {
  HWND found = nullptr;
  waitFor(
      [&] {
        // Visibility and title are tested afresh at each poll, so a window that is shown or
        // renamed during the wait is still found.
        found = findTopLevel(pi_.dwProcessId, [&](HWND h) {
          return IsWindowVisible(h) && className(h) == L"ZandrelForm" && text(h) == title;
        });
        return found != nullptr;
      },
      timeoutMs);
  return found;
}

HWND Launcher::control(const char* name, HWND root) const {
  auto find = [&] {
    FindId f{win32::controlId(name)};
    EnumChildWindows(root ? root : main_, matchId, reinterpret_cast<LPARAM>(&f));
    return f.found;
  };
  HWND found = find();
  // The controls of a page get their windows when the page is first shown: show each page in
  // turn until the control is there, then the page that was open again.
  if (!found && (!root || root == main_)) {
    HWND tabs = control("PageControl1");
    LRESULT open = 0, count = 0;
    sendBounded(tabs, TCM_GETCURSEL, 0, 0, &open);
    sendBounded(tabs, TCM_GETITEMCOUNT, 0, 0, &count);
    for (int page = 0; page < count && !found; ++page) {
      // The first search already covered the open page.
      if (page == open) continue;
      chooseTab(page);
      found = find();
    }
    chooseTab(static_cast<int>(open));
  }
  expect(found != nullptr, std::string("control ") + name + " exists");
  return found;
}

HWND Launcher::radioItem(const char* group, int item) const {
  // GetDlgItem looks only at direct children, so the items must be children of the group's own
  // window.
  return GetDlgItem(control(group), win32::itemId(group, item));
}

void Launcher::click(HWND button) const { sendBounded(button, BM_CLICK, 0, 0); }

// Posted, because a sent click would not return while a modal box that it opened is still up.
void Launcher::clickAsync(HWND button) const { PostMessageW(button, BM_CLICK, 0, 0); }

void Launcher::chooseTab(int index) const {
  // Without button style, setting the focus tab selects it and notifies as a click would.
  sendBounded(control("PageControl1"), TCM_SETCURFOCUS, index, 0);
}

HWND Launcher::refreshMods() const {
  chooseTab(1);
  click(control("Button5"));
  return control("CheckListBox1");
}

// The middle of an entry's row, in the list's client coordinates.
static LPARAM itemPoint(HWND list, int index, int x = 20) {
  LRESULT height = 0, top = 0;
  sendBounded(list, LB_GETITEMHEIGHT, 0, 0, &height);
  sendBounded(list, LB_GETTOPINDEX, 0, 0, &top);
  // Rows count from the first visible one: with rows 16 pixels high and entry 2 on top, entry 5
  // gives y = 3 * 16 + 8 = 56. Nothing scrolls here, so the entry must already be in view.
  return MAKELPARAM(x, (index - top) * height + height / 2);
}

void Launcher::selectItem(HWND list, int index, int x) const {
  LPARAM at = itemPoint(list, index, x);
  // The press makes the list track the mouse and the release ends that, so a whole click needs
  // both, in this order.
  sendBounded(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  sendBounded(list, WM_LBUTTONUP, 0, at);
}

void Launcher::doubleClickItem(HWND list, int index) const {
  // The point is worked out before anything is posted. In a double click Windows delivers the
  // second press as WM_LBUTTONDBLCLK in place of another WM_LBUTTONDOWN, which gives the four
  // messages below.
  LPARAM at = itemPoint(list, index);
  PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(list, WM_LBUTTONUP, 0, at);
  PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageW(list, WM_LBUTTONUP, 0, at);
}

void Launcher::pressKey(HWND target, UINT vk) const {
  UINT scan = MapVirtualKeyW(vk, MAPVK_VK_TO_VSC);
  // The low word is the repeat count and the scan code starts at bit 16; a release also sets bits
  // 30 and 31, for a key that was down and is going up. Enter, with scan code 0x1C, gives
  // 0x001C0001 and then 0xC01C0001.
  PostMessageW(target, WM_KEYDOWN, vk, 1 | (scan << 16));
  PostMessageW(target, WM_KEYUP, vk, 1 | (scan << 16) | 0xC0000000u);
}

void Launcher::typeText(HWND edit, const std::wstring& value) const {
  // From 0 to -1 selects the whole text, so the first character typed replaces what was there.
  sendBounded(edit, EM_SETSEL, 0, -1);
  for (wchar_t c : value) PostMessageW(edit, WM_CHAR, c, 1);
  // Posted characters wait in the launcher's queue, so the text is polled until all of them have
  // been handled.
  expect(waitFor([&] { return text(edit) == value; }), "typed text arrives");
}

HWND Launcher::focus() const {
  GUITHREADINFO info{};
  info.cbSize = sizeof info;
  // GetFocus would see only the test's own thread. This asks the launcher's first thread, so its
  // windows must belong to that one.
  if (!GetGUIThreadInfo(pi_.dwThreadId, &info)) return nullptr;
  HWND f = info.hwndFocus;
  if (f && className(GetParent(f)) == L"ComboBox") f = GetParent(f);
  return f;
}

std::wstring Launcher::text(HWND hwnd) const {
  LRESULT n = 0;
  sendBounded(hwnd, WM_GETTEXTLENGTH, 0, 0, &n);
  std::wstring s(n + 1, L'\0');
  LRESULT got = 0;
  // The size passed includes the terminator, the count returned does not. Windows copies the text
  // of this standard message between processes, which is why a buffer of the test's own works.
  sendBounded(hwnd, WM_GETTEXT, n + 1, reinterpret_cast<LPARAM>(s.data()), &got);
  s.resize(got);
  return s;
}

bool Launcher::checked(HWND button) const {
  LRESULT state = 0;
  sendBounded(button, BM_GETCHECK, 0, 0, &state);
  return state == BST_CHECKED;
}

std::vector<std::wstring> Launcher::strings(HWND list) const {
  bool combo = className(list) == L"ComboBox";
  LRESULT count = 0;
  sendBounded(list, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0, &count);
  std::vector<std::wstring> out;
  for (int i = 0; i < count; ++i) {
    LRESULT n = 0;
    sendBounded(list, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, i, 0, &n);
    // Room to spare: a note may lengthen the entry between the two messages, and the text
    // would then run past a buffer of the length asked first.
    std::wstring s(n + 1 + 4096, L'\0');
    LRESULT got = 0;
    sendBounded(list, combo ? CB_GETLBTEXT : LB_GETTEXT, i, reinterpret_cast<LPARAM>(s.data()),
                &got);
    s.resize(got > 0 ? got : 0);
    out.push_back(s);
  }
  return out;
}

std::vector<std::wstring> Launcher::items(HWND list) const {
  std::vector<std::wstring> out = strings(list);
  // Without a tab, find gives npos and substr keeps the whole string; "Mod\tnote" becomes "Mod"
  // here and "note" in notes.
  for (auto& s : out) s = s.substr(0, s.find(L'\t'));
  return out;
}

std::vector<std::wstring> Launcher::notes(HWND list) const {
  std::vector<std::wstring> out = strings(list);
  for (auto& s : out) s = s.find(L'\t') == std::wstring::npos ? L"" : s.substr(s.find(L'\t') + 1);
  return out;
}

std::vector<bool> Launcher::marks(HWND list) const {
  LRESULT count = 0;
  sendBounded(list, LB_GETCOUNT, 0, 0, &count);
  std::vector<bool> out;
  for (int i = 0; i < count; ++i) {
    LRESULT data = 0;
    sendBounded(list, LB_GETITEMDATA, i, 0, &data);
    out.push_back(data != 0);
  }
  return out;
}

int Launcher::selection(HWND list) const {
  // Answers for list boxes only, as the message is theirs; -1 means that nothing is selected.
  LRESULT sel = 0;
  sendBounded(list, LB_GETCURSEL, 0, 0, &sel);
  return static_cast<int>(sel);
}

// A shown top-level window of the launcher of a system class, waiting for it to show.
HWND Launcher::shown(const wchar_t* cls, int timeoutMs) const {
  HWND found = nullptr;
  waitFor(
      [&] {
        found = findTopLevel(pi_.dwProcessId,
                             [&](HWND h) { return IsWindowVisible(h) && className(h) == cls; });
        return found != nullptr;
      },
      timeoutMs);
  return found;
}

// The system's dialog class, which message boxes share with other standard dialogs, so any visible
// one of the launcher's matches.
HWND Launcher::messageBox(int timeoutMs) const { return shown(L"#32770", timeoutMs); }

HWND Launcher::popupMenu(int timeoutMs) const { return shown(L"#32768", timeoutMs); }

// The menu's own loop takes the keys of its thread, whichever of its windows they were sent to.
void Launcher::chooseMenuItem(HWND menu, int index) const {
  // The menu is expected to open with nothing highlighted, so the first Down reaches item 0 and
  // index 2 takes three presses.
  for (int i = 0; i <= index; ++i) pressKey(menu, VK_DOWN);
  pressKey(menu, VK_RETURN);
  expect(waitFor([&] { return !IsWindowVisible(menu); }), "the menu closes");
}

void Launcher::answer(HWND box, bool yes) const { press(box, yes ? IDYES : IDNO); }

void Launcher::press(HWND box, int button) const {
  PostMessageW(box, WM_COMMAND, button, 0);
  expect(waitFor([&] { return !IsWindow(box); }), "the question closes");
}

std::wstring Launcher::messageText(HWND box) const {
  std::wstring all;
  // Only the direct children are read; the texts of the static ones are joined in window order,
  // with nothing between them.
  for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
    if (className(c) != L"Static") continue;
    std::wstring t = text(c);
    if (!t.empty()) all += t;
  }
  return all;
}

std::wstring Launcher::takeMessage(const std::string& what) const {
  HWND box = messageBox();
  expect(box != nullptr, "a message box: " + what);
  // A failed check does not stop the scenario, so the missing box must not be used below.
  if (!box) return {};
  expectEq(text(box), L"Zandrel", "the title of the message box: " + what);
  std::wstring message = messageText(box);
  closeMessage(box);
  return message;
}

void Launcher::closeMessage(HWND box) const {
  PostMessageW(box, WM_COMMAND, IDOK, 0);
  expect(waitFor([&] { return !IsWindow(box); }), "the message box closes");
}

bool Launcher::close(int timeoutMs) {
  PostMessageW(main_, WM_CLOSE, 0, 0);
  return waitExit(timeoutMs) != -1;
}

void Launcher::terminate() {
  // TerminateProcess returns before the process is gone; the wait sees it through and sets ended_.
  TerminateProcess(pi_.hProcess, 1);
  waitExit();
}

int Launcher::waitExit(int timeoutMs) {
  // After a timeout ended_ stays false, so the destructor still kills the process.
  if (WaitForSingleObject(pi_.hProcess, timeoutMs) != WAIT_OBJECT_0) return -1;
  ended_ = true;
  DWORD status = 0;
  GetExitCodeProcess(pi_.hProcess, &status);
  return static_cast<int>(status);
}

}  // namespace e2e
