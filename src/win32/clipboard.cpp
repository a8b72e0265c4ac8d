#include "win32/clipboard.h"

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

}  // namespace

bool setClipboardText(HWND owner, const std::string& cp1251) {
  HGLOBAL block = globalCopy(widen(cp1251));
  if (!block) return false;
  // Another program may hold the clipboard for a moment.
  bool open = false;
  for (int attempt = 0; attempt < 10 && !(open = OpenClipboard(owner)); ++attempt) Sleep(10);
  if (!open) {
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
