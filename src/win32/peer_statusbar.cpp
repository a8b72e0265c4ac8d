// The status bar's peer: a standard status bar below the form's other controls, which grows
// the form's client area by its own height, with a tooltip for each section. The tooltips'
// window is made when the pointer first moves over the bar: under Wine a window of its own costs
// several milliseconds of start-up, for tips that many players never see.
#include <vector>

#include "ui/statusbar.h"
#include "win32/control_id.h"
#include "win32/peers_internal.h"
#include "win32/popup_menu.h"
#include "win32/text.h"

namespace win32 {

namespace {

int heightOf(HWND hwnd) {
  RECT rc;
  GetWindowRect(hwnd, &rc);
  return rc.bottom - rc.top;
}

class StatusBarPeer : public WindowPeer {
 public:
  StatusBarPeer(ui::StatusBar& bar, HWND parent, const Look& look) : WindowPeer(bar), bar_(bar) {
    // The bar places itself along the parent's bottom edge.
    HWND hwnd =
        createChild(STATUSCLASSNAMEW, L"", WS_VISIBLE, 0, RECT{}, parent, controlId(bar.name()));
    adopt(hwnd, look.font);
    SendMessageW(hwnd_, WM_SIZE, 0, 0);  // its height from the font
    growParent(parent);
    // Above the tab pages, which reach below the window's old bottom edge.
    SetWindowPos(hwnd_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    setParts(look);
    for (int i = 0; i < bar.count(); ++i) showSection(i);
  }

  LRESULT notify(NMHDR* header) override {
    if (header->code != NM_CLICK && header->code != NM_RCLICK) return 0;
    auto* mouse = reinterpret_cast<NMMOUSE*>(header);
    if (mouse->dwItemSpec >= static_cast<DWORD_PTR>(bar_.count())) return 0;
    int section = static_cast<int>(mouse->dwItemSpec);
    if (header->code == NM_CLICK) bar_.click(section);
    if (header->code == NM_RCLICK && bar_.opensMenu(section))
      showPopupMenu(hwnd_, bar_, static_cast<LPARAM>(GetMessagePos()));
    return 0;
  }

  // The menu belongs to one section, which the right click's notification tells; the bar never
  // has the keyboard focus. The first move over the bar makes the tips, and reaches them as the
  // later ones will.
  bool filter(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
    if (msg == WM_CONTEXTMENU) {
      result = 0;
      return true;
    }
    if (msg != WM_MOUSEMOVE || tips_) return false;
    addTips(GetParent(hwnd_));
    MSG move{hwnd_, msg, wparam, lparam, static_cast<DWORD>(GetMessageTime()), {}};
    SendMessageW(tips_, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&move));
    return false;
  }

  void changed(ui::Change what, int index) override {
    if (what == ui::Change::Item) return showSection(index);
    WindowPeer::changed(what, index);
  }

 private:
  // The form keeps its design size above the bar: no other control moves.
  void growParent(HWND parent) {
    RECT rc;
    GetWindowRect(parent, &rc);
    SetWindowPos(parent, nullptr, 0, 0, rc.right - rc.left, rc.bottom - rc.top + heightOf(hwnd_),
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    SendMessageW(hwnd_, WM_SIZE, 0, 0);  // to the new bottom edge
  }

  void setParts(const Look& look) {
    std::vector<int> edges;
    int right = 0;
    for (int i = 0; i < bar_.count(); ++i) {
      right += look.scale(bar_.width(i));
      edges.push_back(i + 1 < bar_.count() ? right : -1);
    }
    SendMessageW(hwnd_, SB_SETPARTS, edges.size(), reinterpret_cast<LPARAM>(edges.data()));
  }

  // One tool per section, over the section's place; several lines where a tip has them.
  void addTips(HWND owner) {
    tips_ = createTips(owner, 600);
    for (int i = 0; i < bar_.count(); ++i) {
      std::wstring tip = widen(bar_.tip(i));
      TTTOOLINFOW tool = toolOf(hwnd_, i);
      tool.lpszText = tip.data();
      SendMessageW(hwnd_, SB_GETRECT, i, reinterpret_cast<LPARAM>(&tool.rect));
      SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
  }

  void showSection(int section) {
    std::wstring text = widen(bar_.text(section));
    SendMessageW(hwnd_, SB_SETTEXTW, section, reinterpret_cast<LPARAM>(text.c_str()));
    if (!tips_) return;  // the tips take the texts when they are made
    std::wstring tip = widen(bar_.tip(section));
    TTTOOLINFOW tool = toolOf(hwnd_, section);
    tool.lpszText = tip.data();
    SendMessageW(tips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  }

  ui::StatusBar& bar_;
  HWND tips_ = nullptr;
};

}  // namespace

constexpr KindPeer kStatusBarPeersList[] = {
    {ui::Kind::StatusBar, makePeerAs<StatusBarPeer, ui::StatusBar>},
};
const std::span<const KindPeer> kStatusBarPeers = kStatusBarPeersList;

}  // namespace win32
