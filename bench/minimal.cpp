// The baseline of the benchmarks: a bare Win32 window with one button and a 100 ms timer that
// does nothing, built with the launcher's flags and manifest. Its marks build notes the same
// start-up phases as the launcher's.
#include <windows.h>

#include "win32/marks.h"

namespace {

LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_TIMER: return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  win32::mark("entry");
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"Minimal";
  RegisterClassW(&wc);
  HWND hwnd =
      CreateWindowW(L"Minimal", L"Minimal", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, CW_USEDEFAULT,
                    CW_USEDEFAULT, 500, 320, nullptr, nullptr, instance, nullptr);
  CreateWindowW(L"BUTTON", L"OK", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 100, 25, hwnd,
                nullptr, instance, nullptr);
  SetTimer(hwnd, 1, 100, nullptr);
  win32::mark("windows");
  ShowWindow(hwnd, SW_SHOW);
  win32::mark("show");
  MSG msg;
  if constexpr (win32::kMarks) {
    while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&msg);
    win32::mark("paint");
  }
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  win32::writeMarks();
  return 0;
}
