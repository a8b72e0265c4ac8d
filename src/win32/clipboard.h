// The clipboard: the launcher's Windows-1251 text, put there as Unicode text so that any
// program on any locale pastes the same letters.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

namespace win32 {

// Replaces the clipboard's content with the text; false when the clipboard could not be taken
// or the text not placed (GetLastError tells why).
bool setClipboardText(HWND owner, const std::string& cp1251);
// Reads the clipboard's Unicode text (Windows makes it from any other text format) as 1251,
// at most its first kMostPasted characters; text stays empty when it holds none. False when
// the clipboard could not be opened (GetLastError tells why).
inline constexpr std::size_t kMostPasted = 16 << 20;
bool getClipboardText(HWND owner, std::optional<std::string>& text);

}  // namespace win32
