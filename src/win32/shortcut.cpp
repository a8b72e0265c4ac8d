#include "win32/shortcut.h"

#include <objbase.h>
#include <objidl.h>
#include <shlobj.h>
#include <shobjidl.h>

#include "win32/system_dll.h"
#include "win32/text.h"

namespace win32 {

namespace {

// What the shortcut needs of COM and the shell, loaded at the first shortcut rather than at
// start.
struct Shell {
  template <class F>
  static F ole(const char* name) {
    return systemFunction<F>(L"ole32.dll", name);
  }
  decltype(&CoInitializeEx) initialize = ole<decltype(&CoInitializeEx)>("CoInitializeEx");
  decltype(&CoUninitialize) uninitialize = ole<decltype(&CoUninitialize)>("CoUninitialize");
  decltype(&CoCreateInstance) create = ole<decltype(&CoCreateInstance)>("CoCreateInstance");
  decltype(&CoTaskMemFree) free = ole<decltype(&CoTaskMemFree)>("CoTaskMemFree");
  decltype(&SHGetKnownFolderPath) knownFolder =
      systemFunction<decltype(&SHGetKnownFolderPath)>(L"shell32.dll", "SHGetKnownFolderPath");
  bool loaded() const { return initialize && uninitialize && create && free && knownFolder; }
};

const Shell& shell() {
  static const Shell loaded;
  return loaded;
}

// COM for the length of one call, on a thread that may not have it yet.
struct ComScope {
  HRESULT hr = shell().loaded() ? shell().initialize(nullptr, COINIT_APARTMENTTHREADED)
                                : HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
  ~ComScope() {
    if (SUCCEEDED(hr)) shell().uninitialize();
  }
};

template <class T>
struct Released {
  T* p = nullptr;
  ~Released() {
    if (p) p->Release();
  }
};

HRESULT lastError() { return HRESULT_FROM_WIN32(GetLastError()); }

// A new, empty file beside path under a name no other process uses: created here, so
// that only this call ever writes or removes it.
std::wstring reserveTemporary(const std::wstring& path) {
  for (unsigned n = 0; n < 100; ++n) {
    // Digits through the narrow form: the wide one would bring the C runtime's wide
    // formatted output into the exe, 27 KB.
    std::wstring temp = path + L"." + widen(std::to_string(GetCurrentProcessId())) + L"-" +
                        widen(std::to_string(GetTickCount() + n)) + L".tmp";
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
      CloseHandle(h);
      return temp;
    }
    if (GetLastError() != ERROR_FILE_EXISTS) return {};
  }
  return {};
}

HRESULT writeLink(const std::wstring& file, const std::wstring& target,
                  const std::wstring& arguments, const std::wstring& folder) {
  Released<IShellLinkW> link;
  HRESULT hr = shell().create(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                              reinterpret_cast<void**>(&link.p));
  if (FAILED(hr)) return hr;
  if (FAILED(hr = link.p->SetPath(target.c_str()))) return hr;
  if (FAILED(hr = link.p->SetArguments(arguments.c_str()))) return hr;
  if (FAILED(hr = link.p->SetWorkingDirectory(folder.c_str()))) return hr;
  Released<IPersistFile> persist;
  hr = link.p->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&persist.p));
  if (FAILED(hr)) return hr;
  return persist.p->Save(file.c_str(), FALSE);
}

}  // namespace

HRESULT findDesktop(std::wstring& folder) {
  folder.clear();
  if (!shell().loaded()) return HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND);
  auto known = [&](DWORD flags) {
    PWSTR path = nullptr;
    HRESULT hr = shell().knownFolder(FOLDERID_Desktop, flags, nullptr, &path);
    if (SUCCEEDED(hr)) folder = path;
    shell().free(path);
    return hr;
  };
  HRESULT hr = known(0);
  // Where it should be, for the report: the system names it without looking.
  if (FAILED(hr)) known(KF_FLAG_DONT_VERIFY);
  return hr;
}

std::wstring desktopFolder() {
  std::wstring folder;
  return SUCCEEDED(findDesktop(folder)) ? folder : std::wstring();
}

HRESULT saveShortcut(const std::wstring& path, const std::wstring& target,
                     const std::wstring& arguments, const std::wstring& folder) {
  // A read-only shortcut stays, as Windows would keep it; under Wine the move alone would not.
  DWORD attr = GetFileAttributesW(path.c_str());
  if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY))
    return HRESULT_FROM_WIN32(ERROR_ACCESS_DENIED);
  ComScope com;
  if (FAILED(com.hr)) return com.hr;
  std::wstring temp = reserveTemporary(path);
  if (temp.empty()) return lastError();
  HRESULT hr = writeLink(temp, target, arguments, folder);
  if (SUCCEEDED(hr) &&
      !MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
    hr = lastError();
  if (FAILED(hr)) DeleteFileW(temp.c_str());
  return SUCCEEDED(hr) ? S_OK : hr;
}

}  // namespace win32
