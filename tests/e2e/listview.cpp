// A list view of the launcher as the driver reads it, through a block of the launcher's memory.
#include <windows.h>
// commctrl.h needs windows.h before it.
#include <commctrl.h>

#include <algorithm>
#include <cwchar>

#include "driver.h"
#include "remote.h"

namespace e2e {

namespace {

// Room, in wide characters, for one text including its terminator. It sizes the remote blocks and
// is also the limit given to the control, so the two must stay equal or the control could write
// past its block.
constexpr std::size_t kChars = 512;

// A window that hangs or takes over ten seconds leaves result at 0, which callers can't tell from
// a real 0: a header comes back null, a count as no rows.
LRESULT sendTo(HWND hwnd, UINT msg, WPARAM w, LPARAM l) {
  DWORD_PTR result = 0;
  SendMessageTimeoutW(hwnd, msg, w, l, SMTO_ABORTIFHUNG, 10000, &result);
  return static_cast<LRESULT>(result);
}

// A text that a message writes into the launcher's memory: the item goes first in a block, its
// text pointer at the room after it; what came back.
template <class Item>
std::wstring askText(HANDLE process, Item item, wchar_t* Item::*text, HWND to, UINT msg, WPARAM w) {
  // One allocation holds both parts: the struct at offset 0 and the text buffer right behind it,
  // at sizeof item.
  RemoteBlock block(process, sizeof item + kChars * sizeof(wchar_t));
  // The pointer must be an address in the launcher, since the control there follows it; this
  // process never dereferences it.
  item.*text = reinterpret_cast<wchar_t*>(block.at(sizeof item));
  block.write(0, &item, sizeof item);
  wchar_t none = L'\0';
  // If the message stores no text, the read below finds this terminator and the result is empty.
  block.write(sizeof item, &none, sizeof none);
  sendTo(to, msg, w, reinterpret_cast<LPARAM>(block.at()));
  std::wstring got(kChars, L'\0');
  block.read(sizeof item, got.data(), kChars * sizeof(wchar_t));
  // The whole buffer was copied, so the string is cut at the first zero, or kept at full length if
  // there is none.
  got.resize(wcsnlen(got.c_str(), kChars));
  return got;
}

}  // namespace

std::vector<std::vector<std::wstring>> Launcher::listRows(HWND list) const {
  HWND header = reinterpret_cast<HWND>(sendTo(list, LVM_GETHEADER, 0, 0));
  int rows = static_cast<int>(sendTo(list, LVM_GETITEMCOUNT, 0, 0));
  int columns = static_cast<int>(sendTo(header, HDM_GETITEMCOUNT, 0, 0));
  // One block serves every cell; the struct in it is written afresh each time because the subitem
  // changes.
  RemoteBlock block(pi_.hProcess, sizeof(LVITEMW) + kChars * sizeof(wchar_t));
  std::vector<std::vector<std::wstring>> texts(rows);
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      LVITEMW item{};
      item.iSubItem = c;
      item.pszText = reinterpret_cast<wchar_t*>(block.at(sizeof item));
      item.cchTextMax = kChars;
      block.write(0, &item, sizeof item);
      // The reply is the number of characters stored, without the terminator, so exactly that many
      // are read back. An empty cell gives 0 and still takes its place in the row.
      auto n = sendTo(list, LVM_GETITEMTEXTW, r, reinterpret_cast<LPARAM>(block.at()));
      std::wstring text(n, L'\0');
      block.read(sizeof item, text.data(), n * sizeof(wchar_t));
      texts[r].push_back(text);
    }
  }
  return texts;
}

Table Launcher::table(HWND list) const {
  HWND header = reinterpret_cast<HWND>(sendTo(list, LVM_GETHEADER, 0, 0));
  int columns = static_cast<int>(sendTo(header, HDM_GETITEMCOUNT, 0, 0));
  Table table;
  for (int c = 0; c < columns; ++c) {
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.cchTextMax = kChars;
    // Titles come from the same header that listRows counts its columns by, so index c means the
    // same column in titles and in each row.
    table.titles.push_back(askText(pi_.hProcess, item, &HDITEMW::pszText, header, HDM_GETITEMW, c));
  }
  table.rows = listRows(list);
  return table;
}

