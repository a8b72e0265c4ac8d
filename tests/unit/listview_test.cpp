/*
 * Exercises the list view's sorting, selection and cell access with no real window, then the
 * function that divides a list's width among its columns. The fixture holds a two-column list and
 * counts the runs of its click and selection handlers, which tells a player's actions
 * (clickHeader, select) apart from calls made by code (sortBy, setItemIndex). Each setRows starts
 * a scenario afresh, since it drops both the sort and the selection. The width cases are a plain
 * table of inputs and results and need no list.
 */
#include "ui/listview.h"

#include <gtest/gtest.h>

#include "base/cp1251.h"
#include "base/error.h"
#include "counting_peer.h"
#include "fake_services.h"
#include "ui/form.h"

namespace {

struct ListViewTest : testing::Test {
  FakeServices services;
  ui::Form form{services, "Form", {.caption = "Test", .clientWidth = 100, .clientHeight = 100}};
  ui::ListView list{form, "ListView1", {.columns = {{"name", 100}, {"place", 40}}}};
  int clicks = 0, selections = 0;
  void SetUp() override {
    list.onColumnClick = [&](ui::Control&) { ++clicks; };
    list.onSelect = [&](ui::Control&) { ++selections; };
  }
  // Reads the texts back through cell() in the order the rows now stand, so a comparison checks
  // the visible order and not the rows as they were given.
  std::vector<std::string> column(int c) {
    std::vector<std::string> texts;
    for (int r = 0; r < list.count(); ++r) texts.push_back(list.cell(r, c));
    return texts;
  }
};

TEST_F(ListViewTest, AClickOnATitleSortsByThatColumnAndASecondOneTurnsTheOrderOver) {
  struct Case {
    std::vector<ui::ListRow> rows;
    int column;
    std::vector<std::string> ascending;  // the column's texts after the first click
  } cases[] = {
      // Digits compare as numbers, whatever their length or leading zeros.
      {{{"a", "10"}, {"b", "9"}, {"c", "100"}, {"d", "011"}}, 1, {"9", "10", "011", "100"}},
      {{{"a", "12345678901234567890123"}, {"b", "99"}}, 1, {"99", "12345678901234567890123"}},
      // Text and an empty cell: byte order, the empty one first; a short row has empty cells.
      {{{"b", "1"}, {"a"}, {"", "2"}}, 0, {"", "a", "b"}},
      {{{"x", "2"}, {"y"}, {"z", "-"}}, 1, {"", "-", "2"}},
      // Letter case aside, ASCII and Cyrillic in Windows-1251 byte order.
      {{{"в"_cp}, {"А"_cp}, {"б"_cp}}, 0, {"А"_cp, "б"_cp, "в"_cp}},
      {{{"patch1.bfs"}, {"Flatout2.exe"}, {"a.bfs"}}, 0, {"a.bfs", "Flatout2.exe", "patch1.bfs"}},
  };
  for (const auto& c : cases) {
    list.setRows(c.rows);
    // The first click must sort ascending even though the case before left the list descending, at
    // times by this same column: setRows has to have dropped the old sort.
    list.clickHeader(c.column);
    EXPECT_EQ(column(c.column), c.ascending);
    EXPECT_EQ(list.sortColumn(), c.column);
    EXPECT_TRUE(list.sortAscending());
    list.clickHeader(c.column);
    auto descending = c.ascending;
    // A plain reversal is right here because no case has equal texts in its sorted column; ties
    // would keep their first order instead.
    std::reverse(descending.begin(), descending.end());
    EXPECT_EQ(column(c.column), descending);
    EXPECT_FALSE(list.sortAscending());
  }
  EXPECT_EQ(clicks, 2 * static_cast<int>(std::size(cases)));
}

TEST_F(ListViewTest, EqualTextsKeepTheirOrderAndTheSelectedRowStaysSelected) {
  list.setRows({{"a", "2"}, {"b", "1"}, {"c", "2"}, {"d", "1"}});
  list.select(2);  // "c"
  list.clickHeader(1);
  // Ascending by place gives b1 d1 a2 c2, so the selected "c" moves from row 2 to row 3; the
  // selection follows the row, not the index.
  EXPECT_EQ(column(0), (std::vector<std::string>{"b", "d", "a", "c"}));
  EXPECT_EQ(list.itemIndex(), 3);
  list.clickHeader(1);  // the other way round, ties still in their first order
  EXPECT_EQ(column(0), (std::vector<std::string>{"a", "c", "b", "d"}));
  EXPECT_EQ(list.itemIndex(), 1);
  list.clickHeader(0);  // another column starts ascending
  EXPECT_EQ(column(0), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_TRUE(list.sortAscending());
}

// Sorting needs a strict weak order: "9" < "10" < "1a" < "9" would sort the same rows
// differently depending on the order they came in.
TEST_F(ListViewTest, TextsSortTheSameFromAnyFirstOrderWithNumbersAfterTheRest) {
  struct Case {
    const char* what;
    std::vector<std::string> sorted;
  } cases[] = {
      {"numbers beside texts that start with digits", {"1a", "9a", "9", "10", "10", "2024"}},
      {"names of mods", {"", "Tracks_Winter", "zz.bfs", "9", "2024"}},
      {"leading zeros and letter case", {"a", "B", "c", "7", "08", "010"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> texts = c.sorted;
    // next_permutation goes through all the orders only when it starts from the smallest one, so
    // the texts are first put in byte order, which differs from the order the list should show.
    std::sort(texts.begin(), texts.end());
    do {
      std::vector<ui::ListRow> rows;
      for (const auto& t : texts) rows.push_back({t});
      list.setRows(rows);
      list.sortBy(0, true);
      // An assertion that ends the test, since one wrong comparison could otherwise report
      // hundreds of orders.
      ASSERT_EQ(column(0), c.sorted) << "from " << ::testing::PrintToString(texts);
    } while (std::next_permutation(texts.begin(), texts.end()));
  }
}

TEST_F(ListViewTest, CodeRunsNoHandlerAndNewRowsComeUnsortedWithNothingSelected) {
  CountingPeer peer;
  list.attach(&peer);
  list.setRows({{"b"}, {"a"}});
  list.sortBy(0, true);
  list.setItemIndex(1);
  list.setItemIndex(1);  // unchanged: nothing reaches the peer
  list.setItemIndex(5);  // out of range: nothing selected
  EXPECT_EQ(list.itemIndex(), -1);
  // The four updates are setRows, sortBy, the first setItemIndex(1) and setItemIndex(5), which
  // clears the selection.
  EXPECT_EQ(peer.updates, 4);
  EXPECT_EQ(clicks + selections, 0);
  list.clickHeader(0);
  list.setRows({{"z"}, {"y"}});
  EXPECT_EQ(list.sortColumn(), -1);
  EXPECT_EQ(list.itemIndex(), -1);
  EXPECT_EQ(column(0), (std::vector<std::string>{"z", "y"}));
  // The peer is a local that dies with this test body, while the list belongs to the fixture and
  // lives on, so it must let go of the peer first.
  list.attach(nullptr);
}

TEST_F(ListViewTest, APlayerSelectionRunsItsHandlerAndADisabledListTakesNone) {
  list.setRows({{"a"}, {"b"}});
  list.select(1);
  EXPECT_EQ(list.itemIndex(), 1);
  EXPECT_EQ(selections, 1);
  list.setEnabled(false);
  list.select(0);
  list.clickHeader(0);
  EXPECT_EQ(list.itemIndex(), 1);
  // Still the one selection made while the list was enabled.
  EXPECT_EQ(selections + clicks, 1);
  EXPECT_EQ(list.sortColumn(), -1);
}

TEST_F(ListViewTest, ACellOutsideTheTableIsAListIndexErrorAndATitleOutsideIsNoClick) {
  list.setRows({{"a", "1"}});
  EXPECT_THROW(list.cell(1, 0), base::Error);
  EXPECT_THROW(list.cell(0, 2), base::Error);
  EXPECT_THROW(list.cell(-1, 0), base::Error);
  list.clickHeader(2);
  list.clickHeader(-1);
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(list.sortColumn(), -1);
}

}  // namespace

namespace {

// The third case in numbers: with the first column at its least, 200, the others want 100 + 300 in
// the 200 left, so 200 must go. Their surplus over their least is 20 and 200, so they give up 18
// and 182 and become 82 and 118. A column wanted narrower than its least, such as 50 against 64,
// has no surplus and keeps its wanted width.
TEST(FitColumns, TheFirstColumnTakesWhatTheOthersLeaveAndTheyShrinkOnlyToTheirLeast) {
  struct Case {
    const char* what;
    std::vector<int> wanted, least;
    int room;
    std::vector<int> widths;
  } cases[] = {
      {"all fit: the first fills the rest", {100, 50, 80}, {200, 60, 90}, 500, {370, 50, 80}},
      {"a narrow list cuts the first down to its least, then the others' surplus",
       {300, 50, 250, 90},
       {200, 64, 160, 90},
       563,
       {200, 50, 223, 90}},
      {"the others' cut is shared by their surplus and adds up exactly",
       {300, 100, 300},
       {200, 80, 100},
       400,
       {200, 82, 118}},
      {"no column goes below its least, however narrow the list",
       {300, 300},
       {200, 250},
       300,
       {200, 250}},
      {"one column fills the list", {120}, {100}, 300, {300}},
      {"none", {}, {}, 300, {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ui::fitColumns(c.wanted, c.least, c.room), c.widths) << c.what;
}

}  // namespace
