// The main window's status bar as the driver reads it.
#include <windows.h>
// commctrl.h needs windows.h before it.
#include <commctrl.h>

#include <cstring>

#include "driver.h"
#include "remote.h"

namespace e2e {

namespace {

// Length of each text exchange in characters; the remote blocks, the tooltip's limit and readText
// must agree on it.
constexpr std::size_t kChars = 512;

// A timeout or a hung window leaves result at 0, so a failed call looks like an answer of 0.
LRESULT sendTo(HWND hwnd, UINT msg, WPARAM w, const void* l) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(hwnd, msg, w, reinterpret_cast<LPARAM>(l), SMTO_ABORTIFHUNG, 10000, &result);
  return static_cast<LRESULT>(result);
}

std::wstring readText(const RemoteBlock& block, std::size_t offset) {
  std::wstring text(kChars, L'\0');
  block.read(offset, text.data(), kChars * sizeof(wchar_t));
  // Cuts at the first null, or keeps all 512 characters when there is none.
  text.resize(wcsnlen(text.c_str(), kChars));
  return text;
}

struct Owned {
  HWND owner, found = nullptr;
};

// Returning FALSE ends EnumWindows at the first match; tooltips of other owners are passed over.
BOOL CALLBACK matchTooltip(HWND hwnd, LPARAM lp) {
  auto& o = *reinterpret_cast<Owned*>(lp);
  wchar_t cls[64] = {};
  GetClassNameW(hwnd, cls, 64);
  if (GetWindow(hwnd, GW_OWNER) != o.owner || std::wcscmp(cls, TOOLTIPS_CLASSW) != 0) return TRUE;
  o.found = hwnd;
  return FALSE;
}

}  // namespace

std::wstring Launcher::statusText(int section) const {
  // The bar writes through the pointer in its own process, and Windows does not translate pointers
  // for SB_ messages, so the buffer must live in the launcher's process.
  RemoteBlock block(pi_.hProcess, kChars * sizeof(wchar_t));
  sendTo(control("StatusBar1"), SB_GETTEXTW, section, block.at());
  return readText(block, 0);
}

// The pointer moves over the section first, as a player's would: the tips are made then.
std::wstring Launcher::statusTip(int section) const {
  HWND bar = control("StatusBar1");
  RemoteBlock place(pi_.hProcess, sizeof(RECT));
  sendTo(bar, SB_GETRECT, section, place.at());
  RECT rc{};
  place.read(0, &rc, sizeof rc);
  DWORD_PTR moved;
  SendMessageTimeoutW(bar, WM_MOUSEMOVE, 0,
                      MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2),
                      SMTO_ABORTIFHUNG, 10000, &moved);
  Owned tips{main_};
  EnumWindows(matchTooltip, reinterpret_cast<LPARAM>(&tips));
  if (!tips.found) return L"";
  // One remote block holds the structure and, right after it, the text. lpszText must therefore be
  // an address valid in the launcher's process, and the text is read back from offset sizeof tool.
  RemoteBlock block(pi_.hProcess, sizeof(TTTOOLINFOW) + kChars * sizeof(wchar_t));
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = bar;
  tool.uId = static_cast<UINT_PTR>(section);
  tool.lpszText = reinterpret_cast<wchar_t*>(block.at(sizeof tool));
  block.write(0, &tool, sizeof tool);
  sendTo(tips.found, TTM_GETTEXTW, kChars, block.at());
  return readText(block, sizeof tool);
}

POINT Launcher::statusPoint(int section) const {
  RemoteBlock block(pi_.hProcess, sizeof(RECT));
  sendTo(control("StatusBar1"), SB_GETRECT, section, block.at());
  RECT rc{};
  block.read(0, &rc, sizeof rc);
  return {(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
}

void Launcher::clickStatus(int section) const {
  HWND bar = control("StatusBar1");
  POINT p = statusPoint(section);
  // SB_GETRECT and the mouse messages both use the bar's client coordinates, so the point needs no
  // conversion.
  LPARAM at = MAKELPARAM(p.x, p.y);
  DWORD_PTR result;
  SendMessageTimeoutW(bar, WM_LBUTTONDOWN, MK_LBUTTON, at, SMTO_ABORTIFHUNG, 10000, &result);
  SendMessageTimeoutW(bar, WM_LBUTTONUP, 0, at, SMTO_ABORTIFHUNG, 10000, &result);
}

}  // namespace e2e
