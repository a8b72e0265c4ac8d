// The backend's only conversions between the launcher's Windows-1251 text and UTF-16.
#pragma once

#include <windows.h>

#include <string>

namespace win32 {

std::wstring widen(const std::string& text);
std::string narrow(const std::wstring& text);
// Bytes for an ANSI program, through the system's ANSI code page: the program's A view of the
// text then gets the same bytes back, whatever the code page (a byte that a multi-byte code
// page cannot hold aside).
std::wstring widenAnsi(const std::string& bytes);
// A window's text, as 1251 bytes.
std::string windowText(HWND hwnd);
void setWindowText(HWND hwnd, const std::string& text);
// Sets an edit field's text, at most as long as the longest command line Windows takes: Wine's
// edit measures its whole text on every change and paint, and a longer text cannot reach the
// game anyway.
void setEditText(HWND hwnd, const std::string& text);

}  // namespace win32
