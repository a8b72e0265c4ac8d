// The window procedures: every message of the program's windows runs under the form's error
// guard, and containers reflect their children's notifications to the child's peer. Also the
// window classes and what all peers share.
#include "win32/control_id.h"
#include "win32/drag_order.h"
#include "win32/peers_internal.h"
#include "win32/popup_menu.h"
#include "win32/text.h"

namespace win32 {

namespace {

// The messages that containers pass on to the control that sent them; true when handled.
bool reflect(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  // The message's number is known only at run time, so it cannot be a case label below and is
  // compared first.
  if (msg == DragOrder::message()) {
    auto* info = reinterpret_cast<const DRAGLISTINFO*>(lparam);
    WindowPeer* p = peerOf(info->hWnd);
    result = p ? p->dragList(*info) : 0;
    return p != nullptr;
  }
  switch (msg) {
    case WM_COMMAND:
      // With lparam 0 the command comes from a menu, an accelerator or a dialog key such as Esc,
      // not from a control; it stays unhandled here and reaches the form's own filter.
      if (WindowPeer* p = lparam ? peerOf(reinterpret_cast<HWND>(lparam)) : nullptr) {
        // A command that arrives while its peer is echoing is dropped, yet still counts as
        // handled.
        if (!p->echoing()) p->command(HIWORD(wparam), reinterpret_cast<HWND>(lparam));
        result = 0;
        return true;
      }
      break;
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(lparam);
      if (WindowPeer* p = peerOf(header->hwndFrom)) {
        result = p->notify(header);
        return true;
      }
      break;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lparam);
      if (WindowPeer* p = peerOf(item->hwndItem)) {
        p->drawItem(*item);
        result = TRUE;
        return true;
      }
      break;
    }
  }
  return false;
}

// Reflects a message, hands it to the peer's filter or opens the control's context menu, under
// the form's error guard.
bool dispatch(WindowPeer& peer, UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  bool handled = false;
  // The order matters: a child's notification goes to the child's peer before this window's filter
  // sees it, and a context menu opens only when the filter left the message alone. The variable is
  // set once the whole expression is done, so an exception leaves it false.
  peer.control().form().guard([&] {
    handled = reflect(msg, wparam, lparam, result) || peer.filter(msg, wparam, lparam, result) ||
              (msg == WM_CONTEXTMENU && showPopupMenu(peer.hwnd(), peer.control(), lparam)) ||
              popupMenuKey(peer.hwnd(), peer.control(), msg, wparam);
  });
  return handled;
}

LRESULT CALLBACK containerProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (WindowPeer* peer = peerOf(hwnd)) {
    // This is the last message a window gets. The mapping goes first, while the local pointer
    // still serves this one dispatch.
    if (msg == WM_NCDESTROY) mapToPeer(hwnd, nullptr);
    LRESULT result = 0;
    if (dispatch(*peer, msg, wparam, lparam, result)) return result;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

}  // namespace

LRESULT CALLBACK controlProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  WindowPeer* peer = peerOf(hwnd);
  if (!peer) return DefWindowProcW(hwnd, msg, wparam, lparam);
  // The filter never sees this message. release() puts the control's own procedure back but keeps
  // original_, which callOriginal still needs for the final clean-up.
  if (msg == WM_NCDESTROY) {
    peer->release();
    return peer->callOriginal(msg, wparam, lparam);
  }
  LRESULT result = 0;
  if (dispatch(*peer, msg, wparam, lparam, result)) return result;
  return peer->callOriginal(msg, wparam, lparam);
}

// Null for a window that was never mapped. Several windows can share one peer: a radio group maps
// each of its items to itself.
WindowPeer* peerOf(HWND hwnd) {
  return reinterpret_cast<WindowPeer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void mapToPeer(HWND hwnd, WindowPeer* peer) {
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(peer));
}

