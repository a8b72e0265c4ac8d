/*
 * Follows one drag at a time through the drag list's notifications and ends it with at most one
 * call of dropped_. from_ holds the dragged entry and target_ the entry under the pointer; the
 * mark shows while they differ, so target_ changes through setTarget once a drag runs, which
 * repaints the rows concerned. Both begin and pressed set from_ and start_, and the later call
 * stands.
 */
#include "win32/drag_order.h"

#include <windowsx.h>

#include <cstdlib>

#include "win32/list_rows.h"

namespace win32 {

namespace {

int itemHeight(HWND list) { return static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0)); }

}  // namespace

int entryUnderPoint(HWND list, POINT client) {
  RECT rc;
  GetClientRect(list, &rc);
  // entryAtRow checks only the vertical position, so points beside the list are turned away here.
  if (client.x < rc.left || client.x >= rc.right) return -1;
  auto ask = [&](UINT msg) { return static_cast<int>(SendMessageW(list, msg, 0, 0)); };
  return entryAtRow(ask(LB_GETTOPINDEX), itemHeight(list), ask(LB_GETCOUNT), rc.bottom, client.y);
}

DragOrder::DragOrder(HWND list, int checkWidth, Dropped dropped)
    : list_(list), checkWidth_(checkWidth), dropped_(std::move(dropped)) {
  MakeDragList(list);
}

UINT DragOrder::message() {
  static const UINT registered = RegisterWindowMessageW(DRAGLISTMSGSTRING);
  return registered;
}

LRESULT DragOrder::handle(const DRAGLISTINFO& info) {
  switch (info.uNotification) {
    case DL_BEGINDRAG: return begin(info.ptCursor);
    case DL_DRAGGING: return drag(info.ptCursor);
    case DL_DROPPED: drop(); return 0;
    // from_ is cleared before setTarget looks up the old mark. With from_ 2 and target_ 5, the old
    // mark is still 5, the new one is none, and row 5 is repainted without its line.
    case DL_CANCELDRAG: setTarget(from_ = -1); return 0;
  }
  return 0;
}

// Any press in the list may start a drag; the press itself then names the entry.
BOOL DragOrder::begin(POINT screen) {
  POINT client = screen;
  ScreenToClient(list_, &client);
  RECT rc;
  GetClientRect(list_, &rc);
  from_ = target_ = entryUnder(client);
  start_ = screen;
  moved_ = false;
  return PtInRect(&rc, client);
}

void DragOrder::pressed(LPARAM at) {
  POINT client{GET_X_LPARAM(at), GET_Y_LPARAM(at)};
  // With -1 here, drag and drop do nothing until the next press.
  int from = client.x < checkWidth_ ? -1 : entryUnder(client);
  setTarget(from_ = from);
  start_ = client;
  ClientToScreen(list_, &start_);
}

int DragOrder::entryUnder(POINT client) const { return entryUnderPoint(list_, client); }

LRESULT DragOrder::drag(POINT screen) {
  // Once set, this holds until the next begin, so returning to the starting point does not make
  // the drag a click again.
  moved_ = moved_ || std::abs(screen.x - start_.x) > GetSystemMetrics(SM_CXDRAG) ||
           std::abs(screen.y - start_.y) > GetSystemMetrics(SM_CYDRAG);
  if (!moved_ || from_ < 0) return DL_MOVECURSOR;
  POINT client = screen;
  ScreenToClient(list_, &client);
  scrollNearEdges(client);
  setTarget(entryAt(client));
  return target_ < 0 ? DL_STOPCURSOR : DL_MOVECURSOR;
}

void DragOrder::drop() {
  // Copied first, as the next line clears both; the callback then runs with the drag already over.
  int from = from_, to = target_;
  setTarget(from_ = -1);
  if (moved_ && from >= 0 && to >= 0 && to != from) dropped_(from, to);
}

// The drag list scrolls only while the pointer is beyond the list: near an edge inside, it is
// asked as if the pointer were just beyond that edge.
void DragOrder::scrollNearEdges(POINT client) {
  RECT rc;
  GetClientRect(list_, &rc);
  if (client.x < rc.left || client.x >= rc.right) return;
  // With rows 16 pixels high the band is 8: y 7 is asked as -1 and scrolls up, while y 8 does not
  // scroll.
  int band = itemHeight(list_) / 2;
  POINT beyond = client;
  if (client.y < rc.top + band)
    beyond.y = rc.top - 1;
  else if (client.y >= rc.bottom - band)
    beyond.y = rc.bottom;
  else
    return;
  ClientToScreen(list_, &beyond);
  LBItemFromPt(list_, beyond, TRUE);
}

// The entry under the point; the last one below the entries; -1 beside or beyond the list.
int DragOrder::entryAt(POINT client) const {
  RECT rc;
  GetClientRect(list_, &rc);
  if (!PtInRect(&rc, client)) return -1;
  int at = entryUnder(client);
  // An empty list gives 0 - 1, which is again no entry.
  return at >= 0 ? at : static_cast<int>(SendMessageW(list_, LB_GETCOUNT, 0, 0)) - 1;
}

void DragOrder::setTarget(int target) {
  int oldMark = markAt();
  target_ = target;
  for (int item : {oldMark, markAt()}) {
    RECT rc;
    if (item >= 0 &&
        SendMessageW(list_, LB_GETITEMRECT, item, reinterpret_cast<LPARAM>(&rc)) != LB_ERR)
      InvalidateRect(list_, &rc, FALSE);
  }
}

}  // namespace win32
