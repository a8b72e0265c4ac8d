// The system's own DLLs for the Windows twins of the primitives here, loaded at their first use
// by full path from the system folder: a DLL loaded with the exe costs Wine time before the
// first window, and one found by name might come from the game folder.
#pragma once

#ifdef _WIN32

#include <windows.h>

#include <string>

#include "base/error.h"

namespace base {

// The DLL of that name in the system folder; null when it cannot be loaded.
HMODULE systemDll(const wchar_t* name);

// A function of a DLL by its name and type; null when the DLL or the function is missing.
template <class F>
F dllFunction(HMODULE dll, const char* name) {
  FARPROC found = dll ? GetProcAddress(dll, name) : nullptr;
  return reinterpret_cast<F>(reinterpret_cast<void*>(found));
}

// The error of a function missing from a DLL, with the system's reason.
[[noreturn]] inline void missingFunction(const char* dllName) {
  throw Error(std::string(dllName) + ": " + systemReason(GetLastError()));
}

// A function of a DLL by its name and type into f, or that error.
template <class F>
void requireFunction(HMODULE dll, const char* dllName, F& f, const char* name) {
  f = dllFunction<F>(dll, name);
  if (!f) missingFunction(dllName);
}

}  // namespace base

#endif
