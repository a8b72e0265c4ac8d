// A list view of the launcher as the driver reads it, through a block of the launcher's memory.
#include <windows.h>
// commctrl.h needs windows.h before it.
#include <commctrl.h>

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

}  // namespace e2e
