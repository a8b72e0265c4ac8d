/*
 * Builds the native windows for a tree of ui controls and keeps window and control in step.
 * buildWindows makes one peer per control, parents before children, and stores each peer's address
 * in its window's user data. Messages come in through containerProc or controlProc, which find the
 * peer there, let reflect pass a child's notification to that child's peer, then offer the message
 * to filter, and fall back on default handling. In the other direction, controls report state
 * changes through changed, which updates the window. registerClasses has to run first, since forms
 * and tab pages use its classes.
 */
#include "win32/peers.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "ui/button.h"
#include "ui/edit.h"
#include "ui/lists.h"
#include "ui/radiogroup.h"
#include "ui/timer.h"
#include "win32/control_id.h"
#include "win32/text.h"

namespace win32 {

namespace {

constexpr wchar_t kFormClass[] = L"ZandrelForm";
constexpr wchar_t kPageClass[] = L"ZandrelPage";

// Window procedure of the form and page classes. Messages sent while CreateWindowExW is still
// running arrive before mapToPeer has stored a peer, so they find none and go straight to
// DefWindowProcW.
LRESULT CALLBACK containerProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  if (WindowPeer* peer = peerOf(hwnd)) {
    LRESULT result = 0;
    bool handled = false;
    // Handlers run inside the form's guarded(). Because handled starts false, a message whose
    // lambda did not finish still gets the default handling if guarded() returns.
    peer->control().form().guarded([&] {
      handled = reflect(msg, wparam, lparam, result) || peer->filter(msg, wparam, lparam, result);
    });
    if (handled) return result;
  }
  return DefWindowProcW(hwnd, msg, wparam, lparam);
}

// Procedure that adopt puts in front of a standard class. It uses the peer without a null check,
// which holds because adopt maps the window before installing this procedure. It calls reflect as
// well, since a group box is itself the parent of other controls and receives their notifications.
LRESULT CALLBACK controlProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam) {
  WindowPeer* peer = peerOf(hwnd);
  LRESULT result = 0;
  bool handled = false;
  peer->control().form().guarded([&] {
    handled = reflect(msg, wparam, lparam, result) || peer->filter(msg, wparam, lparam, result);
  });
  return handled ? result : peer->callOriginal(msg, wparam, lparam);
}

// Makes a standard child window from the control's bounds, which are in 96 dpi units relative to
// the parent. At 120 dpi a left of 8 and a width of 100 become 10 and 125. For a child window the
// menu argument carries the control id, hence the cast. The caller still has to adopt the window
// before its messages reach a peer.
HWND createChild(const wchar_t* cls, ui::Control& c, DWORD style, DWORD exStyle, HWND parent,
                 const Look& look, const std::wstring& text = {}) {
  ui::Rect r = c.bounds();
  HWND hwnd = CreateWindowExW(exStyle, cls, text.c_str(), WS_CHILD | style, look.scale(r.left),
                              look.scale(r.top), look.scale(r.width), look.scale(r.height), parent,
                              reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId(c.name()))),
                              GetModuleHandleW(nullptr), nullptr);
  // Creation order is the tab order.
  SetWindowPos(hwnd, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  return hwnd;
}

// Creation styles that match the control's present state, so a hidden or disabled control needs no
// further call after its window is made.
DWORD visibleEnabled(const ui::Control& c) {
  return (c.visible() ? WS_VISIBLE : 0) | (c.enabled() ? 0 : WS_DISABLED);
}

// --- forms and containers ---------------------------------------------------------------

class TimerLink : public ui::TimerPeer {
 public:
  // Calls changed() at once, so a timer that is already enabled starts as soon as the form's
  // window exists.
  TimerLink(ui::Timer& timer, HWND hwnd, UINT_PTR id) : timer_(timer), hwnd_(hwnd), id_(id) {
    timer.attach(this);
    changed();
  }
  void changed() override {
    // SetTimer with the same window and id replaces the running timer, so a new interval takes
    // effect here and the wait starts over.
    if (timer_.enabled())
      SetTimer(hwnd_, id_, timer_.interval(), nullptr);
    else
      KillTimer(hwnd_, id_);
  }

 private:
  ui::Timer& timer_;
  HWND hwnd_;
  UINT_PTR id_;
};

