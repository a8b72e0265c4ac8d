// A list view in report mode: titled columns over rows of texts, one selected row at most,
// sorted by a click on a column's title.
//
// Event rules:
// - setRows, sortBy and setItemIndex from code run no handler. setRows shows the rows in the
//   order given and leaves them unsorted, with nothing selected.
// - clickHeader(c) is the player clicking column c's title: the rows sort by that column,
//   ascending, or the other way round when they were already sorted by it; the selected row
//   stays selected; then onColumnClick runs under the guard.
// - select(i) is the player selecting row i; onSelect then runs under the guard.
// - dblClick() is the player double-clicking a row; onDblClick runs under the guard. A key
//   pressed in the list goes to onKeyDown first, Enter included.
// - Sorting puts any texts but digits first, in Windows-1251 byte order, letter case aside
//   (ASCII and Cyrillic), then the texts of digits by their value as numbers; rows with equal
//   texts keep their order.
#pragma once

#include <vector>

#include "ui/control.h"

namespace ui {

struct ListColumn {
  std::string title;
  int width = 80;  // in pixels at 96 dpi
};

using ListRow = std::vector<std::string>;

class ListView : public Control {
 public:
  struct Args {
    Rect bounds = {};
    int tabOrder = 0;
    std::vector<ListColumn> columns;
    Handler onColumnClick = {};
    Handler onSelect = {};
    Handler onDblClick = {};
    KeyDownHandler onKeyDown = {};
    std::vector<MenuItem> popupMenu = {};
  };
  ListView(Control& parent, std::string name, Args args)
      : Control(&parent, std::move(name), args.bounds, args.tabOrder),
        onColumnClick(std::move(args.onColumnClick)),
        onSelect(std::move(args.onSelect)),
        onDblClick(std::move(args.onDblClick)),
        columns_(std::move(args.columns)) {
    onKeyDown = std::move(args.onKeyDown);
    popupMenu = std::move(args.popupMenu);
  }
  Kind kind() const override { return Kind::ListView; }

  const std::vector<ListColumn>& columns() const { return columns_; }
  const std::vector<ListRow>& rows() const { return rows_; }
  int count() const { return static_cast<int>(rows_.size()); }
  // A row's text in a column; empty where the row has fewer texts. Throws the list-index
  // error for a row or column that does not exist.
  const std::string& cell(int row, int column) const;
  // Replaces every row.
  void setRows(std::vector<ListRow> rows);
  // The column the rows are sorted by, -1 for none.
  int sortColumn() const { return sortColumn_; }
  bool sortAscending() const { return ascending_; }
  void sortBy(int column, bool ascending);
  int itemIndex() const { return itemIndex_; }
  void setItemIndex(int index);

  Handler onColumnClick;  // fired by clickHeader()
  Handler onSelect;       // fired by select()
  Handler onDblClick;     // fired by dblClick()
  void clickHeader(int column);
  void select(int index);
  void dblClick();

 private:
  std::vector<ListColumn> columns_;
  std::vector<ListRow> rows_;
  int sortColumn_ = -1;
  bool ascending_ = true;
  int itemIndex_ = -1;
};

// The columns' widths in pixels for rows `room` pixels wide, from the width each column's
// widest text wants (its title's included) and its least width (its design width): every
// column but the first as wide as its texts, the first with the room they leave. Where they
// leave it less than its least width, the others give up what they want beyond their own least
// width (or their texts', where narrower) in proportion, as far as that goes; a cut text shows
// whole in its tip.
std::vector<int> fitColumns(const std::vector<int>& wanted, const std::vector<int>& least,
                            int room);

}  // namespace ui
