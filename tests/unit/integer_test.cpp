/*
 * Pins down which texts convert to an int and the exact words of the refusal. A refused text must
 * throw base::Error; getting past the call is itself a failure.
 */
#include "base/integer.h"

#include <gtest/gtest.h>

#include "base/error.h"

namespace {

TEST(StrToInt, ReadsDecimalAndHexadecimal) {
  // Hexadecimal may fill all 32 bits, so $FFFFFFFF wraps to -1, while decimal 2147483648 is
  // refused. Leading spaces are skipped, but not a tab or a trailing space.
  struct Case {
    std::string text;
    int value;
  } good[] = {
      {"0", 0},
      {"-1", -1},
      {"+7", 7},
      {"  12", 12},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"$1F", 31},
      {"x1f", 31},
      {"X10", 16},
      {"0x10", 16},
      {"0XfF", 255},
      {"-$10", -16},
      {"$FFFFFFFF", -1},
      {"007", 7},
  };
  for (const auto& c : good) EXPECT_EQ(base::StrToInt(c.text), c.value) << c.text;
  for (std::string bad : {"", " ", "1 ", "1x", "--1", "2147483648", "-2147483649", "$", "0x",
                          "$100000000", "\t1", "1.0", "+"}) {
    try {
      base::StrToInt(bad);
      ADD_FAILURE() << "'" << bad << "' converted";
    } catch (const base::Error& e) {
      EXPECT_EQ(e.what(), "'" + bad + "' is not a valid integer value");
    }
  }
}

// The refusal names the whole text: a zero byte shows as a mark, and what follows it stays.
TEST(StrToInt, ARefusedTextWithZeroBytesIsNamedWhole) {
  using namespace std::string_literals;
  // The s suffix keeps the zero bytes in the string; a plain literal would end at the first.
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"0\0\x07"s, "0\xA4\x07"},
      {"\0"s, "\xA4"},
      {"1\0\0."s, "1\xA4\xA4."},
      {"\0-1"s, "\xA4-1"},
  };
  for (const auto& c : cases) {
    try {
      base::StrToInt(c.text);
      ADD_FAILURE() << c.shown << " converted";
    } catch (const base::Error& e) {
      EXPECT_EQ(e.what(), "'" + c.shown + "' is not a valid integer value");
    }
  }
}

}  // namespace