class FormPeer : public WindowPeer {
 public:
  FormPeer(ui::Form& form, const Look& look) : WindowPeer(form), form_(form) {
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN |
                  (form.isMain() ? WS_MINIMIZEBOX : 0);
    // The form's bounds give its client area, and AdjustWindowRectEx adds the frame around it. At
    // 120 dpi a form of 400 by 300 gets a client area of 500 by 375. The left and top of the
    // adjusted rectangle turn negative, so the window's size is the difference of the edges, not
    // right and bottom alone.
    RECT rc{0, 0, look.scale(form.bounds().width), look.scale(form.bounds().height)};
    AdjustWindowRectEx(&rc, style, FALSE, WS_EX_CONTROLPARENT);
    // Without WS_VISIBLE in the style the window starts hidden and waits for a Visible change.
    hwnd_ = CreateWindowExW(WS_EX_CONTROLPARENT, kFormClass, widen(form.text()).c_str(), style,
                            CW_USEDEFAULT, CW_USEDEFAULT, rc.right - rc.left, rc.bottom - rc.top,
                            nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    mapToPeer(hwnd_, this);
    form.attach(this);
    // Timer ids are the index plus one; the WM_TIMER case takes the one off again.
    for (std::size_t i = 0; i < form.timers().size(); ++i)
      timers_.push_back(std::make_unique<TimerLink>(*form.timers()[i], hwnd_, i + 1));
  }

  void changed(ui::Change what, int index) override {
    // Shown follows the window's Visible change: it only brings the window to the front.
    if (what == ui::Change::Shown) {
      SetForegroundWindow(hwnd_);
      return;
    }
    // The main window's first showing takes the show state the program was started with,
    // minimised from a shortcut for instance.
    if (what == ui::Change::Visible && form_.visible() && form_.isMain() && !shownBefore_) {
      shownBefore_ = true;
      ShowWindow(hwnd_, SW_SHOWDEFAULT);
      return;
    }
    WindowPeer::changed(what, index);
  }

  bool filter(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
    switch (msg) {
      // Returning true keeps WM_CLOSE from DefWindowProcW, which would destroy the window. Only
      // the main form is destroyed here, and only when requestClose agrees; another form's window
      // lives on.
      case WM_CLOSE:
        if (form_.requestClose() && form_.isMain()) DestroyWindow(hwnd_);
        return true;
      // Destroying the main window ends the message loop. The message is still passed on for its
      // default handling.
      case WM_DESTROY:
        if (form_.isMain()) PostQuitMessage(0);
        return false;
      case WM_TIMER:
        if (wparam >= 1 && wparam <= form_.timers().size()) form_.timers()[wparam - 1]->tick();
        return true;
      // Only commands that reflect did not hand to a control's peer get this far. The close is
      // posted, so it runs after this command has returned.
      case WM_COMMAND:
        // Esc in a window other than the main one closes it, as in any dialog.
        if (lparam == 0 && LOWORD(wparam) == IDCANCEL && !form_.isMain())
          PostMessageW(hwnd_, WM_CLOSE, 0, 0);
        return true;
      // Marked as handled because DefWindowProcW would put the focus on the form window itself,
      // undoing what keepFocus has just set.
      case WM_ACTIVATE:
        keepFocus(LOWORD(wparam) != WA_INACTIVE);
        result = 0;
        return true;
    }
    return false;
  }

 private:
  // Gives the focus back to the control that had it when the window was last active.
  void keepFocus(bool activating) {
    if (!activating) {
      HWND focus = GetFocus();
      if (focus && IsChild(hwnd_, focus)) lastFocus_ = focus;
      return;
    }
    // The remembered control may have been destroyed or hidden since, for instance with its tab
    // page: IsWindowVisible also looks at the parents. The first tab stop of the form then takes
    // its place, and if there is none the focus is left alone.
    if (!lastFocus_ || !IsWindow(lastFocus_) || !IsWindowVisible(lastFocus_))
      lastFocus_ = GetNextDlgTabItem(hwnd_, nullptr, FALSE);
    if (lastFocus_) SetFocus(lastFocus_);
  }

  ui::Form& form_;
  std::vector<std::unique_ptr<TimerLink>> timers_;
  HWND lastFocus_ = nullptr;
  bool shownBefore_ = false;
};

// Shows the tab strip only. The pages are separate windows that share the strip's parent, so
// WS_CLIPSIBLINGS keeps the strip from painting over them. Tab indexes equal positions in
// pages.children(), and the code relies on that order in both directions.
class PageControlPeer : public WindowPeer {
 public:
  PageControlPeer(ui::PageControl& pages, HWND parent, const Look& look)
      : WindowPeer(pages), pages_(pages) {
    HWND hwnd = createChild(WC_TABCONTROLW, pages,
                            WS_TABSTOP | WS_CLIPSIBLINGS | visibleEnabled(pages), 0, parent, look);
    adopt(hwnd, look.font);
    for (std::size_t i = 0; i < pages.children().size(); ++i) {
      std::wstring caption = widen(pages.children()[i]->text());
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      // TCITEMW wants a writable pointer, so the caption is kept in a local string that lives
      // through the insertion.
      item.pszText = caption.data();
      TabCtrl_InsertItem(hwnd_, static_cast<int>(i), &item);
    }
    TabCtrl_SetCurSel(hwnd_, pages.activeIndex());
  }

  // The tab pages' place, in the parent's client coordinates.
  RECT pageRect() const {
    RECT rc;
    GetClientRect(hwnd_, &rc);
    TabCtrl_AdjustRect(hwnd_, FALSE, &rc);
    MapWindowPoints(hwnd_, GetParent(hwnd_), reinterpret_cast<POINT*>(&rc), 2);
    return rc;
  }

  LRESULT notify(NMHDR* header) override {
    // Windows sends TCN_SELCHANGE for the player's choice but not for TabCtrl_SetCurSel, so the
    // update in changed does not come back here.
    if (header->code == TCN_SELCHANGE) pages_.selectTab(TabCtrl_GetCurSel(hwnd_));
    return 0;
  }

