/*
 * Holds the rows of a report list, sorts them and shares out the column widths. A click on a title
 * goes through clickHeader() to sortBy(), which orders row indexes with less(), then rebuilds the
 * rows and carries the selection along. The sort column and direction are remembered for the next
 * click, until setRows() forgets the column. fitColumns() stands apart and uses no list state.
 */
#include "ui/listview.h"

#include <algorithm>

#include "base/cp1251.h"
#include "base/error.h"
#include "ui/form.h"

namespace ui {

namespace {

bool allDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

unsigned char folded(char c) { return cp1251::lower(static_cast<unsigned char>(c)); }

// A strict weak order: every other text before every number (an empty cell first), numbers of
// any length by their value (fewer digits without leading zeros is less), texts byte by byte.
bool less(const std::string& a, const std::string& b) {
  bool numberA = allDigits(a), numberB = allDigits(b);
  // When just one of the two is a number, a comes first exactly if b is that number.
  if (numberA != numberB) return numberB;
  if (!numberA)
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [](char x, char y) { return folded(x) < folded(y); });
  // Strips leading zeros but keeps the last digit: "007" becomes "7" and "000" becomes "0", where
  // find_first_not_of finds nothing and the size limit steps in.
  auto x = a.substr(std::min(a.find_first_not_of('0'), a.size() - 1));
  auto y = b.substr(std::min(b.find_first_not_of('0'), b.size() - 1));
  // Without leading zeros the longer number is the larger, so "9" comes before "10" with no
  // conversion that could overflow; equal lengths compare digit by digit.
  return x.size() != y.size() ? x.size() < y.size() : x < y;
}

// Lives as long as the program, because cell() and the sort hand out references to it for rows
// shorter than the column list.
const std::string kNoText;

}  // namespace

const std::string& ListView::cell(int row, int column) const {
  if (row < 0 || row >= count()) throw base::listIndexError(row);
  if (column < 0 || column >= static_cast<int>(columns_.size())) throw base::listIndexError(column);
  const ListRow& r = rows_[row];
  return column < static_cast<int>(r.size()) ? r[column] : kNoText;
}

void ListView::setRows(std::vector<ListRow> rows) {
  rows_ = std::move(rows);
  sortColumn_ = -1;
  itemIndex_ = -1;
  notify(Change::Items);
}

void ListView::sortBy(int column, bool ascending) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return;
  auto textOf = [&](const ListRow& r) -> const std::string& {
    return column < static_cast<int>(r.size()) ? r[column] : kNoText;
  };
  // Indexes are sorted instead of rows: the original position stays known for breaking ties and
  // for finding the selected row again.
  std::vector<std::size_t> order(rows_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Equal texts keep their order: the index decides between them.
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    const std::string &x = textOf(rows_[a]), &y = textOf(rows_[b]);
    // Descending swaps the comparison of the texts only; the index below still decides ties
    // upwards, so equal rows keep their order in both directions.
    if (less(x, y) || less(y, x)) return ascending ? less(x, y) : less(y, x);
    return a < b;
  });
  std::vector<ListRow> sorted;
  sorted.reserve(rows_.size());
  int newIndex = -1;
  for (std::size_t i : order) {
    // itemIndex_ still refers to the old order here; the size of sorted is the place this row is
    // about to take.
    if (static_cast<int>(i) == itemIndex_) newIndex = static_cast<int>(sorted.size());
    sorted.push_back(std::move(rows_[i]));
  }
  rows_ = std::move(sorted);
  sortColumn_ = column;
  ascending_ = ascending;
  itemIndex_ = newIndex;
  notify(Change::Items);
}

std::vector<int> fitColumns(const std::vector<int>& wanted, const std::vector<int>& least,
                            int room) {
  // least must have an entry for each one in wanted. The first column's wanted width does not
  // affect the result, as it is replaced at the end.
  std::vector<int> widths = wanted;
  if (widths.empty()) return widths;
  long long others = 0, surplus = 0;
  for (std::size_t i = 1; i < wanted.size(); ++i) {
    others += wanted[i];
    surplus += wanted[i] - std::min(wanted[i], least[i]);
  }
  // Wanted 200, 100, 150 with least 150, 60, 50 and room 300: the others want 250 but may have
  // 150, so the cut is 100, within their surplus of 40 + 100.
  long long cut = std::clamp<long long>(others - (room - least[0]), 0, surplus);
  // Each column gives up its share of the cut; the running sums round so that the shares add
  // up to the cut exactly.
  long long before = 0, taken = 0;
  for (std::size_t i = 1; i < wanted.size() && cut > 0; ++i) {
    before += wanted[i] - std::min(wanted[i], least[i]);
    // Continuing that example, upTo is 40 * 100 / 140 = 28, then 100, so the columns lose 28 and
    // 72 and end at 72 and 78. A cut above 0 implies a surplus above 0, so the division is
    // defined.
    long long upTo = before * cut / surplus;
    widths[i] -= static_cast<int>(upTo - taken);
    taken = upTo;
  }
  // When the surplus cannot cover the shortage, the first column keeps its least width and the
  // total exceeds room.
  widths[0] = static_cast<int>(std::max<long long>(least[0], room - (others - cut)));
  return widths;
}

void ListView::setItemIndex(int index) {
  if (index < -1 || index >= count()) index = -1;
  if (index == itemIndex_) return;
  itemIndex_ = index;
  notify(Change::ItemIndex);
}

void ListView::clickHeader(int column) {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return;
  asPlayer([&] {
    // After setRows() sortColumn_ is -1, which matches no column, so the first click sorts
    // ascending.
    sortBy(column, column == sortColumn_ ? !ascending_ : true);
    if (onColumnClick) onColumnClick(*this);
  });
}

void ListView::select(int index) {
  asPlayer([&] {
    setItemIndex(index);
    // Runs even when the row was already selected and setItemIndex() changed nothing.
    if (onSelect) onSelect(*this);
  });
}

void ListView::dblClick() { fire(onDblClick); }

}  // namespace ui
