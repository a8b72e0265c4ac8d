// The peers of the list box and the check list box.
#include <algorithm>

#include "ui/lists.h"
#include "win32/drag_order.h"
#include "win32/keys.h"
#include "win32/peers_internal.h"
#include "win32/text.h"

namespace win32 {

namespace {

// What both lists share: the list box styles, the player's selection and showing the one
// selected entry.
template <class List>
class ListPeer : public WindowPeer {
 public:
  void command(WORD code, HWND) override {
    if (code == LBN_SELCHANGE)
      list_.select(static_cast<int>(SendMessageW(hwnd_, LB_GETCURSEL, 0, 0)));
  }

  void changed(ui::Change what, int index) override {
    if (what == ui::Change::ItemIndex)
      SendMessageW(hwnd_, LB_SETCURSEL, list_.itemIndex(), 0);
    else
      WindowPeer::changed(what, index);
  }

 protected:
  // A list made at its page's first showing takes the selection that code set before.
  void showSelection() {
    if (list_.itemIndex() >= 0) changed(ui::Change::ItemIndex, -1);
  }

  ListPeer(List& list, DWORD style, HWND parent, const Look& look) : WindowPeer(list), list_(list) {
    adopt(createChild(L"LISTBOX", list,
                      style | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP |
                          visibleEnabled(list),
                      WS_EX_CLIENTEDGE, parent, look),
          look.font);
  }

  // A message about the entries straight to the list box's own procedure. The drag list's
  // subclass looks up a window property on every message, which under Wine is a server call:
  // 10,000 entries then took seconds. Neither it nor the filter has a say in these messages.
  LRESULT toList(UINT msg, WPARAM wparam, LPARAM lparam) {
    return callOriginal(msg, wparam, lparam);
  }

  // Refills the list with redraw off, so that long lists neither flicker nor crawl.
  template <class Range, class Text>
  void fill(const Range& entries, Text textOf) {
    SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
    toList(LB_RESETCONTENT, 0, 0);
    std::size_t bytes = 0;
    for (const auto& e : entries) bytes += (textOf(e).size() + 1) * sizeof(wchar_t);
    toList(LB_INITSTORAGE, entries.size(), bytes);
    for (const auto& e : entries)
      toList(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(textOf(e)).c_str()));
    SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
    InvalidateRect(hwnd_, nullptr, TRUE);
  }

  List& list_;
};

class ListBoxPeer : public ListPeer<ui::ListBox> {
 public:
  ListBoxPeer(ui::ListBox& list, HWND parent, const Look& look) : ListPeer(list, 0, parent, look) {
    changed(ui::Change::Items, -1);
    showSelection();
  }

  void command(WORD code, HWND from) override {
    ListPeer::command(code, from);
    if (code == LBN_DBLCLK) list_.dblClick();
  }

  bool filter(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
    // The list wants Enter for itself, so that the dialog keys do not take it.
    if (wantEnter(*this, msg, wparam, lparam, result)) return true;
    if (reportKey(list_, msg, wparam, lparam)) {
      result = 0;
      return true;
    }
    if (msg == WM_CHAR) {
      std::string typed = narrow(std::wstring(1, static_cast<wchar_t>(wparam)));
      char key = typed.empty() ? '?' : typed[0];
      list_.keyPress(key);
    }
    return false;  // the list's own key handling still gets the character
  }

  void changed(ui::Change what, int index) override {
    switch (what) {
      case ui::Change::Items:
        fill(list_.items(), [](const std::string& s) -> const std::string& { return s; });
        break;
      case ui::Change::Item:
        if (index >= static_cast<int>(SendMessageW(hwnd_, LB_GETCOUNT, 0, 0)))
          SendMessageW(hwnd_, LB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(widen(list_.item(index)).c_str()));
        break;
      default: ListPeer::changed(what, index);
    }
  }
};

// An owner-drawn list box with a check mark before each entry. The mark is also kept as the
// entry's item data, and a note as the end of its string after a tab, where tools and screen
// readers can read them.
class CheckListBoxPeer : public ListPeer<ui::CheckListBox> {
  static std::string shownText(const ui::CheckEntry& e) {
    return e.note.empty() ? e.text : e.text + "\t" + e.note;
  }

 public:
  CheckListBoxPeer(ui::CheckListBox& list, HWND parent, const Look& look)
      : ListPeer(list, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, parent, look) {
    itemHeight_ = look.textHeight + 2;
    SendMessageW(hwnd_, LB_SETITEMHEIGHT, 0, itemHeight_);
    changed(ui::Change::Items, -1);
    showSelection();
    drag_ = std::make_unique<DragOrder>(hwnd_, itemHeight_,
                                        [this](int from, int to) { list_.dragDrop(from, to); });
  }

  LRESULT dragList(const DRAGLISTINFO& info) override { return drag_->handle(info); }