  void changed(ui::Change what, int index) override {
    if (what != ui::Change::ItemIndex) return WindowPeer::changed(what, index);
    TabCtrl_SetCurSel(hwnd_, pages_.activeIndex());
    // Exactly the page at activeIndex() is made visible and the others are hidden; each page's own
    // peer then shows or hides its window.
    for (std::size_t i = 0; i < pages_.children().size(); ++i)
      pages_.children()[i]->setVisible(static_cast<int>(i) == pages_.activeIndex());
  }

 private:
  ui::PageControl& pages_;
};

class TabSheetPeer : public WindowPeer {
 public:
  // Needs the page control's peer to exist and be attached, since it asks that peer for the page's
  // place. The build order ensures this by making a parent before its children.
  TabSheetPeer(ui::TabSheet& sheet, HWND tabs) : WindowPeer(sheet) {
    auto& owner = static_cast<ui::PageControl&>(*sheet.parent());
    auto* tabPeer = static_cast<PageControlPeer*>(owner.peer());
    auto& siblings = owner.children();
    int index =
        static_cast<int>(std::find(siblings.begin(), siblings.end(), &sheet) - siblings.begin());
    // Set before the window is created, so that visibleEnabled already gives the right style and
    // an inactive page does not flash up.
    sheet.setVisible(index == owner.activeIndex());
    RECT rc = tabPeer->pageRect();
    hwnd_ = CreateWindowExW(WS_EX_CONTROLPARENT, kPageClass, widen(sheet.text()).c_str(),
                            WS_CHILD | WS_CLIPCHILDREN | visibleEnabled(sheet), rc.left, rc.top,
                            rc.right - rc.left, rc.bottom - rc.top, GetParent(tabs),
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(controlId(sheet.name()))),
                            GetModuleHandleW(nullptr), nullptr);
    // Pages lie over the tab control, which clips them out of its own painting.
    SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    mapToPeer(hwnd_, this);
    sheet.attach(this);
  }
};

// A group box holds child windows, so it paints its own background: the parent clips it out.
class GroupBoxPeer : public WindowPeer {
 public:
  GroupBoxPeer(ui::Control& group, HWND parent, const Look& look) : WindowPeer(group) {
    // WS_EX_CONTROLPARENT lets the Tab key move into the controls inside the box.
    adopt(createChild(L"BUTTON", group, BS_GROUPBOX | WS_CLIPCHILDREN | visibleEnabled(group),
                      WS_EX_CONTROLPARENT, parent, look, widen(group.text())),
          look.font);
  }
  bool filter(UINT msg, WPARAM wparam, LPARAM, LRESULT& result) override {
    if (msg != WM_ERASEBKGND) return false;
    RECT rc;
    GetClientRect(hwnd_, &rc);
    FillRect(reinterpret_cast<HDC>(wparam), &rc, GetSysColorBrush(COLOR_BTNFACE));
    result = TRUE;
    return true;
  }
};

// Items are BS_RADIOBUTTON, checked by the peer itself. Only the chosen item is a tab stop,
// so tabbing into a group with nothing chosen cannot choose its first item.
class RadioGroupPeer : public GroupBoxPeer {
 public:
  RadioGroupPeer(ui::RadioGroup& group, HWND parent, const Look& look)
      : GroupBoxPeer(group, parent, look), group_(group) {
    int n = static_cast<int>(group.items().size());
    int textHeight = look.textHeight;
    // Shares the height under the caption equally and puts half of the remainder above the first
    // row. With a scaled height of 105, a text height of 13 and four items, area is 87, rowHeight
    // 21 and top 14 + 3 / 2 = 15, so the rows start at 15, 36, 57 and 78 and end at 99. The
    // std::max avoids a division by zero in an empty group.
    int area = look.scale(group.bounds().height) - textHeight - 5;
    int rowHeight = area / std::max(n, 1);
    int top = textHeight + 1 + (area % std::max(n, 1)) / 2;
    int width = look.scale(group.bounds().width) - 10;
    for (int i = 0; i < n; ++i) {
      // BS_NOTIFY is what makes a button send BN_SETFOCUS, which command depends on. WS_GROUP on
      // the first item marks where the arrow keys' round begins.
      DWORD style = WS_CHILD | WS_VISIBLE | BS_RADIOBUTTON | BS_NOTIFY | (i == 0 ? WS_GROUP : 0) |
                    (group.enabled() ? 0 : WS_DISABLED);
      HWND item = CreateWindowExW(0, L"BUTTON", widen(group.items()[i]).c_str(), style, 8,
                                  top + i * rowHeight, width, rowHeight, hwnd_,
                                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(i + 1)),
                                  GetModuleHandleW(nullptr), nullptr);
      SetWindowPos(item, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      SendMessageW(item, WM_SETFONT, reinterpret_cast<WPARAM>(look.font), FALSE);
      mapToPeer(item, this);
      items_.push_back(item);
    }
    showChoice();
  }

