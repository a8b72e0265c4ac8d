// A control's context menu: shown at the pointer, or under the control when asked from the
// keyboard (the context-menu key, Shift+F10); the player's choice goes to the control.
#pragma once

#include <windows.h>

#include "ui/control.h"

namespace win32 {

// Handles WM_CONTEXTMENU for the control's window; false when the control has no menu.
bool showPopupMenu(HWND hwnd, ui::Control& control, LPARAM at);

}  // namespace win32
