/*
 * Finds system functions and DLLs at run time, building full paths to the system folder.
 */
#include "win32/system_dll.h"

#include <string>

namespace win32 {

void loadDllsFromSystemOnly() {
  using SetDirectories = BOOL(WINAPI*)(DWORD);
  FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
  if (auto set = reinterpret_cast<SetDirectories>(reinterpret_cast<void*>(found)))
    set(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

HMODULE systemDll(const wchar_t* name) {
  wchar_t folder[MAX_PATH];
  UINT n = GetSystemDirectoryW(folder, MAX_PATH);
  // Zero means failure; MAX_PATH or more means the buffer was too small and holds no usable path.
  if (n == 0 || n >= MAX_PATH) return nullptr;
  return LoadLibraryW((std::wstring(folder, n) + L"\\" + name).c_str());
}

}  // namespace win32
