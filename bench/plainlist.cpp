// The refresh's baseline: a plain list box, the size of the mods tab's list, and a button with
// the ID of the tab's "Обновить" that refills it the plain way: the folder's "*.bfs" listed,
// then each name without its extension added with LB_ADDSTRING while redraw is off.
#include <windows.h>

#include <string>

#include "win32/control_id.h"

namespace {

HWND list = nullptr;

void refill() {
  SendMessageW(list, WM_SETREDRAW, FALSE, 0);
  SendMessageW(list, LB_RESETCONTENT, 0, 0);
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(L"*.bfs", &data);
  if (find != INVALID_HANDLE_VALUE) {
    do {
      std::wstring name = data.cFileName;
      name.resize(name.size() - 4);
      SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
    } while (FindNextFileW(find, &data));
    FindClose(find);
  }
  SendMessageW(list, WM_SETREDRAW, TRUE, 0);
  InvalidateRect(list, nullptr, TRUE);
}

LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_COMMAND:
      if (LOWORD(wparam) == win32::controlId("Button5") && HIWORD(wparam) == BN_CLICKED) refill();
      return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = L"PlainList";
  RegisterClassW(&wc);
  HWND hwnd =
      CreateWindowW(L"PlainList", L"PlainList", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                    CW_USEDEFAULT, CW_USEDEFAULT, 500, 320, nullptr, nullptr, instance, nullptr);
  list = CreateWindowExW(WS_EX_CLIENTEDGE, L"LISTBOX", L"",
                         WS_CHILD | WS_VISIBLE | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT, 14,
                         32, 348, 247, hwnd, nullptr, instance, nullptr);
  CreateWindowW(L"BUTTON", L"Обновить", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 374, 224, 111, 25,
                hwnd, reinterpret_cast<HMENU>(static_cast<INT_PTR>(win32::controlId("Button5"))),
                instance, nullptr);
  refill();
  ShowWindow(hwnd, SW_SHOW);
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  return 0;
}
