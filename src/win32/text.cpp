/*
 * Converts text in two passes, first measuring the result and then filling a string of that size.
 * The window helpers go through these conversions, so their callers handle only 1251 bytes.
 */
#include "win32/text.h"

namespace win32 {

namespace {
constexpr UINT kCodePage = 1251;
}

std::wstring widen(const std::string& text) {
  if (text.empty()) return {};
  // The explicit size keeps the terminator out of the count, so n is exactly the length of the
  // result.
  int n = MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(kCodePage, 0, text.data(), static_cast<int>(text.size()), out.data(), n);
  return out;
}

std::wstring widenAnsi(const std::string& bytes) {
  if (bytes.empty()) return {};
  int size = static_cast<int>(bytes.size());
  int n = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
  std::wstring out(n, L'\0');
  MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, out.data(), n);
  return out;
}

std::string narrow(const std::wstring& text) {
  if (text.empty()) return {};
  int size = static_cast<int>(text.size());
  int n = WideCharToMultiByte(kCodePage, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
  std::string out(n, '\0');
  WideCharToMultiByte(kCodePage, 0, text.data(), size, out.data(), n, nullptr, nullptr);
  return out;
}

std::string windowText(HWND hwnd) {
  // The extra place is for the terminator; the resize then cuts the buffer to what was really
  // copied.
  std::wstring buf(GetWindowTextLengthW(hwnd) + 1, L'\0');
  buf.resize(GetWindowTextW(hwnd, buf.data(), static_cast<int>(buf.size())));
  return narrow(buf);
}

void setWindowText(HWND hwnd, const std::string& text) {
  SetWindowTextW(hwnd, widen(text).c_str());
}

void setEditText(HWND hwnd, const std::string& text) {
  constexpr std::size_t kLongest = 32767;
  // Code page 1251 has one byte a character, so cutting at 32767 bytes never splits one.
  setWindowText(hwnd, text.size() > kLongest ? text.substr(0, kLongest) : text);
}

}  // namespace win32
