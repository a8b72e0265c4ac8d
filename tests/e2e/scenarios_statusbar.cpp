// The status bar: the mod-set code of the archives the game will load, at 96 and 144 dpi.
// The expected codes come from Debian's xxhsum, as in the unit tests (modset_test.cpp).
#include <algorithm>
#include <string>

#include "driver.h"
#include "shell.h"

using namespace e2e;

namespace {

const std::wstring kMods = L"Моды: ";

// A game folder with two mods, both checked, a then b.
void twoMods() {
  writeFile("a.bfs", "alpha");
  writeFile("b.bfs", "beta");
  writeFile("patch", "patch1.bfs\r\na.bfs\r\nb.bfs");
}

bool shows(const Launcher& app, int section, const std::wstring& text) {
  return waitFor([&] { return app.statusText(section) == text; });
}

void expectCode(const Launcher& app, const std::wstring& code, const std::string& what) {
  shows(app, 0, kMods + code);
  expectEq(app.statusText(0), kMods + code, what);
}

// Gives the file a later last-write time, as an editor saving it a moment later would.
void touchLater(const char* name) {
  HANDLE h =
      CreateFileA(name, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  FILETIME t;
  GetFileTime(h, nullptr, nullptr, &t);
  ULARGE_INTEGER v{{t.dwLowDateTime, t.dwHighDateTime}};
  v.QuadPart += 20'000'000;  // two seconds
  t = {v.LowPart, v.HighPart};
  SetFileTime(h, nullptr, nullptr, &t);
  CloseHandle(h);
}

// Zeros that take no room: a file with its end set far out.
void makeSparse(const char* name, long long size) {
  HANDLE h = CreateFileA(name, GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  LARGE_INTEGER end{};
  end.QuadPart = size;
  SetFilePointerEx(h, end, nullptr, FILE_BEGIN);
  expect(SetEndOfFile(h) != FALSE, std::string("the sparse file is made: ") + name);
  CloseHandle(h);
}

bool reading(const Launcher& app) {
  return waitFor([&] { return app.statusText(0).starts_with(kMods + L"…"); });
}

// Waits for the code, or a failure, in place of the progress.
bool answered(const Launcher& app, int timeoutMs = 10000) {
  return waitFor(
      [&] {
        std::wstring text = app.statusText(0);
        return text.starts_with(kMods) && !text.starts_with(kMods + L"…");
      },
      timeoutMs);
}

void codeFollowsTheList() {
  twoMods();
  Launcher app;
  RECT client, bar;
  GetClientRect(app.window(), &client);
  GetWindowRect(app.control("StatusBar1"), &bar);
  MapWindowPoints(nullptr, app.window(), reinterpret_cast<POINT*>(&bar), 2);
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // The design's 292 pixels stay above the bar.
  expect(bar.bottom == client.bottom && bar.top == MulDiv(292, dpi, 96),
         "the bar lies below the design: top " + std::to_string(bar.top));
  expectCode(app, L"0HGJ-95J2", "the code of patch1, a, b");
  app.chooseTab(1);
  HWND list = app.control("CheckListBox1");
  app.selectItem(list, 0, 80);        // on the text, past the mark at any dpi
  app.click(app.control("Button2"));  // Вниз
  expectCode(app, L"F8F1-036H *", "swapped, not saved");
  expectEq(app.statusTip(0), L"Список не сохранён", "the tooltip says the list is not saved");
  app.click(app.control("Button1"));  // Вверх
  expectCode(app, L"0HGJ-95J2", "swapped back");
  expectEq(app.statusTip(0), L"Код набора модов. Щелчок копирует его",
           "the tips, made at the first hover, follow the code");
  writeFile("a.bfs", "alphb");
  touchLater("a.bfs");
  app.click(app.control("Button5"));  // Обновить
  expectCode(app, L"CQA8-4YA5", "one byte changed");
  clearClipboard();
  app.clickStatus(0);
  expect(waitFor([] { return clipboardText() == L"CQA8-4YA5"; }), "a click copies the code");
  expect(app.close(), "the launcher closes");
}

}  // namespace

SCENARIO(modset_code_follows_the_list) { codeFollowsTheList(); }
SCENARIO(dpi144_modset_code_follows_the_list) { codeFollowsTheList(); }

SCENARIO(modset_same_archives_same_code) {
  twoMods();
  std::wstring first;
  {
    Launcher app;
    shows(app, 0, kMods + L"0HGJ-95J2");
    first = app.statusText(0);
    expect(app.close(), "the first launcher closes");
  }
  // A second game folder with the same archives, made in another order.
  CreateDirectoryA("second", nullptr);
  for (const char* f : {"b.bfs", "a.bfs", "patch", "patch1.bfs", "Zandrel.exe", "Flatout2.exe"})
    CopyFileA(f, (std::string("second\\") + f).c_str(), FALSE);
  SetCurrentDirectoryA("second");
  Launcher other;
  shows(other, 0, first);
  expectEq(other.statusText(0), first, "the second folder's code");
  expectEq(first, kMods + L"0HGJ-95J2", "the code from the independent tool");
  expect(other.close(), "the second launcher closes");
  SetCurrentDirectoryA("..");
}

// A known archive is not read again: the stamp the reader keeps is the one the cache check
// reads by name, so a reorder gives the new code while an archive cannot be opened at all.
SCENARIO(modset_known_archive_not_read_again) {
  twoMods();
  Launcher app;
  expectCode(app, L"0HGJ-95J2", "the code of patch1, a, b");
  HANDLE held = CreateFileA("b.bfs", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  expect(held != INVALID_HANDLE_VALUE, "the archive is held");
  app.chooseTab(1);
  app.selectItem(app.control("CheckListBox1"), 0, 80);
  app.click(app.control("Button2"));  // Вниз
  expectCode(app, L"F8F1-036H *", "b's digest from the cache, b held");
  CloseHandle(held);
  expect(app.close(), "the launcher closes");
}

SCENARIO(modset_held_archive) {
  twoMods();
  // Held open without sharing, as a program writing it might.
  HANDLE held = CreateFileA("b.bfs", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
  expect(held != INVALID_HANDLE_VALUE, "the archive is held");
  Launcher app;
  expect(shows(app, 0, kMods + L"нет доступа к b.bfs"),
         "the access error names the archive: " + cp1251(app.statusText(0)));
  CloseHandle(held);
  app.chooseTab(1);
  app.click(app.control("Button5"));
  expectCode(app, L"0HGJ-95J2", "released, the code shows");
  expect(app.close(), "the launcher closes");
}

SCENARIO(modset_close_while_reading) {
  makeSparse("big.bfs", 8LL << 30);
  writeFile("patch", "patch1.bfs\r\nbig.bfs");
  Launcher app;
  expect(waitFor([&] { return app.statusText(0).rfind(kMods + L"…", 0) == 0; }),
         "the progress shows: " + cp1251(app.statusText(0)));
  expect(app.close(), "the launcher closes while it reads");
}

// A "patch" far larger than the list could need is known to differ without reading it: read
// whole it ran the code's thread out of memory, which ended the launcher.
SCENARIO(modset_huge_patch) {
  makeSparse("patch", 3LL << 30);
  Launcher app;
  const auto& shown = app.startMessages();
  expect(std::any_of(shown.begin(), shown.end(),
                     [](const std::wstring& m) { return m.starts_with(L"Cannot open file"); }),
         "reading the mods reports the file as too large");
  expectCode(app, L"G0YK-09R5 *", "the game's archive alone, not saved");
  app.chooseTab(2);
  app.typeText(app.control("Edit1"), L"45");
  expect(app.close(), "the launcher closes");
  expect(readFile("config.cfg").find("\r\n45\r\n") != std::string::npos, "the choices are saved");
}

// The player may rename or delete an archive while its code is read.
SCENARIO(modset_archive_renamed_while_read) {
  makeSparse("big.bfs", 8LL << 30);
  writeFile("patch", "patch1.bfs\r\nbig.bfs");
  Launcher app;
  expect(reading(app), "the archive is being read");
  expect(MoveFileW(L"big.bfs", L"moved.bfs") != FALSE,
         "renamed while read, error " + std::to_string(GetLastError()));
  expect(DeleteFileW(L"moved.bfs") != FALSE,
         "deleted while read, error " + std::to_string(GetLastError()));
  expect(app.close(), "the launcher closes");
}

// "Сохранить" while the code's thread is busy with a large "patch" saves it.
SCENARIO(modset_save_while_comparing_a_large_patch) {
  writeFile("patch", "patch1.bfs\r\n" + std::string(200 << 20, 'x'));
  Launcher app;
  app.chooseTab(1);
  expect(waitFor([&] { return app.statusText(0).starts_with(kMods); }), "the code is on its way");
  app.clickAsync(app.control("Button6"));  // Сохранить
  // Its size, read without a handle on it that would hold up the save.
  auto saved = [] {
    WIN32_FILE_ATTRIBUTE_DATA data;
    return GetFileAttributesExW(L"patch", GetFileExInfoStandard, &data) && data.nFileSizeLow == 10;
  };
  HWND box = nullptr;
  expect(waitFor([&] { return saved() || (box = app.messageBox(0)); }), "the save ends");
  expect(box == nullptr, "no error: " + (box ? cp1251(app.messageText(box)) : ""));
  if (box) app.closeMessage(box);
  // Read once the rename's own handle on it, which shares no reader without delete, is gone.
  expect(waitFor([] { return readFile("patch") == "patch1.bfs"; }), "patch is saved");
  expectCode(app, L"G0YK-09R5", "saved");
  expect(app.close(), "the launcher closes");
}

// An archive cut while it is read for the first time: the code is of what it holds now, as a
// launcher started afterwards gives it, never of the part read before the cut.
SCENARIO(modset_archive_cut_while_read) {
  makeSparse("big.bfs", 8LL << 30);
  writeFile("patch", "patch1.bfs\r\nbig.bfs");
  std::wstring first;
  {
    Launcher app;
    expect(reading(app), "the archive is being read");
    HANDLE h = CreateFileW(L"big.bfs", GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    DWORD n = 0;
    WriteFile(h, "small", 5, &n, nullptr);
    expect(SetEndOfFile(h) != FALSE, "the archive is cut to 5 bytes");
    CloseHandle(h);
    expect(answered(app, 60000), "the code shows");
    first = app.statusText(0);
    expect(app.close(), "the first launcher closes");
  }
  // xxhsum's digests of "bfs" and "small" in the set's records, as in modset_test.cpp.
  expectEq(first, kMods + L"T74P-PSGE", "the code of the archive as it is");
  Launcher again;
  expect(answered(again), "the code shows again");
  expectEq(again.statusText(0), kMods + L"T74P-PSGE", "and the same in a launcher started later");
  expect(again.close(), "the second launcher closes");
}