std::size_t Table::column(const std::wstring& title) const {
  auto at = std::find(titles.begin(), titles.end(), title);
  if (at != titles.end()) return static_cast<std::size_t>(at - titles.begin());
  std::wstring all;
  for (const auto& t : titles) all += L" \"" + t + L"\"";
  // A missing title counts as a failed check but doesn't stop the scenario. The index returned is
  // one past the last column: with two titles it is 2, which cell and find reject by their range
  // checks.
  expect(false, "the list has a column \"" + utf8(title) + "\"; its columns:" + utf8(all));
  return titles.size();
}

// A row or column out of range gives an empty text, the same as an empty cell.
std::wstring Table::cell(std::size_t row, const std::wstring& title) const {
  std::size_t c = column(title);
  return row < rows.size() && c < rows[row].size() ? rows[row][c] : L"";
}

// The first matching row wins when several hold the text; -1 means none does.
int Table::find(const std::wstring& title, const std::wstring& text) const {
  std::size_t c = column(title);
  for (std::size_t r = 0; r < rows.size(); ++r)
    if (c < rows[r].size() && rows[r][c] == text) return static_cast<int>(r);
  return -1;
}

int Launcher::columnWidth(HWND list, int column) const {
  return static_cast<int>(sendTo(list, LVM_GETCOLUMNWIDTH, column, 0));
}

int Launcher::textWidth(HWND list, const std::wstring& text) const {
  RemoteBlock block(pi_.hProcess, (text.size() + 1) * sizeof(wchar_t));
  // The extra character carries the terminator, as the message takes no length: "abc" goes over as
  // 4 characters, 8 bytes.
  block.write(0, text.c_str(), (text.size() + 1) * sizeof(wchar_t));
  return static_cast<int>(
      sendTo(list, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(block.at())));
}

bool Launcher::cellWhole(HWND list, int row, int column) const {
  HDC screen = GetDC(nullptr);
  int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // Reads the whole list again for one cell; at() throws if the row or column isn't there.
  std::wstring text = listRows(list).at(row).at(column);
  // The 12 pixels of margin are for 96 dpi and grow with the screen: at 144 dpi they are 18, so a
  // text 100 wide needs a column of at least 118.
  return textWidth(list, text) + MulDiv(12, dpi, 96) <= columnWidth(list, column);
}

std::wstring Launcher::cellTip(HWND list, int row, int column) const {
  RemoteBlock place(pi_.hProcess, sizeof(RECT));
  // The message takes its input in the rectangle itself: left says which part is wanted, top is
  // the subitem's index. The reply overwrites both.
  RECT rc{LVIR_LABEL, column, 0, 0};
  place.write(0, &rc, sizeof rc);
  sendTo(list, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(place.at()));
  place.read(0, &rc, sizeof rc);
  // The pointer is only reported to the list, at the middle of the cell; the real cursor stays
  // where it is.
  sendTo(list, WM_MOUSEMOVE, 0, MAKELPARAM((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2));
  HWND tips = nullptr;
  // Tooltips are top-level windows, so all of them are walked until one is owned by the list's
  // main window.
  for (HWND h = FindWindowExW(nullptr, nullptr, TOOLTIPS_CLASSW, nullptr); h && !tips;
       h = FindWindowExW(nullptr, h, TOOLTIPS_CLASSW, nullptr))
    if (GetWindow(h, GW_OWNER) == GetAncestor(list, GA_ROOT)) tips = h;
  if (!tips) return L"";
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  // The tooltip finds the tool by its window and id together, so both must match those it was
  // added with.
  tool.hwnd = list;
  tool.uId = 0;
  return askText(pi_.hProcess, tool, &TTTOOLINFOW::lpszText, tips, TTM_GETTEXTW, kChars);
}

POINT Launcher::titlePoint(HWND list, int column) const {
  HWND header = reinterpret_cast<HWND>(sendTo(list, LVM_GETHEADER, 0, 0));
  RemoteBlock block(pi_.hProcess, sizeof(RECT));
  sendTo(header, HDM_GETITEMRECT, column, reinterpret_cast<LPARAM>(block.at()));
  RECT rc{};
  block.read(0, &rc, sizeof rc);
  POINT p{(rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2};
  // The rectangle is in the header's coordinates, while callers get a point in the list's.
  MapWindowPoints(header, list, &p, 1);
  return p;
}

void Launcher::selectRow(HWND list, int row) const {
  // Scrolling comes first, since it moves the row and the rectangle asked for below must be its
  // final one.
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
