// The entry of a list of fixed-height rows under a point, from the list's top index and row
// height: LB_ITEMFROMPOINT gives the index in 16 bits, so past 65,535 entries a click or a
// drag there would hit an entry 65,536 places up.
#pragma once

namespace win32 {

// The entry at client row y of a list showing entry top first, rows of height each, count
// entries and a client area of clientHeight pixels; -1 above, below the entries or beyond.
constexpr int entryAtRow(int top, int height, int count, int clientHeight, int y) {
  if (height <= 0 || top < 0 || y < 0 || y >= clientHeight) return -1;
  long long at = top + static_cast<long long>(y / height);
  return at < count ? static_cast<int>(at) : -1;
}

}  // namespace win32
