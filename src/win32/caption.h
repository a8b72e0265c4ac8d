// A button caption of two parts, drawn by the program: the first line always shows, and the
// text after its line break is wrapped at blanks below it, as far as the button has room,
// ending with an ellipsis where it does not fit. Only what can show is measured, so a caption
// of any length draws at once. The button's window text stays the whole caption.
#pragma once

#include <windows.h>

#include <string_view>

namespace win32 {

// Draws the caption centred in rc with the font selected into dc.
void drawTwoPartCaption(HDC dc, RECT rc, std::wstring_view caption);

}  // namespace win32
