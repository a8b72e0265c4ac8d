// The list view's peer: a standard list view in report mode, whole rows selected, the sorted
// column marked by an arrow in its title.
#include "ui/listview.h"
#include "win32/peers_internal.h"
#include "win32/text.h"

namespace win32 {

namespace {

// The class is registered at the first list view, not at start-up, which has none.
void registerClass() {
  static bool done = [] {
    INITCOMMONCONTROLSEX icc{sizeof icc, ICC_LISTVIEW_CLASSES};
    return InitCommonControlsEx(&icc) != FALSE;
  }();
  (void)done;
}

class ListViewPeer : public WindowPeer {
 public:
  ListViewPeer(ui::ListView& list, HWND parent, const Look& look) : WindowPeer(list), list_(list) {
    registerClass();
    adopt(createChild(
              WC_LISTVIEWW, list,
              LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP | visibleEnabled(list),
              WS_EX_CLIENTEDGE, parent, look),
          look.font);
    SendMessageW(hwnd_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    for (std::size_t c = 0; c < list.columns().size(); ++c) addColumn(static_cast<int>(c), look);
    fill();
  }

  LRESULT notify(NMHDR* header) override {
    auto* change = reinterpret_cast<NMLISTVIEW*>(header);
    if (header->code == LVN_COLUMNCLICK) {
      list_.clickHeader(change->iSubItem);
    } else if (header->code == LVN_ITEMCHANGED && !echoing() && (change->uChanged & LVIF_STATE) &&
               ((change->uNewState ^ change->uOldState) & LVIS_SELECTED)) {
      int selected = static_cast<int>(SendMessageW(hwnd_, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
      if (selected != list_.itemIndex()) list_.select(selected);
    }
    return 0;
  }

  void changed(ui::Change what, int index) override {
    switch (what) {
      case ui::Change::Items: fill(); break;
      case ui::Change::ItemIndex: showSelection(); break;
      default: WindowPeer::changed(what, index);
    }
  }

 private:
  void addColumn(int c, const Look& look) {
    std::wstring title = widen(list_.columns()[c].title);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.cx = look.scale(list_.columns()[c].width);
    column.pszText = title.data();
    column.iSubItem = c;
    SendMessageW(hwnd_, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
  }

  // Refills the rows with redraw off, so that long lists neither flicker nor crawl.
  void fill() {
    quietly([&] {
      SendMessageW(hwnd_, WM_SETREDRAW, FALSE, 0);
      SendMessageW(hwnd_, LVM_DELETEALLITEMS, 0, 0);
      SendMessageW(hwnd_, LVM_SETITEMCOUNT, list_.count(), 0);
      int columns = static_cast<int>(list_.columns().size());
      for (int r = 0; r < list_.count(); ++r)
        for (int c = 0; c < columns; ++c) setCell(r, c);
      showSortArrows();
      SendMessageW(hwnd_, WM_SETREDRAW, TRUE, 0);
      InvalidateRect(hwnd_, nullptr, TRUE);
    });
    showSelection();
  }

  void setCell(int row, int column) {
    std::wstring text = widen(list_.cell(row, column));
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = row;
    item.iSubItem = column;
    item.pszText = text.data();
    SendMessageW(hwnd_, column == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW, row,
                 reinterpret_cast<LPARAM>(&item));
  }

  void showSortArrows() {
    HWND header = reinterpret_cast<HWND>(SendMessageW(hwnd_, LVM_GETHEADER, 0, 0));
    for (int c = 0; c < static_cast<int>(list_.columns().size()); ++c) {
      HDITEMW item{};
      item.mask = HDI_FORMAT;
      SendMessageW(header, HDM_GETITEMW, c, reinterpret_cast<LPARAM>(&item));
      item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
      if (c == list_.sortColumn()) item.fmt |= list_.sortAscending() ? HDF_SORTUP : HDF_SORTDOWN;
      SendMessageW(header, HDM_SETITEMW, c, reinterpret_cast<LPARAM>(&item));
    }
  }

  void showSelection() {
    quietly([&] {
      LVITEMW none{};
      none.stateMask = LVIS_SELECTED;
      SendMessageW(hwnd_, LVM_SETITEMSTATE, -1, reinterpret_cast<LPARAM>(&none));
      int index = list_.itemIndex();
      if (index < 0) return;
      LVITEMW item{};
      item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      item.state = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessageW(hwnd_, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&item));
      SendMessageW(hwnd_, LVM_ENSUREVISIBLE, index, FALSE);
    });
  }

  ui::ListView& list_;
};

}  // namespace

PeerPtr makePeer(ui::ListView& list, HWND parent, const Look& look) {
  return std::make_unique<ListViewPeer>(list, parent, look);
}

}  // namespace win32
