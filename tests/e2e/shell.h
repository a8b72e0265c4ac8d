// What the end-to-end cases read and do beyond the launcher's windows: the clipboard, the
// desktop's shortcuts, Unix commands and real pointer input on the virtual display.
#pragma once

#include <windows.h>

#include <string>

namespace e2e {

// The clipboard's Unicode text; empty when it holds none.
std::wstring clipboardText();
void clearClipboard();
void setClipboardText(const std::wstring& text);
void setClipboardBitmap();  // a small picture and no text
// Holds the clipboard open, as a program in the middle of a copy does, while it lives.
class HeldClipboard {
 public:
  HeldClipboard();
  ~HeldClipboard();
  bool held() const { return held_; }

 private:
  bool held_;
};

struct Link {
  std::wstring target, arguments, folder;
};
// A shortcut read back through the shell's link object; empty fields when it cannot be read.
Link readShortcut(const std::wstring& path);

// Runs a command of the Unix shell in the current folder and waits for it to end.
void unixCommand(const std::string& command);
// Runs xdotool on the virtual display with these arguments and waits for it to end: the
// pointer and keys then come from the X server, as a player's would.
void xdotool(const std::string& arguments);
// Writes a picture of a window as the screen shows it to a file named by its Unix path.
void screenshot(HWND window, const std::string& unixPath);
// A point of a window's client area on the screen, as xdotool's arguments "x y".
std::string screenPoint(HWND hwnd, int x, int y);

}  // namespace e2e
