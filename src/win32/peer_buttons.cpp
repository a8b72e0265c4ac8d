// The peers of buttons, check boxes and labels.
#include "ui/button.h"
#include "win32/caption.h"
#include "win32/peers_internal.h"
#include "win32/text.h"

namespace win32 {

namespace {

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
  // A caption on two lines is drawn by the program, within the button.
  LRESULT notify(NMHDR* header) override {
    auto* draw = reinterpret_cast<NMCUSTOMDRAW*>(header);
    if (header->code != NM_CUSTOMDRAW || !button_.wraps() || draw->dwDrawStage != CDDS_PREPAINT)
      return CDRF_DODEFAULT;
    // Only the caption's beginning can show.
    drawTwoPartCaption(*draw, widen(button_.text().substr(0, 4096)));
    return CDRF_SKIPDEFAULT;
  }
  // A caption the program draws is stored as the window text by the default procedure alone:
  // the button's own layout of it measures the whole text with word breaks, which for a line
  // of megabytes takes the window's thread for many seconds on each change.
  void changed(ui::Change what, int index) override {
    if (what != ui::Change::Text || !button_.wraps()) return WindowPeer::changed(what, index);
    std::wstring text = widen(button_.text());
    quietly([&] { DefWindowProcW(hwnd_, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str())); });
    InvalidateRect(hwnd_, nullptr, TRUE);
  }
  // Enter on the focused button clicks it, as in any dialog; no button is a default button.
  bool filter(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
    if (wantEnter(*this, msg, wparam, lparam, result)) return true;
    if (msg == WM_CHAR && wparam == '\r') {
      button_.click();
      return true;
    }
    return false;
  }

 private:
  ui::Button& button_;
};

class CheckBoxPeer : public WindowPeer {
 public:
  CheckBoxPeer(ui::CheckBox& box, HWND parent, const Look& look) : WindowPeer(box), box_(box) {
    adopt(createChild(L"BUTTON", box, BS_CHECKBOX | WS_TABSTOP | visibleEnabled(box), 0, parent,
                      look, widen(box.text())),
          look.font);
    changed(ui::Change::Checked, -1);
  }
  void command(WORD code, HWND) override {
    if (code == BN_CLICKED) box_.click();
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
    WindowPeer::changed(what, index);
    if (what == ui::Change::Text) fit();
  }

 private:
  // A label that sizes itself takes the size of its text.
  void fit() {
    if (!label_.autoSize() || label_.text().empty()) return;
    std::wstring text = widen(label_.text());
    HDC dc = GetDC(hwnd_);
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

}  // namespace

constexpr KindPeer kButtonPeersList[] = {
    {ui::Kind::Button, makePeerAs<ButtonPeer, ui::Button>},
    {ui::Kind::CheckBox, makePeerAs<CheckBoxPeer, ui::CheckBox>},
    {ui::Kind::Label, makePeerAs<LabelPeer, ui::Label>},
};
const std::span<const KindPeer> kButtonPeers = kButtonPeersList;

}  // namespace win32
