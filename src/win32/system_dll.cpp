/*
 * Limits the process's default DLL search to the system folder.
 */
#include "win32/system_dll.h"

namespace win32 {

void loadDllsFromSystemOnly() {
  using SetDirectories = BOOL(WINAPI*)(DWORD);
  // Looked up at run time, because a missing static import would stop the exe from starting.
  FARPROC found = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
  if (auto set = reinterpret_cast<SetDirectories>(reinterpret_cast<void*>(found)))
    set(LOAD_LIBRARY_SEARCH_SYSTEM32);
}

}  // namespace win32