HWND createChild(const wchar_t* cls, const std::wstring& text, DWORD style, DWORD exStyle,
                 const RECT& place, HWND parent, int id) {
  HWND hwnd = CreateWindowExW(exStyle, cls, text.c_str(), WS_CHILD | style, place.left, place.top,
                              place.right - place.left, place.bottom - place.top, parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                              GetModuleHandleW(nullptr), nullptr);
  return hwnd;
}

// Width and height are scaled by themselves, not as the difference of scaled edges, so controls of
// equal design size have equal pixel size wherever they lie.
RECT placeOf(const ui::Control& c, const Look& look) {
  ui::Rect r = c.bounds();
  RECT place{look.scale(r.left), look.scale(r.top), 0, 0};
  place.right = place.left + look.scale(r.width);
  place.bottom = place.top + look.scale(r.height);
  return place;
}

HWND createChild(const wchar_t* cls, ui::Control& c, DWORD style, DWORD exStyle, HWND parent,
                 const Look& look, const std::wstring& text) {
  return createChild(cls, text, style, exStyle, placeOf(c, look), parent, controlId(c.name()));
}

DWORD visibleEnabled(const ui::Control& c) {
  return (c.visible() ? WS_VISIBLE : 0) | (c.enabled() ? 0 : WS_DISABLED);
}

// The dialog manager asks with the pending key message in lparam, or with 0 for a general
// question, which is left alone. Claiming Enter keeps it from becoming IDOK. Both the key and its
// character are claimed, since a button clicks on the character; VK_RETURN and '\r' are the same
// value, 13, so one comparison serves both.
bool wantEnter(WindowPeer& peer, UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  if (msg != WM_GETDLGCODE) return false;
  auto* m = reinterpret_cast<const MSG*>(lparam);
  if (!m || (m->message != WM_KEYDOWN && m->message != WM_CHAR) || m->wParam != VK_RETURN)
    return false;
  result = peer.callOriginal(msg, wparam, lparam) | DLGC_WANTMESSAGE;
  return true;
}

// The height only chooses between two ready fonts: 0 and 11 give the normal one, and any other
// value, larger ones too, gives the small one.
HFONT Look::fontFor(int heightAt96) const {
  if (heightAt96 == 0 || heightAt96 == 11) return font;
  return smallFont;
}

// The new state is read from the control, so a change has to be stored there before it is
// announced. Kinds without a case are ignored; peers that show them override this and pass the
// rest on.
void WindowPeer::changed(ui::Change what, int) {
  switch (what) {
    case ui::Change::Text: quietly([&] { setWindowText(hwnd_, control_.text()); }); break;
    case ui::Change::Enabled: EnableWindow(hwnd_, control_.enabled()); break;
    case ui::Change::Visible: ShowWindow(hwnd_, control_.visible() ? SW_SHOW : SW_HIDE); break;
    default: break;
  }
}

// Enough for windows of the program's own classes, whose procedure already looks up the peer.
// Messages sent during creation come before the mapping and get default handling.
void WindowPeer::own(HWND hwnd) {
  hwnd_ = hwnd;
  mapToPeer(hwnd, this);
  control_.attach(this);
}

void WindowPeer::adopt(HWND hwnd, HFONT font) {
  // Mapped before the procedure is replaced: without a peer, controlProc would give the control's
  // messages to DefWindowProcW instead of its own procedure.
  own(hwnd);
  original_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(controlProc)));
  // This already passes through controlProc, so a peer that adopts in its constructor can have its
  // filter called before that constructor ends.
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
}

void WindowPeer::release() {
  mapToPeer(hwnd_, nullptr);
  SetWindowLongPtrW(hwnd_, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(original_));
}

void registerClasses(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = containerProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system colour given in place of a brush is its index plus one, so that index 0 differs from
  // no brush.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kPageClass;
  RegisterClassExW(&wc);
  // The same structure serves both classes; the icon is set after the page class is registered, so
  // only forms have it.
  wc.lpszClassName = kFormClass;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.hIconSm = wc.hIcon;
  RegisterClassExW(&wc);
}

}  // namespace win32
