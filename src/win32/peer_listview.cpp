// The list view's peer: a standard list view in report mode, whole rows selected, the sorted
// column marked by an arrow in its title. The control holds no texts of its own: it asks for
// those it shows, so a list of any length fills at once. The columns are sized to their texts
// at each fill, within the list's width; a cell that its column cuts shows whole in a tip,
// whose window is made when the pointer first moves over the list.
#include <algorithm>
#include <numeric>
#include <utility>

#include "ui/listview.h"
#include "win32/keys.h"
#include "win32/peers_internal.h"
#include "win32/text.h"

namespace win32 {

namespace {

class ListViewPeer : public WindowPeer {
 public:
  ListViewPeer(ui::ListView& list, HWND parent, const Look& look)
      : WindowPeer(list), list_(list), look_(look) {
    registerCommonClasses<ICC_LISTVIEW_CLASSES>();
    adopt(createChild(WC_LISTVIEWW, list,
                      LVS_REPORT | LVS_OWNERDATA | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_TABSTOP |
                          visibleEnabled(list),
                      WS_EX_CLIENTEDGE, parent, look),
          look.font);
    SendMessageW(hwnd_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
    for (std::size_t c = 0; c < list.columns().size(); ++c) addColumn(static_cast<int>(c), look);
    fill();
  }

  LRESULT notify(NMHDR* header) override {
    auto* change = reinterpret_cast<NMLISTVIEW*>(header);
    if (header->code == LVN_GETDISPINFOW) {
      showCell(reinterpret_cast<NMLVDISPINFOW*>(header)->item);
    } else if (header->code == NM_DBLCLK) {
      if (reinterpret_cast<NMITEMACTIVATE*>(header)->iItem >= 0) list_.dblClick();
    } else if (header->code == LVN_COLUMNCLICK) {
      list_.clickHeader(change->iSubItem);
    } else if (header->code == LVN_ITEMCHANGED && !echoing() && (change->uChanged & LVIF_STATE) &&
               ((change->uNewState ^ change->uOldState) & LVIS_SELECTED)) {
      int selected = static_cast<int>(SendMessageW(hwnd_, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
      if (selected != list_.itemIndex()) list_.select(selected);
    }
    return 0;
  }

  // The tip follows the pointer from cell to cell; Enter is the list's own, so that the dialog
  // keys do not take it.
  bool filter(UINT msg, WPARAM wparam, LPARAM lparam, LRESULT& result) override {
    if (msg == WM_MOUSEMOVE) showTip(POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
    if (wantEnter(*this, msg, wparam, lparam, result)) return true;
    if (!reportKey(list_, msg, wparam, lparam)) return false;
    result = 0;
    return true;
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
    // Kept in a local because pszText points into it until the insert message returns.
    std::wstring title = widen(list_.columns()[c].title);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.cx = look.scale(list_.columns()[c].width);
    column.pszText = title.data();
    column.iSubItem = c;
    SendMessageW(hwnd_, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
  }

  void fill() {
    tipCell_ = {-1, -1};  // the next move shows the new rows' tip
    quietly([&] {
      SendMessageW(hwnd_, LVM_SETITEMCOUNT, list_.count(), 0);
      fitColumns();
      showSortArrows();
      InvalidateRect(hwnd_, nullptr, TRUE);
    });
    showSelection();
  }

  // The longest texts by their letters are measured, enough to find the widest in a
  // proportional font without measuring every row.
  static constexpr std::size_t kMeasured = 16;

  int textWidth(const std::string& text) {
    std::wstring wide = widen(text);
    return static_cast<int>(
        SendMessageW(hwnd_, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(wide.c_str())));
  }

  // What a column's texts want: the widest of its longest cells with the cell's margins, or its
  // title with the title's margins and sort arrow.
  int wantedWidth(int column) {
    std::vector<const std::string*> texts;
    texts.reserve(list_.rows().size());
    for (int r = 0; r < list_.count(); ++r) texts.push_back(&list_.cell(r, column));
    std::size_t n = std::min(texts.size(), kMeasured);
    std::partial_sort(
        texts.begin(), texts.begin() + n, texts.end(),
        [](const std::string* a, const std::string* b) { return a->size() > b->size(); });
    int widest = textWidth(list_.columns()[column].title) + look_.scale(kTitleMargin - kCellMargin);
    for (std::size_t i = 0; i < n; ++i) widest = std::max(widest, textWidth(*texts[i]));
    return widest + look_.scale(kCellMargin);
  }

  void fitColumns() {
    int columns = static_cast<int>(list_.columns().size());
    std::vector<int> wanted, least;
    for (int c = 0; c < columns; ++c) {
      wanted.push_back(wantedWidth(c));
      least.push_back(look_.scale(list_.columns()[c].width));
    }
    RECT rc{};
    GetClientRect(hwnd_, &rc);
    int room = rc.right;
    // The vertical scroll bar that these rows will need takes its room already.
    bool scrolls = list_.count() > SendMessageW(hwnd_, LVM_GETCOUNTPERPAGE, 0, 0);
    if (scrolls && !(GetWindowLongW(hwnd_, GWL_STYLE) & WS_VSCROLL))
      room -= GetSystemMetrics(SM_CXVSCROLL);
    std::vector<int> widths = ui::fitColumns(wanted, least, room);
    for (int c = 0; c < columns; ++c) SendMessageW(hwnd_, LVM_SETCOLUMNWIDTH, c, widths[c]);
  }

  // The tip's one tool covers the list; its text is the pointed cell's when its column cuts it,
  // none otherwise, which shows no tip.
  void showTip(POINT at) {
    if (!tips_) {
      tips_ = createTips(GetAncestor(hwnd_, GA_ROOT), look_.scale(600));
      TTTOOLINFOW tool = toolOf(hwnd_, 0);
      SendMessageW(tips_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    }
    LVHITTESTINFO hit{};
    hit.pt = at;
    SendMessageW(hwnd_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit));
    std::pair<int, int> cell{hit.iItem, hit.iSubItem};
    if (hit.iItem < 0 || hit.iItem >= list_.count()) cell = {-1, -1};
    if (cell == tipCell_) return;
    tipCell_ = cell;
    std::wstring text;
    if (cell.first >= 0) {
      const std::string& shown = list_.cell(cell.first, cell.second);
      int width = static_cast<int>(SendMessageW(hwnd_, LVM_GETCOLUMNWIDTH, cell.second, 0));
      if (textWidth(shown) + look_.scale(kCellMargin) > width) text = widen(shown);
    }
    SendMessageW(tips_, TTM_POP, 0, 0);
    TTTOOLINFOW tool = toolOf(hwnd_, 0);
    tool.lpszText = text.data();
    SendMessageW(tips_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
  }

  // The text of a cell the control shows, cut to its buffer.
  void showCell(LVITEMW& item) {
    if (!(item.mask & LVIF_TEXT) || !item.pszText || item.cchTextMax <= 0) return;
    // Emptied first, so that a row or column out of range shows as blank.
    item.pszText[0] = L'\0';
    if (item.iItem < 0 || item.iItem >= list_.count() || item.iSubItem < 0 ||
        item.iSubItem >= static_cast<int>(list_.columns().size()))
      return;
    std::wstring text = widen(list_.cell(item.iItem, item.iSubItem));
    // One place is kept for the terminator: with a buffer of 260, a text of 300 is cut to 259 and
    // the null goes to index 259.
    std::size_t n = std::min<std::size_t>(text.size(), item.cchTextMax - 1);
    text.copy(item.pszText, n);
    item.pszText[n] = L'\0';
  }

  void showSortArrows() {
    HWND header = reinterpret_cast<HWND>(SendMessageW(hwnd_, LVM_GETHEADER, 0, 0));
    for (int c = 0; c < static_cast<int>(list_.columns().size()); ++c) {
      HDITEMW item{};
      item.mask = HDI_FORMAT;
      SendMessageW(header, HDM_GETITEMW, c, reinterpret_cast<LPARAM>(&item));
      // Only the arrow bits are cleared, so the title keeps its alignment and the formerly sorted
      // column loses its arrow.
      item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
      if (c == list_.sortColumn()) item.fmt |= list_.sortAscending() ? HDF_SORTUP : HDF_SORTDOWN;
      SendMessageW(header, HDM_SETITEMW, c, reinterpret_cast<LPARAM>(&item));
    }
  }

  void showSelection() {
    quietly([&] {
      LVITEMW none{};
      none.stateMask = LVIS_SELECTED;
      // Index -1 addresses all rows. The mask names only the selected bit, so the focus stays
      // where it was.
      SendMessageW(hwnd_, LVM_SETITEMSTATE, -1, reinterpret_cast<LPARAM>(&none));
      int index = list_.itemIndex();
      // Leaves just the lambda; with no entry selected, the cleared state stands.
      if (index < 0) return;
      LVITEMW item{};
      item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
      item.state = LVIS_SELECTED | LVIS_FOCUSED;
      SendMessageW(hwnd_, LVM_SETITEMSTATE, index, reinterpret_cast<LPARAM>(&item));
      // FALSE also scrolls a partly visible row fully into view.
      SendMessageW(hwnd_, LVM_ENSUREVISIBLE, index, FALSE);
    });
  }

  // A cell's text and a title's have these margins at 96 dpi, as the control draws them; a
  // title's include its sort arrow.
  static constexpr int kCellMargin = 14, kTitleMargin = 30;

  ui::ListView& list_;
  const Look& look_;
  HWND tips_ = nullptr;
  std::pair<int, int> tipCell_{-1, -1};  // the row and column the tip shows, -1 for none
};

}  // namespace

constexpr KindPeer kListViewPeersList[] = {
    {ui::Kind::ListView, makePeerAs<ListViewPeer, ui::ListView>},
};
const std::span<const KindPeer> kListViewPeers = kListViewPeersList;

}  // namespace win32
