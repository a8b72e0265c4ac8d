#include "win32/caption.h"

#include <algorithm>
#include <vector>

namespace win32 {

namespace {

// No line of a button holds more characters than this, however narrow they are.
constexpr std::size_t kMostPerLine = 1024;

// How many leading characters of text fit in width; at least one, so that lines move on.
std::size_t fitting(HDC dc, std::wstring_view text, int width) {
  text = text.substr(0, kMostPerLine);
  int fit = 0;
  SIZE size;
  GetTextExtentExPointW(dc, text.data(), static_cast<int>(text.size()), width, &fit, nullptr,
                        &size);
  return std::max<std::size_t>(fit, 1);
}

// The length of the next line: up to the last blank that fits, or as much as fits where a word
// is longer than the line.
std::size_t lineLength(HDC dc, std::wstring_view text, int width) {
  std::size_t fit = fitting(dc, text, width);
  if (fit >= text.size()) return text.size();
  std::size_t blank = text.substr(0, fit + 1).find_last_of(L' ');
  return blank != std::wstring_view::npos && blank > 0 ? blank + 1 : fit;
}

std::wstring_view trimmed(std::wstring_view line) {
  while (line.ends_with(L' ')) line.remove_suffix(1);
  return line;
}

// The lines that show: the first part whole, then the rest wrapped into the room left. The
// last line that has room takes what is left, and the drawing ends it with an ellipsis.
std::vector<std::wstring_view> shownLines(HDC dc, std::wstring_view caption, int width,
                                          std::size_t room) {
  std::size_t brk = caption.find_first_of(L"\r\n");
  std::vector<std::wstring_view> lines{caption.substr(0, brk)};
  std::wstring_view rest;
  if (brk != std::wstring_view::npos)
    rest = caption.substr(caption.compare(brk, 2, L"\r\n") == 0 ? brk + 2 : brk + 1);
  while (!rest.empty() && lines.size() < room) {
    std::size_t n = lines.size() + 1 == room ? rest.size() : lineLength(dc, rest, width);
    lines.push_back(rest.substr(0, n));
    rest.remove_prefix(n);
  }
  return lines;
}

// Draws the caption's lines centred in rc with the font selected into dc.
void drawLines(HDC dc, RECT rc, std::wstring_view caption) {
  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  int lineHeight = std::max<int>(tm.tmHeight, 1);
  std::size_t room = std::max(1, static_cast<int>(rc.bottom - rc.top) / lineHeight);
  auto lines = shownLines(dc, caption, rc.right - rc.left, room);
  int top = rc.top + (rc.bottom - rc.top - static_cast<int>(lines.size()) * lineHeight) / 2;
  for (std::wstring_view line : lines) {
    line = trimmed(line.substr(0, kMostPerLine + 1));
    RECT box{rc.left, top, rc.right, top + lineHeight};
    DrawTextW(dc, line.data(), static_cast<int>(line.size()), &box,
              DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    top += lineHeight;
  }
}

}  // namespace

void drawTwoPartCaption(const NMCUSTOMDRAW& draw, std::wstring_view caption) {
  RECT rc = draw.rc;
  InflateRect(&rc, -4, -2);
  auto font = reinterpret_cast<HFONT>(SendMessageW(draw.hdr.hwndFrom, WM_GETFONT, 0, 0));
  HGDIOBJ old = SelectObject(draw.hdc, font);
  SetBkMode(draw.hdc, TRANSPARENT);
  bool enabled = IsWindowEnabled(draw.hdr.hwndFrom);
  SetTextColor(draw.hdc, GetSysColor(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT));
  drawLines(draw.hdc, rc, caption);
  bool focusShown = !(SendMessageW(draw.hdr.hwndFrom, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);
  if (GetFocus() == draw.hdr.hwndFrom && focusShown) {
    RECT focus = draw.rc;
    InflateRect(&focus, -3, -3);
    DrawFocusRect(draw.hdc, &focus);
  }
  SelectObject(draw.hdc, old);
}

}  // namespace win32