  void command(WORD code, HWND from) override {
    auto it = std::find(items_.begin(), items_.end(), from);
    // An item that gets the focus is chosen, as Windows does for the arrow keys.
    bool chosen = code == BN_CLICKED || code == BN_SETFOCUS;
    // While showChoice is updating the buttons echo_ is set, so notifications from that update do
    // not choose anything.
    if (chosen && it != items_.end() && !echo_)
      group_.choose(static_cast<int>(it - items_.begin()));
  }

  void changed(ui::Change what, int index) override {
    if (what == ui::Change::ItemIndex) return showChoice();
    GroupBoxPeer::changed(what, index);
    // Disabling the box blocks input to its items but does not grey them, so each item is disabled
    // as well.
    if (what == ui::Change::Enabled)
      for (HWND item : items_) EnableWindow(item, group_.enabled());
  }

 private:
  // Brings check marks and tab stops in line with itemIndex(). An index that matches no item, such
  // as -1, leaves all items unchecked and without a tab stop.
  void showChoice() {
    quietly([&] {
      for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        bool chosen = i == group_.itemIndex();
        SendMessageW(items_[i], BM_SETCHECK, chosen ? BST_CHECKED : BST_UNCHECKED, 0);
        LONG_PTR style = GetWindowLongPtrW(items_[i], GWL_STYLE);
        SetWindowLongPtrW(items_[i], GWL_STYLE, chosen ? style | WS_TABSTOP : style & ~WS_TABSTOP);
      }
    });
  }

  ui::RadioGroup& group_;
  std::vector<HWND> items_;
};

// --- buttons and labels -----------------------------------------------------------------

class ButtonPeer : public WindowPeer {
 public:
  ButtonPeer(ui::Button& button, HWND parent, const Look& look)
      : WindowPeer(button), button_(button) {
    DWORD style = BS_PUSHBUTTON | WS_TABSTOP | (button.wraps() ? BS_MULTILINE : 0);
    adopt(createChild(L"BUTTON", button, style | visibleEnabled(button), 0, parent, look,
                      widen(button.text())),
          look.font);
  }
  void command(WORD code, HWND) override {
    if (code == BN_CLICKED) button_.click();
  }
  // Enter on the focused button clicks it, as in any dialog; no button is a default button.
  bool filter(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
    // DLGC_WANTMESSAGE asks the dialog key handling to leave this key to the button; the WM_CHAR
    // that follows does the click. The class's own answer is kept and only added to.
    if (msg == WM_GETDLGCODE && wantsEnter(lparam)) {
      result = callOriginal(msg, wparam, lparam) | DLGC_WANTMESSAGE;
      return true;
    }
    if (msg == WM_CHAR && wparam == '\r') {
      button_.click();
      return true;
    }
    return false;
  }
  // For WM_GETDLGCODE lparam points to the message in question, or is null when the query is a
  // general one. One comparison serves both messages because VK_RETURN and the character '\r' are
  // both 13. ListBoxPeer uses this test too.
  static bool wantsEnter(LPARAM lparam) {
    auto* m = reinterpret_cast<const MSG*>(lparam);
    return m && (m->message == WM_KEYDOWN || m->message == WM_CHAR) && m->wParam == VK_RETURN;
  }

 private:
  ui::Button& button_;
};

class CheckBoxPeer : public WindowPeer {
 public:
  CheckBoxPeer(ui::CheckBox& box, HWND parent, const Look& look) : WindowPeer(box), box_(box) {
    // BS_CHECKBOX does not change its own mark. A click only calls the control's click(), and the
    // mark moves when the control reports Checked, so the window cannot get ahead of the control.
    adopt(createChild(L"BUTTON", box, BS_CHECKBOX | WS_TABSTOP | visibleEnabled(box), 0, parent,
                      look, widen(box.text())),
          look.font);
    changed(ui::Change::Checked, -1);
  }
  void command(WORD code, HWND) override {
    if (code == BN_CLICKED && !echo_) box_.click();
  }
  void changed(ui::Change what, int index) override {
    if (what != ui::Change::Checked) return WindowPeer::changed(what, index);
    SendMessageW(hwnd_, BM_SETCHECK, box_.checked() ? BST_CHECKED : BST_UNCHECKED, 0);
  }

 private:
  ui::CheckBox& box_;
};

class LabelPeer : public WindowPeer {
 public:
  LabelPeer(ui::Label& label, HWND parent, const Look& look) : WindowPeer(label), label_(label) {
    // A static control sends STN_CLICKED only with SS_NOTIFY. onClick is looked at once, here, so
    // it has to be set before the window is made. SS_NOPREFIX shows an ampersand as it is.
    DWORD style = SS_LEFT | SS_NOPREFIX | (label.onClick ? SS_NOTIFY : 0);
    font_ = look.fontFor(label.fontHeight());
    adopt(createChild(L"STATIC", label, style | visibleEnabled(label), 0, parent, look,
                      widen(label.text())),
          font_);
    fit();
  }
  void command(WORD code, HWND) override {
    if (code == STN_CLICKED) label_.click();
  }
  void changed(ui::Change what, int index) override {
    // The new text goes into the window first and the size follows; fit measures the control's
    // text, not the window's.
    WindowPeer::changed(what, index);
    if (what == ui::Change::Text) fit();
  }

