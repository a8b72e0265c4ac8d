// A list view of the launcher as the driver reads it, through a block of the launcher's memory.
#include <windows.h>
// commctrl.h needs windows.h before it.
#include <commctrl.h>

#include <cwchar>

#include "driver.h"
#include "remote.h"

namespace e2e {

namespace {

constexpr std::size_t kChars = 512;

LRESULT sendTo(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(hwnd, msg, w, l, SMTO_ABORTIFHUNG, 10000, &result);
  return static_cast<LRESULT>(result);
}

}  // namespace

std::vector<std::vector<std::wstring>> Launcher::listRows(HWND list) const {
  HWND header = reinterpret_cast<HWND>(sendTo(list, LVM_GETHEADER, 0, 0));
  int rows = static_cast<int>(sendTo(list, LVM_GETITEMCOUNT, 0, 0));
  int columns = static_cast<int>(sendTo(header, HDM_GETITEMCOUNT, 0, 0));
  RemoteBlock block(pi_.hProcess, sizeof(LVITEMW) + kChars * sizeof(wchar_t));
  std::vector<std::vector<std::wstring>> texts(rows);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      LVITEMW item{};
      item.iSubItem = c;
      item.pszText = reinterpret_cast<wchar_t*>(block.at(sizeof item));
      item.cchTextMax = kChars;
      block.write(0, &item, sizeof item);
      auto n = sendTo(list, LVM_GETITEMTEXTW, r, reinterpret_cast<LPARAM>(block.at()));
      std::wstring text(n, L'\0');
      block.read(sizeof item, text.data(), n * sizeof(wchar_t));
      texts[r].push_back(text);
    }
  }
  return texts;
}

int Launcher::columnWidth(HWND list, int column) const {
  return static_cast<int>(sendTo(list, LVM_GETCOLUMNWIDTH, column, 0));
}

int Launcher::textWidth(HWND list, const std::wstring& text) const {
  RemoteBlock block(pi_.hProcess, (text.size() + 1) * sizeof(wchar_t));
  block.write(0, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  return static_cast<int>(
      sendTo(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(block.at())));
}

bool Launcher::cellWhole(HWND list, int row, int column) const {
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  std::wstring text = listRows(list).at(row).at(column);
  return textWidth(list, text) + MulDiv(12, dpi, 96) <= columnWidth(list, column);
}

std::wstring Launcher::cellTip(HWND list, int row, int column) const {
  RemoteBlock place(pi_.hProcess, sizeof(RECT));
  RECT rc{LVIR_LABEL, column, 0, 0};
  place.write(0, &rc, sizeof rc);
  sendTo(list, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(place.at()));
  place.read(0, &rc, sizeof rc);
  sendTo(list, WM_MOUSEMOVE, 0, MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
  HWND tips = nullptr;
  for (HWND h = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); h && !tips;
       h = FindWindowExW(nullptr, h, TOOLTIPS_CLASSW, nullptr))
    if (GetWindow(h, GW_OWNER) == GetAncestor(list, GA_ROOT)) tips = h;
  if (!tips) return L"";
  RemoteBlock block(pi_.hProcess, sizeof(TTTOOLINFOW) + kChars * sizeof(wchar_t));
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.hwnd = list;
  tool.uId = 0;
  tool.lpszText = reinterpret_cast<wchar_t*>(block.at(sizeof tool));
  block.write(0, &tool, sizeof tool);
  wchar_t none = L'\0';
  block.write(sizeof tool, &none, sizeof none);
  sendTo(tips, TTM_GETTEXTW, kChars, reinterpret_cast<LPARAM>(block.at()));
  std::wstring text(kChars, L'\0');
  block.read(sizeof tool, text.data(), kChars * sizeof(wchar_t));
  text.resize(wcsnlen(text.c_str(), kChars));
  return text;
}

POINT Launcher::titlePoint(HWND list, int column) const {
  HWND header = reinterpret_cast<HWND>(sendTo(list, LVM_GETHEADER, 0, 0));
  RemoteBlock block(pi_.hProcess, sizeof(RECT));
  sendTo(header, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(block.at()));
  RECT rc{};
  block.read(0, &rc, sizeof rc);
  POINT p{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  MapWindowPoints(header, list, &p, 1);
  return p;
}

void Launcher::selectRow(HWND list, int row) const {
  sendTo(list, LVM_ENSUREVISIBLE, row, FALSE);
  RemoteBlock block(pi_.hProcess, sizeof(RECT));
  RECT rc{LVIR_LABEL, 0, 0, 0};
  block.write(0, &rc, sizeof rc);
  sendTo(list, LVM_GETITEMRECT, row, reinterpret_cast<LPARAM>(block.at()));
  block.read(0, &rc, sizeof rc);
  LPARAM at = MAKELPARAM(rc.left + 4, (rc.top + rc.bottom) / 2);
  sendTo(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  sendTo(list, WM_LBUTTONUP, 0, at);
}

}  // namespace e2e
