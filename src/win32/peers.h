// The Win32 peers: one per control kind, each a real child window of a standard class.
// A peer shows its control's state and reports the player's actions to it; updates that the
// peer makes itself are never reported back as the player's input.
#pragma once

#include <windows.h>
// The common controls' headers need the base types first.
#include <commctrl.h>

#include <memory>
#include <vector>

#include "ui/control.h"
#include "ui/form.h"

namespace win32 {

// What every window of the program is drawn with.
struct Look {
  int dpi = 96;
  HFONT font = nullptr;       // Tahoma, 11 px at 96 dpi
  HFONT smallFont = nullptr;  // Tahoma, 9 px at 96 dpi
  int textHeight = 13;        // the height of a line in the main font
  int scale(int v) const { return MulDiv(v, dpi, 96); }
  HFONT fontFor(int heightAt96) const;
};

class WindowPeer : public ui::Peer {
 public:
  ~WindowPeer() override = default;
  HWND hwnd() const { return hwnd_; }
  ui::Control& control() const { return control_; }
  void changed(ui::Change what, int index) override;

  // Notifications that the parent reflects to the control that sent them. Commands that the
  // peer's own updates cause are not reflected.
  virtual void command(WORD /*code*/, HWND /*from*/) {}
  virtual LRESULT notify(NMHDR* /*header*/) { return 0; }
  virtual void drawItem(const DRAWITEMSTRUCT& /*item*/) {}
  virtual LRESULT dragList(const DRAGLISTINFO& /*info*/) { return 0; }
  // A message to the control's own window before its class sees it; true when handled.
  virtual bool filter(UINT /*msg*/, WPARAM, LPARAM, LRESULT& /*result*/) { return false; }
  // The standard class's own handling of a message.
  LRESULT callOriginal(UINT msg, WPARAM wparam, LPARAM lparam) {
    return CallWindowProcW(original_, hwnd_, msg, wparam, lparam);
  }
  // True while the peer updates its window itself.
  bool echoing() const { return echo_; }
  // The window is going: it no longer leads to this peer, and its class's own procedure
  // takes it back.
  void release();

 protected:
  explicit WindowPeer(ui::Control& control) : control_(control) {}
  // Takes over a new window: maps it to this peer, subclasses it and sets the font. The peer
  // lives in the window's user data, which the standard classes leave to the program: window
  // properties would cost Wine a server call on every message.
  void adopt(HWND hwnd, HFONT font);
  // Maps a window of the program's own classes to this peer, which then shows the control.
  void own(HWND hwnd);
  // Runs an update of the window that must not come back as the player's input.
  template <class F>
  void quietly(F&& update) {
    bool was = echo_;
    echo_ = true;
    update();
    echo_ = was;
  }
  ui::Control& control_;
  HWND hwnd_ = nullptr;
  WNDPROC original_ = nullptr;

 private:
  bool echo_ = false;
};

// Creates the window of a form, hidden, with its peer. The form's controls get their windows
// and peers at its first showing, those of a hidden tab page at that page's.
std::vector<std::unique_ptr<ui::Peer>> buildWindows(ui::Form& form, const Look& look);

// Registers the window classes of forms and tab pages.
void registerClasses(HINSTANCE instance);

}  // namespace win32
