// Reordering a list box by dragging an entry, on comctl32's drag list: the list box captures
// the pointer, cancels on Esc or a right click, ticks while the button is held and reports
// all of it to its parent, which reflects it here.
//
// - A press in the check box area (left of checkWidth) only turns the mark: nothing moves.
//   The drag list tells where the pointer is when it asks; the press itself says where the
//   button went down, which under load can be an earlier place, so the press decides.
// - A press that never moves past the system's drag threshold is a click: nothing moves.
// - The entry lands on the position of the entry under the pointer, or last below the
//   entries. The mark is a line on the edge of that entry where the dragged one will be.
// - Near the top or bottom edge, or beyond, the list scrolls at the drag list's pace.
#pragma once

#include <windows.h>
// after windows.h, which it needs
#include <commctrl.h>

#include <functional>

namespace win32 {

// The entry of a list box of fixed-height rows under a point in client pixels, -1 for none.
int entryUnderPoint(HWND list, POINT client);

class DragOrder {
 public:
  using Dropped = std::function<void(int from, int to)>;
  DragOrder(HWND list, int checkWidth, Dropped dropped);

  // The drag list's registered message.
  static UINT message();
  LRESULT handle(const DRAGLISTINFO& info);
  // The list's own WM_LBUTTONDOWN, at its point in client pixels.
  void pressed(LPARAM at);

  // The entry whose edge holds the mark, -1 for none; below: its bottom edge.
  int markAt() const { return target_ == from_ ? -1 : target_; }
  bool markBelow() const { return target_ > from_; }

 private:
  BOOL begin(POINT screen);
  LRESULT drag(POINT screen);
  void drop();
  void setTarget(int target);
  void scrollNearEdges(POINT client);
  // The entry under a point, -1 for none; entryAt takes the last one below the entries.
  int entryUnder(POINT client) const;
  int entryAt(POINT client) const;

  HWND list_;
  int checkWidth_;
  Dropped dropped_;
  POINT start_{};
  bool moved_ = false;
  int from_ = -1, target_ = -1;
};

}  // namespace win32
