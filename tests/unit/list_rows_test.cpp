#include "win32/list_rows.h"

#include <gtest/gtest.h>

namespace {

TEST(ListRows, TheEntryUnderAPointCountsPast16Bits) {
  struct Case {
    int top, height, count, clientHeight, y, entry;
  } cases[] = {
      {0, 15, 5, 150, 0, 0},
      {0, 15, 5, 150, 14, 0},
      {0, 15, 5, 150, 15, 1},
      {0, 15, 5, 150, 74, 4},
      {0, 15, 5, 150, 75, -1},    // below the entries
      {0, 15, 5, 150, -1, -1},    // above the list
      {0, 15, 50, 150, 150, -1},  // below the client area, though entries follow
      {3, 15, 50, 150, 20, 4},
      {65530, 15, 70000, 150, 100, 65536},
      {69990, 15, 70000, 150, 149, 69999},
      {69995, 15, 70000, 150, 80, -1},
      {2147483640, 15, 2147483647, 150, 149, -1},  // no overflow near the largest index
      {0, 0, 5, 150, 10, -1},                      // a list without a row height yet
  };
  for (const auto& c : cases)
    EXPECT_EQ(win32::entryAtRow(c.top, c.height, c.count, c.clientHeight, c.y), c.entry)
        << "top " << c.top << ", y " << c.y;
}

}  // namespace
