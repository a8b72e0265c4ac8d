// The mod-set code's digests kept between runs in the game folder: trusted for archives that
// kept their size and last write, until "Пересчитать код"; an archive changed is read again; a
// damaged file is ignored and rewritten; a read-only folder works without the file.
#include <string>

#include "driver.h"

using namespace e2e;

namespace {

const char* kDigests = "zandrel-digests.txt";
// Codes and digests as in the status bar's and the unit tests' cases, from xxhsum.
const std::wstring kCode = L"Моды: 0HGJ-95J2";        // patch1.bfs, a.bfs "alpha", b.bfs
const std::wstring kChanged = L"Моды: CQA8-4YA5";     // with a.bfs "alphb"
const std::string kAlpha = "BE6903B5F625AB5A a.bfs";  // a.bfs's record ends so
const std::string kAlphb = "A20211563CB444F9 a.bfs";

void twoMods() {
  writeFile("a.bfs", "alpha");
  writeFile("b.bfs", "beta");
  writeFile("patch", "patch1.bfs\r\na.bfs\r\nb.bfs");
}

bool showsCode(const Launcher& app, const std::wstring& code) {
  return waitFor([&] { return app.statusText(0) == code; });
}

// A start that shows this code and closes, leaving the digest file.
void runShowing(const std::wstring& code, const std::string& what) {
  Launcher app;
  expect(showsCode(app, code), what + ": the code shows");
  expect(app.close(), what + ": the launcher closes");
}

bool has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

FILETIME lastWrite(const char* name) {
  FILETIME written{};
  HANDLE h = CreateFileA(name, FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  GetFileTime(h, nullptr, nullptr, &written);
  CloseHandle(h);
  return written;
}

void setLastWrite(const char* name, FILETIME written) {
  HANDLE h = CreateFileA(name, FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
  expect(SetFileTime(h, nullptr, nullptr, &written) != FALSE, "the last write is put back");
  CloseHandle(h);
}

}  // namespace

SCENARIO(digests_trusted_until_recounted) {
  twoMods();
  runShowing(kCode, "the first start");
  expect(has(readFile(kDigests), kAlpha), "the file keeps a.bfs's digest");
  FILETIME written = lastWrite("a.bfs");
  writeFile("a.bfs", "alphb");  // the same size
  setLastWrite("a.bfs", written);

  Launcher app;
  expect(showsCode(app, kCode), "the second start trusts the file");
  app.chooseTab(1);
  app.pressKey(app.control("CheckListBox1"), VK_APPS);
  HWND menu = app.popupMenu();
  expect(menu != nullptr, "the mod list's menu opens");
  if (menu) app.chooseMenuItem(menu, 3);  // Пересчитать код
  expect(showsCode(app, kChanged), "\"Пересчитать код\" reads a.bfs again");
  expect(app.close(), "the launcher closes");
  expect(has(readFile(kDigests), kAlphb), "the file keeps the new digest");
}

SCENARIO(digests_of_a_changed_archive_or_a_damaged_file) {
  twoMods();
  runShowing(kCode, "the first start");
  writeFile("a.bfs", "alphb");  // a new last write
  runShowing(kChanged, "a changed archive is read again");
  // a.bfs's record as it was, its stamp the current one: only the sum tells.
  std::string text = readFile(kDigests);
  expect(has(text, kAlphb), "the file keeps the new digest");
  text.replace(text.find(kAlphb), kAlphb.size(), kAlpha);
  writeFile(kDigests, text);
  runShowing(kChanged, "a damaged file is ignored");
  expect(has(readFile(kDigests), kAlphb), "and written whole again");
}

// The folder is mounted read-only by own_mount.sh, with the two mods and config.cfg.
SCENARIO(digests_in_a_read_only_folder) {
  HANDLE probe = CreateFileA("probe", GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  expect(probe == INVALID_HANDLE_VALUE && exists("a.bfs"), "the folder was prepared read-only");
  if (probe != INVALID_HANDLE_VALUE) CloseHandle(probe);
  Launcher app;
  expect(app.startMessages().empty(), "no message at start-up");
  expect(showsCode(app, kCode), "the code shows");
  expect(app.messageBox(1500) == nullptr, "no message after the code's round");
  PostMessageW(app.window(), WM_CLOSE, 0, 0);
  std::wstring report = app.takeMessage("config.cfg's save at close");
  expect(report.find(L"config.cfg") != std::wstring::npos, "names config.cfg alone");
  expect(app.messageBox(1500) == nullptr, "and nothing of the digests");
  expect(!exists(kDigests), "no digest file");
  // Leaving the scope ends the launcher by its handle.
}
