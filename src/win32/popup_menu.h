// A control's context menu: shown at the pointer, or under the control when asked from the
// keyboard (the context-menu key, Shift+F10); the player's choice goes to the control.
#pragma once

#include <windows.h>

#include "ui/control.h"

namespace win32 {

// Handles WM_CONTEXTMENU for the control's window; false when the control has no menu.
bool showPopupMenu(HWND hwnd, ui::Control& control, LPARAM at);
// The menu's keys (the context-menu key, Shift+F10) for a control with a menu: true when the
// message was one, and then no window's default handling asks for the menu a second time.
bool popupMenuKey(HWND hwnd, ui::Control& control, UINT msg, WPARAM wparam);

}  // namespace win32
