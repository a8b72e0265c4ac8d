// Functions of the system's own DLLs, loaded at their first use instead of with the exe: each
// DLL that loads at start costs Wine dozens of server requests before the first window.
#pragma once

#include <windows.h>

#include "base/systemdll.h"

namespace win32 {

// From now on every DLL that the process or a DLL of it loads by name comes from the system
// folder, never from the game folder, where anyone may put a file. Windows 7 without its 2011
// update lacks the call; there nothing changes.
void loadDllsFromSystemOnly();

// A DLL of the system folder, loaded by its full path, never from the game folder; null when
// it cannot be loaded.
using base::systemDll;

// A function of such a DLL by its name and type; null when the DLL or the function is missing.
template <class F>
F systemFunction(const wchar_t* dll, const char* name) {
  return base::dllFunction<F>(systemDll(dll), name);
}

}  // namespace win32
