// The backend's only conversions between the launcher's Windows-1251 text and UTF-16.
#pragma once

#include <windows.h>

#include <string>

namespace win32 {

std::wstring widen(const std::string& text);
std::string narrow(const std::wstring& text);
// A window's text, as 1251 bytes.
std::string windowText(HWND hwnd);
void setWindowText(HWND hwnd, const std::string& text);
// The system's words for an error code, as 1251 bytes, without the closing line break.
std::string systemReason(DWORD error);

}  // namespace win32
