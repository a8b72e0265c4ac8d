// A real full disk, in a folder that own_mount.sh prepares: a tiny file system with two pages
// free, one for the digest file, and a settings file longer than the other. These scenarios run
// only from that script.
#include <algorithm>

#include "driver.h"

using namespace e2e;

namespace {

std::vector<std::string> folderNames() {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE h = FindFirstFileA("*", &data);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    std::string name = data.cFileName;
    if (name != "." && name != "..") names.push_back(name);
  } while (FindNextFileA(h, &data));
  FindClose(h);
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

SCENARIO(full_disk_at_close) {
  std::string before = readFile("config.cfg");
  expect(before.size() > 4096 && exists("filler"), "the folder was prepared by its script");
  Launcher app;
  expect(app.startMessages().empty(), "no message at start-up");
  expect(waitFor([] { return exists("zandrel-digests.txt"); }), "the digests take a page");
  std::vector<std::string> names = folderNames();
  app.chooseTab(2);
  app.typeText(app.control("Edit1"), L"45");  // so that a good save would change the file

  PostMessageW(app.window(), WM_CLOSE, 0, 0);
  expectEq(app.takeMessage("the error report"), L"Stream write error.", "the report");
  expect(app.waitExit(500) == -1 && IsWindowVisible(app.window()), "the window stays open");
  expectBytes(readFile("config.cfg"), before, "config.cfg");
  expect(folderNames() == names, "no temporary file is left");
  // Leaving the scope ends the launcher by its handle.
}
