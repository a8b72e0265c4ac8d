// A button caption of two parts, drawn by the program: the first line always shows, and the
// text after its line break is wrapped at blanks below it, as far as the button has room,
// ending with an ellipsis where it does not fit. Only what can show is measured, so a caption
// of any length draws at once. The button's window text stays the whole caption.
#pragma once

#include <windows.h>
// The common controls' header needs the base types first.
#include <commctrl.h>

#include <string_view>

namespace win32 {

// Draws a push button's caption, and its focus rectangle, at the custom-draw stage before
// the button would draw them itself.
void drawTwoPartCaption(const NMCUSTOMDRAW& draw, std::wstring_view caption);

}  // namespace win32