 private:
  // A label that sizes itself takes the size of its text.
  void fit() {
    // An empty text would measure as nothing, so the label keeps its present size instead.
    if (!label_.autoSize() || label_.text().empty()) return;
    std::wstring text = widen(label_.text());
    HDC dc = GetDC(hwnd_);
    // A fresh device context has the system font selected, so the label's font must go in before
    // measuring. The old one is put back before the context is released.
    HGDIOBJ old = SelectObject(dc, font_);
    RECT rc{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &rc,
              DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    SelectObject(dc, old);
    ReleaseDC(hwnd_, dc);
    SetWindowPos(hwnd_, nullptr, 0, 0, rc.right, rc.bottom,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  ui::Label& label_;
  HFONT font_;
};

// --- text -------------------------------------------------------------------------------

class EditPeer : public WindowPeer {
 public:
  EditPeer(ui::Edit& edit, HWND parent, const Look& look) : WindowPeer(edit), edit_(edit) {
    adopt(createChild(L"EDIT", edit, ES_AUTOHSCROLL | WS_TABSTOP | visibleEnabled(edit),
                      WS_EX_CLIENTEDGE, parent, look, widen(edit.text())),
          look.font);
  }
  void command(WORD code, HWND) override {
    // An edit field sends EN_CHANGE for text set by the program too. echo_ is set during such an
    // update, so only the player's changes reach typed.
    if (code == EN_CHANGE && !echo_) edit_.typed(windowText(hwnd_));
  }

 private:
  ui::Edit& edit_;
};

// Declared ahead because the constructor below installs it, while its body needs the complete
// ComboBoxPeer.
LRESULT CALLBACK comboEditProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

// The player's typing is completed from the first item that begins with it; the completed
// tail is selected, so typing on replaces it.
class ComboBoxPeer : public WindowPeer {
 public:
  ComboBoxPeer(ui::ComboBox& box, HWND parent, const Look& look) : WindowPeer(box), box_(box) {
    HWND hwnd =
        createChild(L"COMBOBOX", box,
                    CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP | visibleEnabled(box),
                    0, parent, look);
    // The height given to a drop-down combo box includes its list.
    ui::Rect r = box.bounds();
    // createChild used the plain height, which would leave no room for the list, so 130 units are
    // added. A height of 21 becomes 151 units, or 189 pixels at 120 dpi.
    SetWindowPos(hwnd, nullptr, 0, 0, look.scale(r.width), look.scale(r.height + 13 * 10),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    adopt(hwnd, look.font);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    // Typed characters go to the edit field inside the combo box, not to the combo box itself, so
    // controlProc does not see them. The field gets a subclass of its own that carries this peer's
    // address.
    if (GetComboBoxInfo(hwnd_, &info) && info.hwndItem)
      SetWindowSubclass(info.hwndItem, comboEditProc, 1, reinterpret_cast<DWORD_PTR>(this));
    changed(ui::Change::Items, -1);
  }

  void command(WORD code, HWND) override {
    if (echo_) return;
    if (code == CBN_EDITCHANGE) typedText();
    // At CBN_SELCHANGE the edit field still holds the old text, so the new text is taken from the
    // control's items by index. That works because the window has no sorting style and keeps the
    // items in the control's order.
    if (code == CBN_SELCHANGE) {
      int sel = static_cast<int>(SendMessageW(hwnd_, CB_GETCURSEL, 0, 0));
      if (sel >= 0 && sel < static_cast<int>(box_.items().size())) box_.typed(box_.items()[sel]);
    }
  }

  void changed(ui::Change what, int index) override {
    if (what != ui::Change::Items) return WindowPeer::changed(what, index);
    quietly([&] {
      SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
      for (const auto& item : box_.items())
        SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(item).c_str()));
      // Emptying the list clears the edit field as well, so the control's text is put back after
      // the refill.
      setWindowText(hwnd_, box_.text());
    });
  }

  // Called by the edit field for each character that the player types.
  void typing(bool on) { typing_ = on; }

 private:
  void typedText() {
    std::string text = windowText(hwnd_);
    // Backspace and pasting also change the text but leave typing_ false. If they were completed
    // too, deleting the selected tail would bring it straight back.
    if (typing_) {
      auto full = box_.completion(text);
      if (full && full->size() > text.size()) {
        quietly([&] { setWindowText(hwnd_, *full); });
        // Selects from the end of what was typed to the end of the text; -1 stands for the end. If
        // "ab" is completed to "abcd", the selection starts at 2 and covers "cd". The start is
        // counted in wide characters, as the window counts, hence the widen.
        SendMessageW(hwnd_, CB_SETEDITSEL, 0,
                     MAKELPARAM(widen(text).size(), static_cast<WORD>(-1)));
        text = *full;
      }
    }
    // The control receives the completed text, not just the typed part.
    box_.typed(text);
  }

  ui::ComboBox& box_;
  bool typing_ = false;
};

LRESULT CALLBACK comboEditProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR,
                               DWORD_PTR ref) {
  // Characters below 32 are control characters such as Backspace (8) and Ctrl+V (22), which must
  // not start a completion.
  if (msg == WM_CHAR && wparam >= 32) {
    auto* peer = reinterpret_cast<ComboBoxPeer*>(ref);
    peer->typing(true);
    LRESULT r = DefSubclassProc(hwnd, msg, wparam, lparam);
    peer->typing(false);
    return r;
  }
  // The subclass is taken off with the last message the window gets; the message itself still goes
  // on down the chain.
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, comboEditProc, 1);
  return DefSubclassProc(hwnd, msg, wparam, lparam);
}

