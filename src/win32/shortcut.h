// Shortcuts (.lnk files) through the shell's link object, and the player's desktop folder.
#pragma once

#include <windows.h>

#include <string>

namespace win32 {

// The player's desktop folder; empty when the system names none or it does not exist.
std::wstring desktopFolder();
// The same, with the reason when it cannot be found; folder then holds where the desktop
// should be, or nothing when the system names no place at all.
HRESULT findDesktop(std::wstring& folder);

// Writes the shortcut at path: the target with its arguments, started in folder. An existing
// file there is replaced only once the new shortcut is whole. Returns 0, or the system's error
// code (a Win32 code or an HRESULT); nothing half-made is left either way.
HRESULT saveShortcut(const std::wstring& path, const std::wstring& target,
                     const std::wstring& arguments, const std::wstring& folder);

}  // namespace win32
