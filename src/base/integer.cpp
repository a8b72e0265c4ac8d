/*
 * Turns a setting's text into a 32-bit number in one pass from left to right: blanks, sign,
 * prefix, then digits gathered in 64 bits. Every fault ends in the same throw, which quotes the
 * whole text.
 */
#include "base/integer.h"

#include <cstdint>

#include "base/error.h"

namespace base {

namespace {

int digitValue(char c, int base) {
  int v = c >= '0' && c <= '9'   ? c - '0'
          : c >= 'a' && c <= 'f' ? c - 'a' + 10
          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                 : 99;
  // The 99 lies above both bases, so one comparison refuses foreign characters as well as 'a' in a
  // decimal number.
  return v < base ? v : -1;
}

}  // namespace

int StrToInt(const std::string& text) {
  auto fail = [&]() -> int { throw Error("'" + text + "' is not a valid integer value"); };
  std::size_t i = text.find_first_not_of(' ');
  if (i == std::string::npos) return fail();
  bool negative = text[i] == '-';
  if (text[i] == '-' || text[i] == '+') ++i;
  int base = 10;
  if (text.compare(i, 1, "$") == 0 || text.compare(i, 1, "x") == 0 ||
      text.compare(i, 1, "X") == 0) {
    base = 16;
    i += 1;
  } else if (text.compare(i, 2, "0x") == 0 || text.compare(i, 2, "0X") == 0) {
    base = 16;
    i += 2;
  }
  // A sign or prefix with no digit after it, such as "-" or "$", ends here.
  if (i >= text.size()) return fail();
  // Decimal stays within the signed range; hexadecimal may use all 32 bits.
  const std::uint64_t limit = base == 16 ? 0xFFFFFFFFu : negative ? 0x80000000u : 0x7FFFFFFFu;
  std::uint64_t value = 0;
  for (; i < text.size(); ++i) {
    int d = digitValue(text[i], base);
    if (d < 0) return fail();
    value = value * base + d;
    // Checked after each digit, so value stays below 2^32 before the next multiplication and
    // cannot overflow 64 bits.
    if (value > limit) return fail();
  }
  auto bits = static_cast<std::uint32_t>(value);
  // Negating unsigned bits avoids signed overflow: "-2147483648" works, and "$FFFFFFFF" gives -1.
  return static_cast<std::int32_t>(negative ? 0u - bits : bits);
}

}  // namespace base
