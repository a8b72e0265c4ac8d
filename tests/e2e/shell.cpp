/*
 * Lets the end-to-end cases act on the desktop around the launcher. The clipboard functions each
 * open it, do one thing and close it again, while HeldClipboard keeps it open from constructor to
 * destructor. Unix programs all go through runUnix, which blocks until a marker file appears in
 * the current folder, so two of them must not run there at once.
 */
#include "shell.h"

#include <objbase.h>
#include <shlobj.h>
#include <shobjidl.h>

#include <cstring>

#include "driver.h"

namespace e2e {

std::wstring clipboardText() {
  std::wstring text;
  // One window at a time can have the clipboard open, so opening is retried up to the limit given
  // to waitFor. A timeout returns the same empty string as a clipboard without text.
  if (!waitFor([] { return OpenClipboard(nullptr) != FALSE; }, 3000)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = p;
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void clearClipboard() {
  if (!waitFor([] { return OpenClipboard(nullptr) != FALSE; }, 3000)) return;
  EmptyClipboard();
  CloseClipboard();
}

void setClipboardText(const std::wstring& text) {
  if (!waitFor([] { return OpenClipboard(nullptr) != FALSE; }, 3000)) return;
  EmptyClipboard();
  // Counts the terminator: "ab" takes (2 + 1) * 2 = 6 bytes.
  std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    std::memcpy(GlobalLock(block), text.c_str(), bytes);
    GlobalUnlock(block);
    // After a successful SetClipboardData the system owns the block, so it is freed here only on
    // failure.
    if (!SetClipboardData(CF_UNICODETEXT, block)) GlobalFree(block);
  }
  CloseClipboard();
}

void setClipboardBitmap() {
  if (!waitFor([] { return OpenClipboard(nullptr) != FALSE; }, 3000)) return;
  EmptyClipboard();
  const WORD pixels[8] = {};
  if (HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, pixels))
    if (!SetClipboardData(CF_BITMAP, bitmap)) DeleteObject(bitmap);
  CloseClipboard();
}

HeldClipboard::HeldClipboard()
    : held_(waitFor([] { return OpenClipboard(nullptr) != FALSE; }, 3000)) {}

HeldClipboard::~HeldClipboard() {
  if (held_) CloseClipboard();
}

Link readShortcut(const std::wstring& path) {
  Link out;
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  IShellLinkW* link = nullptr;
  IPersistFile* file = nullptr;
  wchar_t buf[MAX_PATH * 2] = {};
  if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                 reinterpret_cast<void**>(&link))) &&
      SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file))) &&
      SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
    // The target as the shell finds it: by its item list, which holds the real name.
    PIDLIST_ABSOLUTE items = nullptr;
    // One buffer serves all three reads, so each field is copied out before the next call
    // overwrites it.
    if (SUCCEEDED(link->GetIDList(&items)) && items && SHGetPathFromIDListW(items, buf))
      out.target = buf;
    CoTaskMemFree(items);
    if (SUCCEEDED(link->GetArguments(buf, MAX_PATH * 2))) out.arguments = buf;
    if (SUCCEEDED(link->GetWorkingDirectory(buf, MAX_PATH * 2))) out.folder = buf;
  }
  // The interfaces must go before CoUninitialize, which may unload the code behind them.
  if (file) file->Release();
  if (link) link->Release();
  CoUninitialize();
  return out;
}

namespace {

// Wine starts a Unix program given by its Unix path, in the current folder, but gives no
// handle to wait on: the program leaves a file behind when it is done.
void runUnix(const std::string& program, const std::string& arguments) {
  const char* done = "unix.done";
  // A marker left by an earlier run would end the wait at once.
  DeleteFileA(done);
  // The ";" makes the marker whatever the program's exit status, so the wait shows that it ended,
  // not that it succeeded.
  std::string command = "/bin/sh -c \"" + program + " " + arguments + "; : >" + done + "\"";
  STARTUPINFOA si{};
  si.cb = sizeof si;
  PROCESS_INFORMATION pi{};
  if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si,
                      &pi))
    return expect(false, "xdotool starts");
  CloseHandle(pi.hProcess);
  CloseHandle(pi.hThread);
  expect(waitFor([&] { return exists(done); }), program + " ends: " + arguments);
  DeleteFileA(done);
}

}  // namespace

void unixCommand(const std::string& command) { runUnix(command, ""); }

void xdotool(const std::string& arguments) { runUnix("xdotool", arguments); }

void screenshot(HWND window, const std::string& unixPath) {
  RECT rc;
  GetWindowRect(window, &rc);
  // The crop is width x height + left + top: a window from (100, 50) to (740, 530) gives
  // 640x480+100+50.
  runUnix("import", "-window root -crop " + std::to_string(rc.right - rc.left) + "x" +
                        std::to_string(rc.bottom - rc.top) + "+" + std::to_string(rc.left) + "+" +
                        std::to_string(rc.top) + " '" + unixPath + "'");
}

std::string screenPoint(HWND hwnd, int x, int y) {
  POINT p{x, y};
  ClientToScreen(hwnd, &p);
  return std::to_string(p.x) + " " + std::to_string(p.y);
}

}  // namespace e2e
