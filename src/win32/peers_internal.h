// What the peer files share: the program's window classes, the making of child windows, the
// map from a window to its peer, and one peer maker per control kind.
#pragma once

#include <windows.h>
// The common controls' headers need the base types first.
#include <commctrl.h>
#include <windowsx.h>

#include <memory>
#include <span>
#include <string>
#include <vector>

#include "win32/peers.h"

namespace ui {
class PageControl;
class TabSheet;
class GroupBox;
class RadioGroup;
class Button;
class CheckBox;
class Label;
class Edit;
class ComboBox;
class ListBox;
class CheckListBox;
class StatusBar;
class ListView;
}  // namespace ui

namespace win32 {

inline constexpr wchar_t kFormClass[] = L"ZandrelForm";
inline constexpr wchar_t kPageClass[] = L"ZandrelPage";

WindowPeer* peerOf(HWND hwnd);
void mapToPeer(HWND hwnd, WindowPeer* peer);

// The procedure of every control window that a peer has taken over.
LRESULT CALLBACK controlProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam);

// A child window at a place in the parent's client pixels. A new child goes below its
// siblings, so creation order is the tab order.
HWND createChild(const wchar_t* cls, const std::wstring& text, DWORD style, DWORD exStyle,
                 const RECT& place, HWND parent, int id);
// A control's bounds scaled to the screen.
RECT placeOf(const ui::Control& c, const Look& look);
// A control's child window at its place, with the ID of its name.
HWND createChild(const wchar_t* cls, ui::Control& c, DWORD style, DWORD exStyle, HWND parent,
                 const Look& look, const std::wstring& text = {});
DWORD visibleEnabled(const ui::Control& c);
// Answers a WM_GETDLGCODE query for the Enter key with the class's own code plus
// DLGC_WANTMESSAGE, so that the dialog keys leave Enter to the control; true when it did.
bool wantEnter(WindowPeer& peer, UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result);

// Registers a group of the common controls' classes (ICC_LISTVIEW_CLASSES, …) at the first
// control that needs it, not at start-up, which may have none; once per group.
template <DWORD Classes>
void registerCommonClasses() {
  static bool done = [] {
    INITCOMMONCONTROLSEX icc{sizeof icc, Classes};
    return InitCommonControlsEx(&icc) != FALSE;
  }();
  (void)done;
}

// A tooltip window above the owner's, for tools of one line up to maxWidth pixels wide; and a
// tool of a control's window, by its number, over its whole client area, without a text yet.
inline HWND createTips(HWND owner, int maxWidth) {
  HWND tips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                              WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, CW_USEDEFAULT, CW_USEDEFAULT,
                              CW_USEDEFAULT, CW_USEDEFAULT, owner, nullptr,
                              GetModuleHandleW(nullptr), nullptr);
  SendMessageW(tips, TTM_SETMAXTIPWIDTH, 0, maxWidth);
  return tips;
}
inline TTTOOLINFOW toolOf(HWND hwnd, UINT_PTR id) {
  TTTOOLINFOW tool{};
  tool.cbSize = sizeof tool;
  tool.uFlags = TTF_SUBCLASS;
  tool.hwnd = hwnd;
  tool.uId = id;
  GetClientRect(hwnd, &tool.rect);
  tool.lpszText = const_cast<wchar_t*>(L"");
  return tool;
}

using PeerPtr = std::unique_ptr<WindowPeer>;
// The peers of a control's children, in their tab order, each with its own children's.
void buildChildren(ui::Control& c, HWND container, const Look& look,
                   std::vector<std::unique_ptr<ui::Peer>>& peers);

// Makes a control's peer; parent is the window that holds the control's window (none for a
// form).
using PeerMaker = PeerPtr (*)(ui::Control& c, HWND parent, const Look& look);
// The maker of peer class P for controls of class C.
template <class P, class C>
PeerPtr makePeerAs(ui::Control& c, HWND parent, const Look& look) {
  return std::make_unique<P>(static_cast<C&>(c), parent, look);
}
// A kind of control and the maker of its peers. Each peer file lists the kinds it draws;
// win32/build_windows.cpp looks a control's kind up in these lists.
struct KindPeer {
  ui::Kind kind;
  PeerMaker make;
};
extern const std::span<const KindPeer> kContainerPeers, kButtonPeers, kTextPeers, kListPeers,
    kStatusBarPeers, kListViewPeers, kProgressPeers;

}  // namespace win32
