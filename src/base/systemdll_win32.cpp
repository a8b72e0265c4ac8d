/*
 * Joins the system folder's path and a DLL's name, so that no search order decides what loads.
 */
#ifdef _WIN32

#include <string>

#include "base/systemdll.h"

namespace base {

HMODULE systemDll(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  // A result of MAX_PATH or more is the size needed, and folder then holds no path.
  if (n == 0 || n >= MAX_PATH) return nullptr;
  return LoadLibraryW((std::wstring(folder, n) + L"\\" + name).c_str());
}

}  // namespace base

#endif