// --- lists ------------------------------------------------------------------------------

// Refills a list box with redraw off, so that long lists neither flicker nor crawl.
template <class Range, class Text>
void fillList(HWND hwnd, const Range& entries, Text textOf) {
  // Rows are added in the order of entries, so a row's index is also the entry's index as long as
  // the list box has no sorting style. The reset drops item data and selection along with the
  // rows.
  SendMessageW(hwnd, WM_SETREDRAW, FALSE, 0);
  SendMessageW(hwnd, LB_RESETCONTENT, 0, 0);
  std::size_t bytes = 0;
  // Only an estimate for LB_INITSTORAGE, which reserves memory ahead: three characters count as (3
  // + 1) * 2 = 8 bytes, the terminator included.
  for (const auto& e : entries) bytes += (textOf(e).size() + 1) * sizeof(wchar_t);
  SendMessageW(hwnd, LB_INITSTORAGE, entries.size(), bytes);
  for (const auto& e : entries)
    SendMessageW(hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(textOf(e)).c_str()));
  SendMessageW(hwnd, WM_SETREDRAW, TRUE, 0);
  // Nothing was painted while redraw was off, so the whole list is marked for painting now.
  InvalidateRect(hwnd, nullptr, TRUE);
}

class ListBoxPeer : public WindowPeer {
 public:
  ListBoxPeer(ui::ListBox& list, HWND parent, const Look& look) : WindowPeer(list), list_(list) {
    adopt(createChild(
              L"LISTBOX", list,
              LBS_NOTIFY | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP | visibleEnabled(list),
              WS_EX_CLIENTEDGE, parent, look),
          look.font);
    changed(ui::Change::Items, -1);
  }

  void command(WORD code, HWND) override {
    if (code == LBN_SELCHANGE)
      list_.select(static_cast<int>(SendMessageW(hwnd_, LB_GETCURSEL, 0, 0)));
    if (code == LBN_DBLCLK) list_.dblClick();
  }

  bool filter(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
    // The list wants Enter for itself, so that the dialog keys do not take it.
    if (msg == WM_GETDLGCODE && ButtonPeer::wantsEnter(lparam)) {
      // With this answer Enter arrives as WM_CHAR and reaches keyPress below as '\r'.
      result = callOriginal(msg, wparam, lparam) | DLGC_WANTMESSAGE;
      return true;
    }
    if (msg == WM_CHAR) {
      std::string typed = narrow(std::wstring(1, static_cast<wchar_t>(wparam)));
      // keyPress takes a single char: the first one if narrow gives several, and '?' if it gives
      // none.
      char key = typed.empty() ? '?' : typed[0];
      list_.keyPress(key);
    }
    return false;  // the list's own key handling still gets the character
  }

  void changed(ui::Change what, int index) override {
    switch (what) {
      case ui::Change::Items:
        fillList(hwnd_, list_.items(),
                 [](const std::string& s) -> const std::string& { return s; });
        break;
      case ui::Change::Item:
        if (index >= static_cast<int>(SendMessageW(hwnd_, LB_GETCOUNT, 0, 0)))
          SendMessageW(hwnd_, LB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>(widen(list_.item(index)).c_str()));
        break;
      // An index of -1 clears the selection. LB_SETCURSEL sends no LBN_SELCHANGE, so this needs no
      // quietly.
      case ui::Change::ItemIndex: SendMessageW(hwnd_, LB_SETCURSEL, list_.itemIndex(), 0); break;
      default: WindowPeer::changed(what, index);
    }
  }

 private:
  ui::ListBox& list_;
};

// An owner-drawn list box with a check mark before each entry. The mark is also kept as the
// entry's item data, where tools can read it.
class CheckListBoxPeer : public WindowPeer {
 public:
  CheckListBoxPeer(ui::CheckListBox& list, HWND parent, const Look& look)
      : WindowPeer(list), list_(list) {
    // LBS_HASSTRINGS makes the owner-drawn list keep the texts, which showEntry reads back. The
    // drawing requests go to the parent, where reflect hands them to drawItem.
    adopt(createChild(L"LISTBOX", list,
                      LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT |
                          WS_VSCROLL | WS_TABSTOP | visibleEnabled(list),
                      WS_EX_CLIENTEDGE, parent, look),
          look.font);
    // The row height is also the width of the mark's column. A text height of 13 gives 15: the
    // mark fills 13 by 13 pixels, a click with x below 15 hits it, the highlight starts at 16 and
    // the text at 18. It is set by message because Windows asks for the height during creation,
    // before the peer is mapped.
    itemHeight_ = look.textHeight + 2;
    SendMessageW(hwnd_, LB_SETITEMHEIGHT, 0, itemHeight_);
    changed(ui::Change::Items, -1);
  }

