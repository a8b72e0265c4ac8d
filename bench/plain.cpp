// The second start-up baseline: the launcher's launch tab built the plainest way. The same
// visible controls with the texts of the demo folder, each made once with CreateWindowExW as a
// child of the top-level window at the place the launcher gives it, with the same font, icon and
// manifest; no framework, no subclassing, nothing drawn by the program. It is the floor for a
// window with these controls. Its marks build notes the same phases as the launcher's.
#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include <iterator>

#include "win32/marks.h"

namespace {

struct Place {
  int left, top, width, height;
};

// Every control of the launch tab, in the top-level window's client pixels at 96 dpi: the page
// lies at (4, 22) in the tab control, a group's items at their place in the group.
struct Child {
  const wchar_t* cls;
  const wchar_t* text;
  DWORD style;
  DWORD exStyle;
  Place place;
};

constexpr DWORD kRadio = BS_AUTORADIOBUTTON | WS_VISIBLE;
constexpr DWORD kGroup = BS_GROUPBOX | WS_VISIBLE | WS_CLIPSIBLINGS;

// Children above their groups, groups above the tabs: a new child goes below its siblings.
const Child kChildren[] = {
    {L"BUTTON",
     L"Запуск\r\n(-host -profilenr=1 (Вася) -join_timeout=30 )",
     BS_PUSHBUTTON | BS_MULTILINE | WS_TABSTOP | WS_VISIBLE,
     0,
     {9, 237, 476, 45}},
    {L"BUTTON",
     L"Добавить/Удалить",
     BS_PUSHBUTTON | WS_TABSTOP | WS_VISIBLE,
     0,
     {239, 192, 233, 25}},
    {L"LISTBOX",
     L"",
     LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE,
     WS_EX_CLIENTEDGE,
     {239, 43, 233, 143}},
    {L"COMBOBOX",
     L"",
     CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_NOINTEGRALHEIGHT | WS_TABSTOP | WS_VISIBLE,
     0,
     {20, 192, 189, 200}},
    {L"BUTTON", L"Сервер", kRadio | WS_GROUP, 0, {17, 41, 96, 16}},
    {L"BUTTON", L"Подключение", kRadio | WS_TABSTOP, 0, {17, 57, 96, 16}},
    {L"BUTTON", L"Одиночная", kRadio, 0, {17, 73, 96, 16}},
    {L"BUTTON", L"Lan", kRadio | WS_GROUP, 0, {134, 41, 82, 24}},
    {L"BUTTON", L"Internet", kRadio | WS_TABSTOP, 0, {134, 65, 82, 24}},
    {L"BUTTON", L"Да", kRadio | WS_GROUP | WS_DISABLED, 0, {17, 115, 199, 21}},
    {L"BUTTON", L"Нет", kRadio | WS_DISABLED, 0, {17, 136, 199, 21}},
    {L"BUTTON", L"Сервер [CN]", kGroup, 0, {226, 27, 259, 204}},
    {L"BUTTON", L"Профиль", kGroup, 0, {9, 164, 209, 67}},
    {L"BUTTON", L"Режим", kGroup, 0, {9, 27, 106, 67}},
    {L"BUTTON", L"Сеть", kGroup, 0, {126, 27, 92, 67}},
    {L"BUTTON", L"Экспорт результатов заездов в XML", kGroup | WS_DISABLED, 0, {9, 101, 209, 61}},
};

const wchar_t* const kServers[] = {L"10.0.0.5:23756", L"10.0.0.7", L"fast.example:23756"};
const wchar_t* const kProfiles[] = {L"(нет)", L"1 (Вася)", L"2 (Ёжик)"};
const wchar_t* const kTabs[] = {L"Запуск", L"Моды", L"Настройки"};

LRESULT CALLBACK proc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  switch (msg) {
    case WM_TIMER: return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

int dpi() {
  HDC dc = GetDC(nullptr);
  int n = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  return n > 0 ? n : 96;
}

HWND child(HWND parent, const wchar_t* cls, const wchar_t* text, DWORD style, DWORD exStyle,
           Place p, int scale, HFONT font) {
  HWND hwnd = CreateWindowExW(exStyle, cls, text, WS_CHILD | style, MulDiv(p.left, scale, 96),
                              MulDiv(p.top, scale, 96), MulDiv(p.width, scale, 96),
                              MulDiv(p.height, scale, 96), parent, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  return hwnd;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int) {
  win32::mark("entry");
  INITCOMMONCONTROLSEX icc{sizeof icc, ICC_STANDARD_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&icc);
  int scale = dpi();
  HFONT font = CreateFontW(-MulDiv(11, scale, 96), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.hIconSm = wc.hIcon;
  wc.lpszClassName = L"Plain";
  RegisterClassExW(&wc);

  // No WS_CLIPCHILDREN: the window's own background shows through the group boxes.
  DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
  RECT rc{0, 0, MulDiv(494, scale, 96), MulDiv(292, scale, 96)};
  AdjustWindowRectEx(&rc, style, FALSE, WS_EX_CONTROLPARENT);
  HWND hwnd =
      CreateWindowExW(WS_EX_CONTROLPARENT, L"Plain", L"Plain", style, CW_USEDEFAULT, CW_USEDEFAULT,
                      rc.right - rc.left, rc.bottom - rc.top, nullptr, nullptr, instance, nullptr);

  HWND controls[std::size(kChildren)];
  for (std::size_t i = 0; i < std::size(kChildren); ++i) {
    const Child& c = kChildren[i];
    controls[i] = child(hwnd, c.cls, c.text, c.style, c.exStyle, c.place, scale, font);
  }
  for (const wchar_t* server : kServers)
    SendMessageW(controls[2], LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(server));
  for (const wchar_t* profile : kProfiles)
    SendMessageW(controls[3], CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(profile));
  SendMessageW(controls[3], CB_SETCURSEL, 1, 0);
  SendMessageW(controls[5], BM_SETCHECK, BST_CHECKED, 0);
  SendMessageW(controls[8], BM_SETCHECK, BST_CHECKED, 0);

  HWND tabs = child(hwnd, WC_TABCONTROLW, L"", WS_TABSTOP | WS_CLIPSIBLINGS | WS_VISIBLE, 0,
                    {0, 0, 566, 322}, scale, font);
  for (int i = 0; i < 3; ++i) {
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = const_cast<wchar_t*>(kTabs[i]);
    TabCtrl_InsertItem(tabs, i, &item);
  }

  // The status bar, with the launcher's sections, below the design's client area.
  HWND bar = CreateWindowExW(0, STATUSCLASSNAMEW, L"", WS_CHILD | WS_VISIBLE, 0, 0, 0, 0, hwnd,
                             nullptr, instance, nullptr);
  SendMessageW(bar, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  SendMessageW(bar, WM_SIZE, 0, 0);
  RECT barRect;
  GetWindowRect(bar, &barRect);
  SetWindowPos(hwnd, nullptr, 0, 0, rc.right - rc.left,
               rc.bottom - rc.top + barRect.bottom - barRect.top,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  SendMessageW(bar, WM_SIZE, 0, 0);
  int edges[] = {MulDiv(250, scale, 96), -1};
  SendMessageW(bar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(edges));
  SendMessageW(bar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(L"Моды: 973A-ZTES"));
  SetWindowPos(bar, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  SetTimer(hwnd, 1, 100, nullptr);
  win32::mark("windows");

  ShowWindow(hwnd, SW_SHOWDEFAULT);
  SetFocus(tabs);  // as the launcher, whose first control in tab order is the tabs
  win32::mark("show");
  MSG msg;
  if constexpr (win32::kMarks) {
    while (PeekMessageW(&msg, nullptr, WM_PAINT, WM_PAINT, PM_REMOVE)) DispatchMessageW(&msg);
    win32::mark("paint");
  }
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    if (IsDialogMessageW(hwnd, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
  win32::writeMarks();
  DeleteObject(font);
  return 0;
}
