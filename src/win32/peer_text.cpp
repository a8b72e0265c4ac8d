// The peers of one-line edits and the combo box with its completion.
#include "ui/edit.h"
#include "win32/control_id.h"
#include "win32/keys.h"
#include "win32/peers_internal.h"
#include "win32/text.h"

namespace win32 {

namespace {

class EditPeer : public WindowPeer {
 public:
  EditPeer(ui::Edit& edit, HWND parent, const Look& look) : WindowPeer(edit), edit_(edit) {
    adopt(createChild(L"EDIT", edit, ES_AUTOHSCROLL | WS_TABSTOP | visibleEnabled(edit),
                      WS_EX_CLIENTEDGE, parent, look, widen(edit.text())),
          look.font);
  }
  void command(WORD code, HWND) override {
    if (code == EN_CHANGE) edit_.typed(windowText(hwnd_));
  }
  void changed(ui::Change what, int index) override {
    if (what != ui::Change::Text) return WindowPeer::changed(what, index);
    quietly([&] { setEditText(hwnd_, edit_.text()); });
  }

  // An edit whose handler looks at the keys gets Enter, which a dialog would take, and the
  // character that follows it, which a one-line edit has no use for.
  bool filter(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
    if (!edit_.onKeyDown) return false;
    if (wantEnter(*this, msg, wparam, lparam, result)) return true;
    result = 0;
    return reportKey(edit_, msg, wparam, lparam) || (msg == WM_CHAR && wparam == '\r');
  }

 private:
  ui::Edit& edit_;
};

LRESULT CALLBACK comboEditProc(HWND, UINT, WPARAM, LPARAM, UINT_PTR, DWORD_PTR);

// The player's typing is completed from the first item that begins with it; the completed
// tail is selected, so typing on replaces it.
class ComboBoxPeer : public WindowPeer {
 public:
  ComboBoxPeer(ui::ComboBox& box, HWND parent, const Look& look) : WindowPeer(box), box_(box) {
    // Made at its final size: the height given to a drop-down combo box includes its list, of
    // exactly that height.
    RECT place = placeOf(box, look);
    place.bottom += look.scale(13 * 10);
    DWORD style = CBS_DROPDOWN | CBS_AUTOHSCROLL | CBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_TABSTOP |
                  visibleEnabled(box);
    adopt(createChild(L"COMBOBOX", {}, style, 0, place, parent, controlId(box.name())), look.font);
    COMBOBOXINFO info{};
    info.cbSize = sizeof info;
    if (GetComboBoxInfo(hwnd_, &info) && info.hwndItem)
      SetWindowSubclass(info.hwndItem, comboEditProc, 1, reinterpret_cast<DWORD_PTR>(this));
    changed(ui::Change::Items, -1);
  }

  void command(WORD code, HWND) override {
    if (code == CBN_EDITCHANGE) typedText();
    if (code == CBN_SELCHANGE) {
      int sel = static_cast<int>(SendMessageW(hwnd_, CB_GETCURSEL, 0, 0));
      if (sel >= 0 && sel < static_cast<int>(box_.items().size())) box_.typed(box_.items()[sel]);
    }
  }

  void changed(ui::Change what, int index) override {
    if (what == ui::Change::Text) return quietly([&] { setEditText(hwnd_, box_.text()); });
    // An appended item is only added: a refill empties the edit field, whose text would then
    // be set again, and Wine measures all of it each time.
    if (what == ui::Change::Item) return addItem(box_.items()[index]);
    if (what != ui::Change::Items) return WindowPeer::changed(what, index);
    quietly([&] {
      SendMessageW(hwnd_, CB_RESETCONTENT, 0, 0);
      for (const auto& item : box_.items()) addItem(item);
      setEditText(hwnd_, box_.text());
    });
  }

  // Called by the edit field for each character that the player types.
  void typing(bool on) { typing_ = on; }
  // Called by the edit field when its text was set, by another program too: that raises no
  // notification of the combo box's own.
  void textSet() {
    if (!echoing()) box_.typed(windowText(hwnd_));
  }

 private:
  void addItem(const std::string& item) {
    SendMessageW(hwnd_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(widen(item).c_str()));
  }
  void typedText() {
    std::string text = windowText(hwnd_);
    if (typing_) {
      auto full = box_.completion(text);
      if (full && full->size() > text.size()) {
        quietly([&] { setWindowText(hwnd_, *full); });
        SendMessageW(hwnd_, CB_SETEDITSEL, 0,
                     MAKELPARAM(widen(text).size(), static_cast<WORD>(-1)));
        text = *full;
      }
    }
    box_.typed(text);
  }

  ui::ComboBox& box_;
  bool typing_ = false;
};

LRESULT CALLBACK comboEditProc(HWND hwnd, UINT msg, WPARAM wparam, LPARAM lparam, UINT_PTR,
                               DWORD_PTR ref) {
  if (msg == WM_CHAR && wparam >= 32) {
    auto* peer = reinterpret_cast<ComboBoxPeer*>(ref);
    peer->typing(true);
    LRESULT r = DefSubclassProc(hwnd, msg, wparam, lparam);
    peer->typing(false);
    return r;
  }
  if (msg == WM_SETTEXT) {
    LRESULT r = DefSubclassProc(hwnd, msg, wparam, lparam);
    reinterpret_cast<ComboBoxPeer*>(ref)->textSet();
    return r;
  }
  if (msg == WM_NCDESTROY) RemoveWindowSubclass(hwnd, comboEditProc, 1);
  return DefSubclassProc(hwnd, msg, wparam, lparam);
}

}  // namespace

constexpr KindPeer kTextPeersList[] = {
    {ui::Kind::Edit, makePeerAs<EditPeer, ui::Edit>},
    {ui::Kind::ComboBox, makePeerAs<ComboBoxPeer, ui::ComboBox>},
};
const std::span<const KindPeer> kTextPeers = kTextPeersList;

}  // namespace win32