  void command(WORD code, HWND) override {
    if (code == LBN_SELCHANGE)
      list_.select(static_cast<int>(SendMessageW(hwnd_, LB_GETCURSEL, 0, 0)));
  }

  bool filter(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
    // The second press of a quick pair arrives as a double click, so both messages are taken and
    // each press on the mark toggles it.
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK) {
      // The class handles the press first, so the row is selected as usual even when the click
      // lands on its mark.
      result = callOriginal(msg, wparam, lparam);
      if (GET_X_LPARAM(lparam) < itemHeight_) {
        LRESULT hit = SendMessageW(hwnd_, LB_ITEMFROMPOINT, 0, lparam);
        // The high word is nonzero for a point outside the list's client area, and the low word is
        // the nearest row. The comparison with count() also rules out an empty list.
        if (HIWORD(hit) == 0 && LOWORD(hit) < list_.count()) list_.toggle(LOWORD(hit));
      }
      return true;
    }
    // Space is kept from the class's own character handling. With no row selected it does nothing.
    if (msg == WM_CHAR && wparam == ' ') {
      if (list_.itemIndex() >= 0) list_.toggle(list_.itemIndex());
      return true;
    }
    return false;
  }

  void drawItem(const DRAWITEMSTRUCT& d) override {
    // An itemID of -1 means an empty list that has the focus. The second test covers a row that
    // the window still has but the control no longer does, since the entry is read from the
    // control.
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
    // The highlight covers only the text part, so the mark stays on the plain window colour.
    FillRect(d.hDC, &text, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetBkMode(d.hDC, TRANSPARENT);
    SetTextColor(d.hDC, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    std::wstring s = widen(e.text);
    text.left += 2;
    DrawTextW(d.hDC, s.c_str(), static_cast<int>(s.size()), &text,
              DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    // Comes last, because DrawFocusRect inverts the pixels already there.
    if (d.itemState & ODS_FOCUS) DrawFocusRect(d.hDC, &d.rcItem);
  }

  void changed(ui::Change what, int index) override {
    switch (what) {
      case ui::Change::Items:
        fillList(hwnd_, list_.entries(),
                 [](const ui::CheckEntry& e) -> const std::string& { return e.text; });
        // Must follow fillList, whose reset discards the item data of the old rows.
        for (int i = 0; i < list_.count(); ++i)
          SendMessageW(hwnd_, LB_SETITEMDATA, i, list_.checked(i));
        break;
      case ui::Change::Item: showEntry(index); break;
      case ui::Change::ItemIndex: SendMessageW(hwnd_, LB_SETCURSEL, list_.itemIndex(), 0); break;
      default: WindowPeer::changed(what, index);
    }
  }

 private:
  void showEntry(int index) {
    std::wstring text = widen(list_.itemText(index));
    // One place more than the length, for the terminator that LB_GETTEXT writes; its return value
    // leaves the terminator out, so the resize drops it again.
    std::wstring shown(SendMessageW(hwnd_, LB_GETTEXTLEN, index, 0) + 1, L'\0');
    shown.resize(SendMessageW(hwnd_, LB_GETTEXT, index, reinterpret_cast<LPARAM>(shown.data())));
    // A list box has no message that replaces a row's text, so the row is deleted and inserted
    // again at the same index. The deletion can lose the selection, which is then set from the
    // control. When only the mark has changed, the row stays in place.
    if (shown != text) {
      SendMessageW(hwnd_, LB_DELETESTRING, index, 0);
      SendMessageW(hwnd_, LB_INSERTSTRING, index, reinterpret_cast<LPARAM>(text.c_str()));
      SendMessageW(hwnd_, LB_SETCURSEL, list_.itemIndex(), 0);
    }
    // Written after a possible insertion, as a new row starts without its item data.
    SendMessageW(hwnd_, LB_SETITEMDATA, index, list_.checked(index));
    RECT rc;
    if (SendMessageW(hwnd_, LB_GETITEMRECT, index, reinterpret_cast<LPARAM>(&rc)) != LB_ERR)
      InvalidateRect(hwnd_, &rc, TRUE);
  }

  ui::CheckListBox& list_;
  int itemHeight_ = 13;
};

// The casts are unchecked, so kind() must agree with the control's real class. A form ignores
// parent, and for a tab sheet parent is the tab control's window.
std::unique_ptr<WindowPeer> makePeer(ui::Control& c, HWND parent, const Look& look) {
  switch (c.kind()) {
    case ui::Kind::Form: return std::make_unique<FormPeer>(static_cast<ui::Form&>(c), look);
    case ui::Kind::PageControl:
      return std::make_unique<PageControlPeer>(static_cast<ui::PageControl&>(c), parent, look);
    case ui::Kind::TabSheet:
      return std::make_unique<TabSheetPeer>(static_cast<ui::TabSheet&>(c), parent);
    case ui::Kind::GroupBox: return std::make_unique<GroupBoxPeer>(c, parent, look);
    case ui::Kind::RadioGroup:
      return std::make_unique<RadioGroupPeer>(static_cast<ui::RadioGroup&>(c), parent, look);
    case ui::Kind::Button:
      return std::make_unique<ButtonPeer>(static_cast<ui::Button&>(c), parent, look);
    case ui::Kind::CheckBox:
      return std::make_unique<CheckBoxPeer>(static_cast<ui::CheckBox&>(c), parent, look);
    case ui::Kind::Label:
      return std::make_unique<LabelPeer>(static_cast<ui::Label&>(c), parent, look);
    case ui::Kind::Edit: return std::make_unique<EditPeer>(static_cast<ui::Edit&>(c), parent, look);
    case ui::Kind::ComboBox:
      return std::make_unique<ComboBoxPeer>(static_cast<ui::ComboBox&>(c), parent, look);
    case ui::Kind::ListBox:
      return std::make_unique<ListBoxPeer>(static_cast<ui::ListBox&>(c), parent, look);
    case ui::Kind::CheckListBox:
      return std::make_unique<CheckListBoxPeer>(static_cast<ui::CheckListBox&>(c), parent, look);
  }
  return nullptr;
}

// Makes the peer first, because its window is the parent of the children's windows, then goes down
// the tree. Peers are therefore stored with parents ahead of their children.
void build(ui::Control& c, HWND parent, const Look& look,
           std::vector<std::unique_ptr<ui::Peer>>& peers) {
  auto peer = makePeer(c, parent, look);
  HWND container = peer->hwnd();
  peers.push_back(std::move(peer));
  // Sorts a copy: the control's own order must stay, since page controls use positions in
  // children() as tab indexes.
  std::vector<ui::Control*> children = c.children();
  std::stable_sort(children.begin(), children.end(), [](ui::Control* a, ui::Control* b) {
    // A negative tabOrder sorts behind the others, and equal keys keep their order. Children with
    // 2, -1 and 0 are created as 0, 2, -1, and createChild turns that into the Tab key's order.
    auto key = [](ui::Control* x) { return x->tabOrder() < 0 ? 1 << 30 : x->tabOrder(); };
    return key(a) < key(b);
  });
  for (ui::Control* child : children) build(*child, container, look, peers);
}

}  // namespace

// There are just two fonts: heights 0 and 11 give the main one and any other height the small one.
HFONT Look::fontFor(int heightAt96) const {
  if (heightAt96 == 0 || heightAt96 == 11) return font;
  return smallFont;
}

// Handles the changes that are alike for the standard windows. Kinds of change that need a
// particular control are ignored here and dealt with in the derived peers, which pass the rest on
// to this method.
void WindowPeer::changed(ui::Change what, int) {
  switch (what) {
    case ui::Change::Text: quietly([&] { setWindowText(hwnd_, control_.text()); }); break;
    case ui::Change::Enabled: EnableWindow(hwnd_, control_.enabled()); break;
    case ui::Change::Visible: ShowWindow(hwnd_, control_.visible() ? SW_SHOW : SW_HIDE); break;
    default: break;
  }
}

void WindowPeer::adopt(HWND hwnd, HFONT font) {
  hwnd_ = hwnd;
  // The order matters. controlProc uses the peer from its first message on, so the mapping comes
  // before the subclassing, and WM_SETFONT already passes through controlProc and needs original_
  // to be set.
  mapToPeer(hwnd, this);
  original_ = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(controlProc)));
  SendMessageW(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  control_.attach(this);
}

