// The system's own DLLs for the Windows twins of the primitives here, loaded at their first use
// by full path from the system folder: a DLL loaded with the exe costs Wine time before the
// first window, and one found by name might come from the game folder.
#pragma once

#ifdef _WIN32

#include <windows.h>

namespace base {

// The DLL of that name in the system folder; null when it cannot be loaded.
HMODULE systemDll(const wchar_t* name);

// A function of a DLL by its name and type; null when the DLL or the function is missing.
template <class F>
F dllFunction(HMODULE dll, const char* name) {
  FARPROC found = dll ? GetProcAddress(dll, name) : nullptr;
  return reinterpret_cast<F>(reinterpret_cast<void*>(found));
}

}  // namespace base

#endif
