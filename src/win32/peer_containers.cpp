// The peers of containers: forms with their timers, page controls and their tab sheets, group
// boxes and radio groups.
#include <algorithm>

#include "ui/radiogroup.h"
#include "ui/timer.h"
#include "win32/control_id.h"
#include "win32/marks.h"
#include "win32/peers_internal.h"
#include "win32/text.h"

namespace win32 {

namespace {

// The windows of a container's controls, made at the container's first showing: until then
// the controls hold all their state themselves, and a hidden page costs nothing at start.
class LazyChildren {
 public:
  bool built() const { return built_; }
  void show(ui::Control& container, HWND hwnd, const Look& look) {
    if (built_) return;
    built_ = true;
    buildChildren(container, hwnd, look, peers_);
  }

 private:
  bool built_ = false;
  std::vector<std::unique_ptr<ui::Peer>> peers_;
};

class TimerLink : public ui::TimerPeer {
 public:
  TimerLink(ui::Timer& timer, HWND hwnd, UINT_PTR id) : timer_(timer), hwnd_(hwnd), id_(id) {
    timer.attach(this);
    changed();
  }
  void changed() override {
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

// The window of a form's owner: an owned window stays above its owner and has no task-bar
// button of its own.
HWND ownerWindow(const ui::Form& form) {
  auto* peer = form.owner() ? static_cast<WindowPeer*>(form.owner()->peer()) : nullptr;
  return peer ? peer->hwnd() : nullptr;
}

// Posted to a form when it is activated: its focus goes back to the control that last had it.
constexpr UINT kRestoreFocus = WM_APP + 1;

class FormPeer : public WindowPeer {
 public:
  // A form's window is top-level: it has no parent.
  FormPeer(ui::Form& form, HWND, const Look& look) : WindowPeer(form), form_(form), look_(look) {
    // No WS_CLIPCHILDREN: under Wine the window then paints its frame and background with its
    // first paint rather than while it is being shown, which costs tens of milliseconds there
    // on a busy machine. Its children lie over that background and paint their own.
    DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | (form.isMain() ? WS_MINIMIZEBOX : 0);
    RECT rc{0, 0, look.scale(form.bounds().width), look.scale(form.bounds().height)};
    AdjustWindowRectEx(&rc, style, FALSE, WS_EX_CONTROLPARENT);
    HWND hwnd =
        CreateWindowExW(WS_EX_CONTROLPARENT, kFormClass, widen(form.text()).c_str(), style,
                        CW_USEDEFAULT, CW_USEDEFAULT, rc.right - rc.left, rc.bottom - rc.top,
                        ownerWindow(form), nullptr, GetModuleHandleW(nullptr), nullptr);
    own(hwnd);
    for (std::size_t i = 0; i < form.timers().size(); ++i)
      timers_.push_back(std::make_unique<TimerLink>(*form.timers()[i], hwnd_, i + 1));
  }

  void changed(ui::Change what, int index) override {
    // Shown follows the window's Visible change: it only brings the window to the front.
    if (what == ui::Change::Shown) {
      SetForegroundWindow(hwnd_);
      return;
    }
    if (what == ui::Change::Visible && form_.visible() && !children_.built()) {
      children_.show(form_, hwnd_, look_);
      // The main window's first showing takes the show state the program was started with,
      // minimised from a shortcut for instance.
      if (form_.isMain()) {
        mark("controls");
        ShowWindow(hwnd_, SW_SHOWDEFAULT);
        return;
      }
    }
    WindowPeer::changed(what, index);
  }

  bool filter(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
    switch (msg) {
      case WM_CLOSE:
        if (form_.requestClose() && form_.isMain()) DestroyWindow(hwnd_);
        return true;
      case WM_DESTROY:
        if (form_.isMain()) PostQuitMessage(0);
        return false;
      case WM_TIMER:
        if (wparam >= 1 && wparam <= form_.timers().size()) form_.timers()[wparam - 1]->tick();
        return true;
      case WM_COMMAND:
        // Esc in a window other than the main one closes it, as in any dialog.
        if (lparam == 0 && LOWORD(wparam) == IDCANCEL && !form_.isMain())
          PostMessageW(hwnd_, WM_CLOSE, 0, 0);
        return true;
      case WM_ACTIVATE: {
        bool active = LOWORD(wparam) != WA_INACTIVE;
        // Activated while minimised, as by Alt+Tab, no control takes the keys: Space or Enter
        // would press a button that cannot be seen. The focus comes back with the restore.
        // Otherwise it moves once the activation is over: under Wine a focus set while the
        // window is still being shown costs about ten milliseconds more.
        if (!active)
          keepFocus(false);
        else if (HIWORD(wparam) == 0)
          PostMessageW(hwnd_, kRestoreFocus, 0, 0);
        if (active) form_.activate();
        result = 0;
        return true;
      }
      case kRestoreFocus: {
        // Unless the window lost the activation or was minimised meanwhile, or a control has the
        // focus already: the one a click that activated the window gave it.
        HWND focus = GetFocus();
        if (GetActiveWindow() == hwnd_ && !IsIconic(hwnd_) && (!focus || !IsChild(hwnd_, focus)))
          keepFocus(true);
        return true;
      }
      case WM_SIZE:
        if ((wparam == SIZE_RESTORED || wparam == SIZE_MAXIMIZED) && GetActiveWindow() == hwnd_ &&
            (!GetFocus() || GetFocus() == hwnd_))
          keepFocus(true);
        return false;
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
    if (!lastFocus_ || !IsWindow(lastFocus_) || !IsWindowVisible(lastFocus_))
      lastFocus_ = firstInTabOrder();
    if (lastFocus_) SetFocus(lastFocus_);
  }

  // The tab pages lie above the tabs, so the dialog's own search would find a page's control
  // before the tabs, which come first in the tab order.
  HWND firstInTabOrder() const {
    const ui::Control* first = nullptr;
    for (const ui::Control* c : form_.children())
      if (c->tabOrder() >= 0 && c->visible() && c->enabled() &&
          (!first || c->tabOrder() < first->tabOrder()))
        first = c;
    auto* peer = first ? dynamic_cast<WindowPeer*>(first->peer()) : nullptr;
    if (peer && (GetWindowLongPtrW(peer->hwnd(), GWL_STYLE) & WS_TABSTOP)) return peer->hwnd();
    return GetNextDlgTabItem(hwnd_, nullptr, FALSE);
  }

  ui::Form& form_;
  const Look& look_;
  LazyChildren children_;
  std::vector<std::unique_ptr<TimerLink>> timers_;
  HWND lastFocus_ = nullptr;
};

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
    if (header->code == TCN_SELCHANGE) pages_.selectTab(TabCtrl_GetCurSel(hwnd_));
    return 0;
  }

  void changed(ui::Change what, int index) override {
    if (what != ui::Change::ItemIndex) return WindowPeer::changed(what, index);
    TabCtrl_SetCurSel(hwnd_, pages_.activeIndex());
    for (std::size_t i = 0; i < pages_.children().size(); ++i)
      pages_.children()[i]->setVisible(static_cast<int>(i) == pages_.activeIndex());
  }

 private:
  ui::PageControl& pages_;
};

class TabSheetPeer : public WindowPeer {
 public:
  TabSheetPeer(ui::TabSheet& sheet, HWND tabs, const Look& look)
      : WindowPeer(sheet), sheet_(sheet), look_(look) {
    auto& owner = static_cast<ui::PageControl&>(*sheet.parent());
    auto* tabPeer = static_cast<PageControlPeer*>(owner.peer());
    auto& siblings = owner.children();
    int index =
        static_cast<int>(std::find(siblings.begin(), siblings.end(), &sheet) - siblings.begin());
    sheet.setVisible(index == owner.activeIndex());
    // A page reaches below the window's design, where the status bar lies above it: it clips
    // the bar out of its own painting.
    HWND hwnd = createChild(
        kPageClass, widen(sheet.text()), WS_CLIPCHILDREN | WS_CLIPSIBLINGS | visibleEnabled(sheet),
        WS_EX_CONTROLPARENT, tabPeer->pageRect(), GetParent(tabs), controlId(sheet.name()));
    // Pages lie over the tab control, which clips them out of its own painting.
    SetWindowPos(hwnd, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    own(hwnd);
    if (sheet.visible()) children_.show(sheet, hwnd_, look);
  }

  void changed(ui::Change what, int index) override {
    if (what == ui::Change::Visible && sheet_.visible()) children_.show(sheet_, hwnd_, look_);
    WindowPeer::changed(what, index);
  }

 private:
  ui::TabSheet& sheet_;
  const Look& look_;
  LazyChildren children_;
};

// A group box holds child windows, so it paints its own background: the parent clips it out.
class GroupBoxPeer : public WindowPeer {
 public:
  GroupBoxPeer(ui::Control& group, HWND parent, const Look& look) : WindowPeer(group) {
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
    int area = look.scale(group.bounds().height) - textHeight - 5;
    int rowHeight = area / std::max(n, 1);
    int top = textHeight + 1 + (area % std::max(n, 1)) / 2;
    int width = look.scale(group.bounds().width) - 10;
    for (int i = 0; i < n; ++i) {
      DWORD style = WS_VISIBLE | BS_RADIOBUTTON | BS_NOTIFY | (i == 0 ? WS_GROUP : 0) |
                    (group.enabled() ? 0 : WS_DISABLED);
      RECT place{8, top + i * rowHeight, 8 + width, top + (i + 1) * rowHeight};
      HWND item = createChild(L"BUTTON", widen(group.items()[i]), style, 0, place, hwnd_,
                              itemId(group.name(), i));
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
    if (chosen && it != items_.end()) group_.choose(static_cast<int>(it - items_.begin()));
  }

  void changed(ui::Change what, int index) override {
    if (what == ui::Change::ItemIndex) return showChoice();
    GroupBoxPeer::changed(what, index);
    if (what == ui::Change::Enabled)
      for (HWND item : items_) EnableWindow(item, group_.enabled());
  }

 private:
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

}  // namespace

constexpr KindPeer kContainerPeersList[] = {
    {ui::Kind::Form, makePeerAs<FormPeer, ui::Form>},
    {ui::Kind::PageControl, makePeerAs<PageControlPeer, ui::PageControl>},
    {ui::Kind::TabSheet, makePeerAs<TabSheetPeer, ui::TabSheet>},
    {ui::Kind::GroupBox, makePeerAs<GroupBoxPeer, ui::GroupBox>},
    {ui::Kind::RadioGroup, makePeerAs<RadioGroupPeer, ui::RadioGroup>},
};
const std::span<const KindPeer> kContainerPeers = kContainerPeersList;

}  // namespace win32
