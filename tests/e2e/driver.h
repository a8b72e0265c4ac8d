// The end-to-end driver: it starts Zandrel.exe in the current folder (a fresh game folder),
// works its windows through standard window messages as a player would, and reads their
// state back. Each scenario is a function registered with SCENARIO(name).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include "win32/control_id.h"

namespace e2e {

using Scenario = std::function<void()>;
int registerScenario(const char* name, Scenario run);

#define SCENARIO(name)                                                          \
  static void scenario_##name();                                                \
  static int registered_##name = e2e::registerScenario(#name, scenario_##name); \
  static void scenario_##name()

// A check; a failure is printed and fails the scenario, which goes on.
void expect(bool ok, const std::string& what);
void expectEq(const std::wstring& got, const std::wstring& want, const std::string& what);
void expectBytes(const std::string& got, const std::string& want, const std::string& what);

// Text as the launcher's Windows-1251 bytes, and back; as UTF-8, for a check's message.
std::string cp1251(const std::wstring& text);
std::string utf8(const std::wstring& text);
std::wstring fromCp1251(const std::string& text);

// Files of the game folder.
void writeFile(const std::string& name, const std::string& bytes);
std::string readFile(const std::string& name);  // empty when missing
bool exists(const std::string& name);

// Waits up to timeoutMs for a condition, polling; true when it came.
bool waitFor(const std::function<bool()>& condition, int timeoutMs = 10000);

// A list view's rows with its columns' titles, each cell found by its column's title, so that a
// column added beside it moves no check.
struct Table {
  std::vector<std::wstring> titles;
  std::vector<std::vector<std::wstring>> rows;
  // A row's text under the column of that title, empty past the rows; a title that the list
  // has not fails the scenario, naming those it has.
  std::wstring cell(std::size_t row, const std::wstring& title) const;
  // The first row whose cell under that title holds the text; -1 for none.
  int find(const std::wstring& title, const std::wstring& text) const;
  // The column of that title; past the columns, and a failed check, for none.
  std::size_t column(const std::wstring& title) const;
};

class Launcher {
 public:
  // Starts Zandrel.exe from the current folder and waits for its main window, closing the
  // messages that start-up shows on the way (see startMessages).
  Launcher();
  ~Launcher();
  HWND window() const { return main_; }
  const std::vector<std::wstring>& startMessages() const { return startMessages_; }
  // A shown top-level window of the launcher with this title, waiting for it to show.
  HWND window(const std::wstring& title, int timeoutMs = 10000) const;
  DWORD pid() const { return pi_.dwProcessId; }
  // The control with this name in a window of the launcher ("Button9", "RadioGroup1").
  HWND control(const char* name, HWND root = nullptr) const;
  HWND radioItem(const char* group, int item) const;

  // Player actions; each returns once the launcher has handled it, unless it opens a box.
  void click(HWND button) const;       // a button, check box or radio item
  void clickAsync(HWND button) const;  // may open a message box
  void chooseTab(int index) const;
  HWND refreshMods() const;  // the mods tab, its list read again by "Обновить"; the list
  void selectItem(HWND list, int index, int x = 20) const;  // a click on an entry
  void doubleClickItem(HWND list, int index) const;         // posted: it may launch or show a box
  void pressKey(HWND target, UINT vk) const;                // posted, as from the keyboard
  void typeText(HWND edit, const std::wstring& text) const;

  // The control that has the keyboard focus in the launcher (a combo box for its edit field).
  HWND focus() const;
  std::wstring text(HWND hwnd) const;
  bool checked(HWND button) const;
  bool enabled(HWND hwnd) const { return IsWindowEnabled(hwnd) != FALSE; }
  // The entries of a list or combo box; a check list's notes, which follow a tab in its
  // entries' strings, apart.
  std::vector<std::wstring> items(HWND list) const;
  std::vector<std::wstring> notes(HWND list) const;
  std::vector<std::wstring> strings(HWND list) const;  // whole, as tools read them
  int selection(HWND list) const;
  // The check marks of a check list, kept as its entries' item data.
  std::vector<bool> marks(HWND list) const;
  // A section of the main window's status bar: its text, its tooltip, a click on it.
  std::wstring statusText(int section) const;
  std::wstring statusTip(int section) const;
  void clickStatus(int section) const;
  // The rows of a list view, each its columns' texts; the middle of a column's title, in the
  // list view's client pixels.
  std::vector<std::vector<std::wstring>> listRows(HWND list) const;
  Table table(HWND list) const;  // the same rows with the titles
  POINT titlePoint(HWND list, int column) const;
  // A list view's column's width, and a text's width in the list's font, in pixels.
  int columnWidth(HWND list, int column) const;
  int textWidth(HWND list, const std::wstring& text) const;
  // Whether a list view's cell shows its text whole: the control leaves some 6 pixels at 96
  // dpi on each side of it.
  bool cellWhole(HWND list, int row, int column) const;
  // The tip of a list view's cell, the pointer moved over the cell's middle first, as a
  // player's would; empty where the cell shows whole.
  std::wstring cellTip(HWND list, int row, int column) const;
  // A click on a row of a list view.
  void selectRow(HWND list, int row) const;
  POINT statusPoint(int section) const;  // a section's middle, in the bar's client pixels

  // Waits for the launcher's next message box, checks its title, closes it with OK and
  // returns its text; empty, and a failed check, when none shows.
  std::wstring takeMessage(const std::string& what) const;
  // The message box the launcher shows now, if any; its text; then closes it with OK.
  HWND messageBox(int timeoutMs = 10000) const;
  // The context menu the launcher shows now, if any; choosing an item closes it.
  HWND popupMenu(int timeoutMs = 10000) const;
  void chooseMenuItem(HWND menu, int index) const;
  // Answers the yes/no question that the launcher shows now.
  void answer(HWND box, bool yes) const;
  // Presses a button of the question that the launcher shows now (IDYES, IDNO, IDCANCEL).
  void press(HWND box, int button) const;
  std::wstring messageText(HWND box) const;
  void closeMessage(HWND box) const;

  // Closes the main window as a player would and waits for the process to end.
  bool close(int timeoutMs = 10000);
  // Waits for the process to end by itself; its exit status, or -1.
  int waitExit(int timeoutMs = 10000);
  // Ends the process at once, as Windows does at the end of a session.
  void terminate();

 private:
  HWND shown(const wchar_t* cls, int timeoutMs) const;
  void checkFirstFocus() const;
  PROCESS_INFORMATION pi_{};
  HWND main_ = nullptr;
  bool ended_ = false;
  std::vector<std::wstring> startMessages_;
};

// The stand-in game's record of launches, one tail a line.
std::string launches();

}  // namespace e2e
