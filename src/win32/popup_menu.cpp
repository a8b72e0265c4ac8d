/*
 * Builds a menu from the control's captions for one showing, waits for the choice and hands its
 * index to the control. The key handler joins the same path, passing -1 as the position.
 */
#include "win32/popup_menu.h"

#include <windowsx.h>

#include "win32/text.h"

namespace win32 {

bool showPopupMenu(HWND hwnd, ui::Control& control, LPARAM at) {
  if (control.popupMenu.empty()) return false;
  HMENU menu = CreatePopupMenu();
  // IDs start at 1 because TrackPopupMenu returns 0 for no choice: the third caption gets ID 3 and
  // reaches choosePopup as 2.
  for (std::size_t i = 0; i < control.popupMenu.size(); ++i)
    AppendMenuW(menu, MF_STRING, i + 1, widen(control.popupMenu[i].caption).c_str());
  POINT p{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  if (at == -1) {  // from the keyboard: under the control's left edge
    RECT rc;
    GetWindowRect(hwnd, &rc);
    p = {rc.left, rc.bottom};
  }
  int chosen = static_cast<int>(TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON,
                                               p.x, p.y, 0, hwnd, nullptr));
  DestroyMenu(menu);
  if (chosen > 0) control.choosePopup(chosen - 1);
  return true;
}

bool popupMenuKey(HWND hwnd, ui::Control& control, UINT msg, WPARAM wparam) {
  if (control.popupMenu.empty()) return false;
  bool apps = wparam == VK_APPS && (msg == WM_KEYDOWN || msg == WM_KEYUP);
  bool shiftF10 = wparam == VK_F10 && msg == WM_SYSKEYDOWN && GetKeyState(VK_SHIFT) < 0;
  if (!apps && !shiftF10) return false;
  // The context-menu key opens the menu on its release, Shift+F10 on its press.
  if (msg != WM_KEYDOWN) showPopupMenu(hwnd, control, -1);
  return true;
}

}  // namespace win32
