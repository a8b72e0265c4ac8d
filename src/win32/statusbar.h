// The status bar's peer: a standard status bar below the form's other controls, which grows
// the form's client area by its own height, with a tooltip for each section.
#pragma once

#include <memory>

#include "ui/statusbar.h"
#include "win32/peers.h"

namespace win32 {

std::unique_ptr<WindowPeer> makeStatusBarPeer(ui::StatusBar& bar, HWND parent, const Look& look);

}  // namespace win32
