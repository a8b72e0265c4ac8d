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

}  // namespace

void drawTwoPartCaption(HDC dc, RECT rc, std::wstring_view caption) {
  std::size_t brk = caption.find_first_of(L"\r\n");
  std::vector<std::wstring_view> lines{caption.substr(0, brk)};
  std::wstring_view rest;
  if (brk != std::wstring_view::npos)
    rest = caption.substr(caption.compare(brk, 2, L"\r\n") == 0 ? brk + 2 : brk + 1);

  TEXTMETRICW tm{};
  GetTextMetricsW(dc, &tm);
  int lineHeight = std::max<int>(tm.tmHeight, 1);
  std::size_t room = std::max(1, static_cast<int>(rc.bottom - rc.top) / lineHeight);
  int width = rc.right - rc.left;
  while (!rest.empty() && lines.size() < room) {
    // The last line that has room takes the rest, and the drawing ends it with an ellipsis.
    std::size_t n = lines.size() + 1 == room ? rest.size() : lineLength(dc, rest, width);
    lines.push_back(rest.substr(0, n));
    rest.remove_prefix(n);
  }

  int top = rc.top + (rc.bottom - rc.top - static_cast<int>(lines.size()) * lineHeight) / 2;
  for (std::wstring_view line : lines) {
    line = trimmed(line.substr(0, kMostPerLine + 1));
    RECT box{rc.left, top, rc.right, top + lineHeight};
    DrawTextW(dc, line.data(), static_cast<int>(line.size()), &box,
              DT_CENTER | DT_SINGLELINE | DT_NOPREFIX | DT_END_ELLIPSIS);
    top += lineHeight;
  }
}

}  // namespace win32