WindowPeer* peerOf(HWND hwnd) {
  return reinterpret_cast<WindowPeer*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

void mapToPeer(HWND hwnd, WindowPeer* peer) {
  SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(peer));
}

// Standard controls notify their parent; this finds the sender's peer and lets it handle its own
// notification. False means that no peer took it, and the calling procedure goes on with filter
// and the default handling.
bool reflect(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) {
  switch (msg) {
    case WM_COMMAND:
      // lparam is the sending control's window, and it is zero for commands that do not come from
      // a control. The high word of wparam is the notification code.
      if (WindowPeer* p = lparam ? peerOf(reinterpret_cast<HWND>(lparam)) : nullptr) {
        p->command(HIWORD(wparam), reinterpret_cast<HWND>(lparam));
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
        // TRUE tells the sender that the item has been drawn.
        result = TRUE;
        return true;
      }
      break;
    }
  }
  return false;
}

// The caller owns the peers. The windows hold plain pointers to them, so the vector must be kept
// for as long as the windows can still lead to a peer.
std::vector<std::unique_ptr<ui::Peer>> buildWindows(ui::Form& form, const Look& look) {
  std::vector<std::unique_ptr<ui::Peer>> peers;
  build(form, nullptr, look, peers);
  return peers;
}

// The instance should be the module that GetModuleHandleW(nullptr) returns, as the windows are
// created with that one and Windows looks up a class by name and module.
void registerClasses(HINSTANCE instance) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  wc.lpfnWndProc = containerProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system colour used as a class brush is given as its index plus one.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kPageClass;
  RegisterClassExW(&wc);
  // The same structure serves for both classes. The icon is filled in only after the page class is
  // registered, so just the forms carry it.
  wc.lpszClassName = kFormClass;
  wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  wc.hIconSm = wc.hIcon;
  RegisterClassExW(&wc);
}

}  // namespace win32
