// A message box of three buttons whose middle one (IDNO) shows a caption of the caller's:
// renamed once the box has laid itself out, before its first paint, and the buttons' row laid
// out again so that each is as wide as the widest caption needs, the box widened when the row
// needs it. A box stays the system's own, with its keys, sound and task-modal loop; no task
// dialog, which Windows 7's classic theme and Wine lack in parts.
#pragma once

#include <windows.h>

#include <string>

namespace win32 {

// While it lives, the next message box of the calling thread gets the middle caption.
class MiddleButton {
 public:
  explicit MiddleButton(std::wstring caption);
  ~MiddleButton();
  MiddleButton(const MiddleButton&) = delete;
  MiddleButton& operator=(const MiddleButton&) = delete;

 private:
  static LRESULT CALLBACK hook(int code, WPARAM wparam, LPARAM lparam);
  static LRESULT CALLBACK boxProc(HWND box, UINT msg, WPARAM wparam, LPARAM lparam);
  std::wstring caption_;
  HHOOK hook_ = nullptr;
  bool done_ = false;
  WNDPROC boxProc_ = nullptr;  // the box's own, while it is subclassed
  MiddleButton* outer_ = nullptr;
};

}  // namespace win32
