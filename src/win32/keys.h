// Key presses as the widget layer names them: the backend reports the keys that handlers tell
// apart, and a key that a handler took goes no further.
#pragma once

#include <windows.h>

#include "ui/control.h"

namespace win32 {

inline ui::Key keyOf(WPARAM vk) {
  switch (vk) {
    case VK_UP: return ui::Key::Up;
    case VK_DOWN: return ui::Key::Down;
    case VK_RETURN: return ui::Key::Enter;
    case VK_DELETE: return ui::Key::Delete;
    default: return ui::Key::Other;
  }
}

// True when the message is a key press that the control's handler took. Alt comes from the
// message itself, so that it holds for a key however it was sent.
inline bool reportKey(ui::Control& control, UINT msg, WPARAM wparam, LPARAM lparam) {
  if ((msg != WM_KEYDOWN && msg != WM_SYSKEYDOWN) || !control.onKeyDown) return false;
  return control.keyDown(keyOf(wparam), (HIWORD(lparam) & KF_ALTDOWN) != 0);
}

}  // namespace win32
