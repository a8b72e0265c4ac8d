// The clipboard: the launcher's Windows-1251 text, put there as Unicode text so that any
// program on any locale pastes the same letters.
#pragma once

#include <windows.h>

#include <string>

namespace win32 {

// Replaces the clipboard's content with the text; false when the clipboard could not be taken
// or the text not placed (GetLastError tells why).
bool setClipboardText(HWND owner, const std::string& cp1251);

}  // namespace win32
