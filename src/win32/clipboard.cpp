#include "win32/clipboard.h"

#include <algorithm>
#include <cstring>

#include "win32/text.h"

namespace win32 {

namespace {

// A movable global block holding the text and its terminating zero, as the clipboard takes it.
HGLOBAL globalCopy(const std::wstring& text) {
  std::size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (!block) return nullptr;
  void* at = GlobalLock(block);
  if (!at) {
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(at, text.c_str(), bytes);
  GlobalUnlock(block);
  return block;
}

// Another program may hold the clipboard for a moment.
bool openClipboard(HWND owner) {
  for (int attempt = 0; attempt < 10; ++attempt) {
    if (OpenClipboard(owner)) return true;
    Sleep(10);
  }
  return false;
}

}  // namespace

bool getClipboardText(HWND owner, std::optional<std::string>& text) {
  text.reset();
  if (!openClipboard(owner)) return false;
  if (HANDLE block = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* at = static_cast<const wchar_t*>(GlobalLock(block))) {
      std::size_t most = std::min<std::size_t>(GlobalSize(block) / sizeof(wchar_t), kMostPasted);
      text = narrow(std::wstring(at, wcsnlen(at, most)));
      GlobalUnlock(block);
    }
  }
  CloseClipboard();
  return true;
}

bool setClipboardText(HWND owner, const std::string& cp1251) {
  HGLOBAL block = globalCopy(widen(cp1251));
  if (!block) return false;
  if (!openClipboard(owner)) {
    GlobalFree(block);
    return false;
  }
  bool placed = EmptyClipboard() && SetClipboardData(CF_UNICODETEXT, block);
  DWORD error = GetLastError();
  CloseClipboard();
  // Once placed, the block belongs to the clipboard.
  if (!placed) GlobalFree(block);
  SetLastError(error);
  return placed;
}

}  // namespace win32