  bool filter(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
    // A right click selects the entry under the pointer first, so that its menu is about it.
    if (msg == WM_RBUTTONDOWN) {
      int hit = entryUnderPoint(hwnd_, {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      if (hit >= 0 && hit < list_.count()) list_.select(hit);
      SetFocus(hwnd_);
      return false;
    }
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
      if (msg == WM_LBUTTONDOWN) drag_->pressed(lparam);
      result = callOriginal(msg, wparam, lparam);
      if (GET_X_LPARAM(lparam) < itemHeight_) {
        int hit = entryUnderPoint(hwnd_, {GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
        if (hit >= 0 && hit < list_.count()) list_.toggle(hit);
      }
      return true;
    }
    if (reportKey(list_, msg, wparam, lparam)) {
      result = 0;
      return true;
    }
    if (msg == WM_CHAR && wparam == ' ') {
      if (list_.itemIndex() >= 0) list_.toggle(list_.itemIndex());
      return true;
    }
    return false;
  }

  void drawItem(const DRAWITEMSTRUCT& d) override {
    if (d.itemID == static_cast<UINT>(-1) || static_cast<int>(d.itemID) >= list_.count()) return;
    const ui::CheckEntry& e = list_.entries()[d.itemID];
    bool selected = d.itemState & ODS_SELECTED;
    RECT mark{d.rcItem.left + 1, d.rcItem.top + 1, d.rcItem.left + itemHeight_ - 1,
              d.rcItem.bottom - 1};
    FillRect(d.hDC, &d.rcItem, GetSysColorBrush(COLOR_WINDOW));
    DrawFrameControl(d.hDC, &mark, DFC_BUTTON,
                     DFCS_BUTTONCHECK | DFCS_FLAT | (e.checked ? DFCS_CHECKED : 0) |
                         (list_.enabled() ? 0 : DFCS_INACTIVE));
    RECT text = d.rcItem;
    text.left += itemHeight_ + 1;
    FillRect(d.hDC, &text, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetBkMode(d.hDC, TRANSPARENT);
    SetTextColor(d.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    std::wstring s = widen(e.text);
    text.left += 2;
    constexpr UINT kLine = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX;
    DrawTextW(d.hDC, s.c_str(), static_cast<int>(s.size()), &text, kLine);
    if (!e.note.empty()) {
      // The note in grey after the name, a space's width apart.
      RECT measured = text;
      DrawTextW(d.hDC, s.c_str(), static_cast<int>(s.size()), &measured, kLine | DT_CALCRECT);
      RECT note = text;
      note.left = measured.right + itemHeight_ / 2;
      std::wstring n = widen(e.note);
      SetTextColor(d.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_GRAYTEXT));
      DrawTextW(d.hDC, n.c_str(), static_cast<int>(n.size()), &note, kLine | DT_END_ELLIPSIS);
    }
    if (d.itemState & ODS_FOCUS) DrawFocusRect(d.hDC, &d.rcItem);
    if (static_cast<int>(d.itemID) == drag_->markAt()) drawMark(d);
  }

  void changed(ui::Change what, int index) override {
    switch (what) {
      case ui::Change::Items:
        fill(list_.entries(), shownText);
        for (int i = 0; i < list_.count(); ++i) toList(LB_SETITEMDATA, i, list_.checked(i));
        break;
      case ui::Change::Item: showEntry(index); break;
      case ui::Change::Notes: showNotes(); break;
      default: ListPeer::changed(what, index);
    }
  }

 private:
  void showEntry(int index) {
    if (!shows(index)) {
      redraw(false);
      showString(index);
      toList(LB_SETCURSEL, list_.itemIndex(), 0);
      redraw(true);
    }
    toList(LB_SETITEMDATA, index, list_.checked(index));
    RECT rc;
    if (toList(LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rc)) != LB_ERR)
      InvalidateRect(hwnd_, &rc, TRUE);
  }

  // The notes that changed, with one redraw of the list for all of them.
  void showNotes() {
    redraw(false);
    for (int index : list_.changedNotes())
      if (!shows(index)) showString(index);
    toList(LB_SETCURSEL, list_.itemIndex(), 0);
    redraw(true);
  }

  // Whether the list box's string of the entry is the one it should have.
  bool shows(int index) {
    std::wstring shown(toList(LB_GETTEXTLEN, index, 0) + 1, L'\0');
    shown.resize(toList(LB_GETTEXT, index, reinterpret_cast<LPARAM>(shown.data())));
    return shown == widen(shownText(list_.entries()[index]));
  }

  // Replaces the entry's string; the caller turns redraw off around it. The list box otherwise
  // updates its scroll bar on every change, which under Wine takes 7 ms each time.
  void showString(int index) {
    toList(LB_DELETESTRING, index, 0);
    toList(LB_INSERTSTRING, index,
           reinterpret_cast<LPARAM>(widen(shownText(list_.entries()[index])).c_str()));
    toList(LB_SETITEMDATA, index, list_.checked(index));
  }

  void redraw(bool on) { toList(WM_SETREDRAW, on, 0); }

  // The drop's insertion mark: a line on the edge where the dragged entry will be.
  void drawMark(const DRAWITEMSTRUCT& d) {
    RECT line = d.rcItem;
    line.left += itemHeight_;
    int thick = std::max(2, itemHeight_ / 8);
    if (drag_->markBelow())
      line.top = line.bottom - thick;
    else
      line.bottom = line.top + thick;
    FillRect(d.hDC, &line, GetSysColorBrush(COLOR_WINDOWTEXT));
  }

  int itemHeight_ = 13;
  std::unique_ptr<DragOrder> drag_;
};

}  // namespace

constexpr KindPeer kListPeersList[] = {
    {ui::Kind::ListBox, makePeerAs<ListBoxPeer, ui::ListBox>},
    {ui::Kind::CheckListBox, makePeerAs<CheckListBoxPeer, ui::CheckListBox>},
};
const std::span<const KindPeer> kListPeers = kListPeersList;

}  // namespace win32
