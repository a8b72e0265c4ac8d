#include "win32/message_buttons.h"

#include <algorithm>
#include <cstdlib>

namespace win32 {

namespace {

thread_local MiddleButton* active = nullptr;

// Posted to the box when it first activates: it comes once the box has laid itself out (Wine
// lays it out after the activation, Windows before), and before its buttons' first paint.
const UINT kRename = RegisterWindowMessageW(L"Zandrel.MiddleButton");
constexpr const wchar_t* kOwner = L"Zandrel.MiddleButton";  // the box's property: its MiddleButton

int textWidth(HWND button, HDC dc) {
  wchar_t text[128] = {};
  int n = GetWindowTextW(button, text, 128);
  SIZE size{};
  GetTextExtentPoint32W(dc, text, n, &size);
  return size.cx;
}

// Each button as wide as the widest caption and a margin of half a button's height on each
// side; the row keeps the side the system put it on (Windows: right, Wine: the middle).
void layOut(HWND box, HWND (&buttons)[3]) {
  RECT r[3];
  for (int i = 0; i < 3; ++i) {
    GetWindowRect(buttons[i], &r[i]);
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT*>(&r[i]), 2);
  }
  int width = r[0].right - r[0].left, height = r[0].bottom - r[0].top;
  HDC dc = GetDC(buttons[1]);
  HGDIOBJ old =
      SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(buttons[1], WM_GETFONT, 0, 0)));
  int need = width;
  for (HWND b : buttons) need = std::max(need, textWidth(b, dc) + height);
  SelectObject(dc, old);
  ReleaseDC(buttons[1], dc);
  if (need == width) return;
  RECT client;
  GetClientRect(box, &client);
  int gap = r[1].left - r[0].right;
  int left = r[0].left, right = client.right - r[2].right;
  bool centred = std::abs(left - right) <= 2;
  int row = 3 * need + 2 * gap;
  int wide = std::max<int>(client.right, row + 2 * std::min(left, right));
  if (wide > client.right) {
    RECT frame;
    GetWindowRect(box, &frame);
    int grow = wide - client.right;
    SetWindowPos(box, nullptr, frame.left - grow / 2, frame.top, frame.right - frame.left + grow,
                 frame.bottom - frame.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  int x = centred ? (wide - row) / 2 : wide - right - row;
  for (int i = 0; i < 3; ++i)
    MoveWindow(buttons[i], x + i * (need + gap), r[i].top, need, height, TRUE);
}

}  // namespace

MiddleButton::MiddleButton(std::wstring caption) : caption_(std::move(caption)), outer_(active) {
  active = this;
  hook_ = SetWindowsHookExW(WH_CBT, hook, nullptr, GetCurrentThreadId());
}

MiddleButton::~MiddleButton() {
  if (hook_) UnhookWindowsHookEx(hook_);
  active = outer_;
}

// The first dialog of three buttons that activates is the box: a box that a tick shows on top
// of it comes later, and keeps its own captions.
LRESULT CALLBACK MiddleButton::hook(int code, WPARAM wparam, LPARAM lparam) {
  MiddleButton* self = active;
  if (code == HCBT_ACTIVATE && self && !self->done_) {
    HWND box = reinterpret_cast<HWND>(wparam);
    if (GetDlgItem(box, IDYES) && GetDlgItem(box, IDNO) && GetDlgItem(box, IDCANCEL)) {
      self->done_ = true;
      SetPropW(box, kOwner, self);
      self->boxProc_ = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&MiddleButton::boxProc)));
      PostMessageW(box, kRename, 0, 0);
    }
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

LRESULT CALLBACK MiddleButton::boxProc(HWND box, UINT msg, WPARAM wparam, LPARAM lparam) {
  auto* self = static_cast<MiddleButton*>(GetPropW(box, kOwner));
  WNDPROC own = self->boxProc_;
  if (msg == kRename) {
    SetWindowLongPtrW(box, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(own));
    RemovePropW(box, kOwner);
    self->boxProc_ = nullptr;
    HWND buttons[] = {GetDlgItem(box, IDYES), GetDlgItem(box, IDNO), GetDlgItem(box, IDCANCEL)};
    SetWindowTextW(buttons[1], self->caption_.c_str());
    layOut(box, buttons);
    return 0;
  }
  return CallWindowProcW(own, box, msg, wparam, lparam);
}

}  // namespace win32
