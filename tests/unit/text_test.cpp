/*
 * Checks the conversion between Unicode and Windows-1251, in literals and byte by byte, and the
 * closing dot of error reports.
 */
#include <gtest/gtest.h>

#include "base/cp1251.h"
#include "ui/form.h"

TEST(Cp1251, LiteralsBecomeWindows1251Bytes) {
  std::string_view s = "Запуск"_cp;
  EXPECT_EQ(s, "\xC7\xE0\xEF\xF3\xF1\xEA");
  EXPECT_EQ(std::string_view("Ёё№ Zz"_cp), "\xA8\xB8\xB9 Zz");
  EXPECT_EQ(std::string_view(""_cp), "");
}

TEST(Cp1251, EveryByteRoundTripsThroughUnicode) {
  // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would not
  // end.
  for (int b = 0; b < 256; ++b) {
    if (b == 0x98) continue;  // the one byte without a character
    auto back = cp1251::fromUnicode(cp1251::toUnicode(static_cast<unsigned char>(b)));
    ASSERT_TRUE(back.has_value()) << b;
    EXPECT_EQ(*back, b);
  }
  EXPECT_EQ(cp1251::toUnicode(0x98), U'\uFFFD');
  EXPECT_FALSE(cp1251::fromUnicode(U'\u0450').has_value());
  EXPECT_FALSE(cp1251::fromUnicode(U'\U0001F600').has_value());
}

// The last byte is compared as unsigned: the final letter of "Файл" is 0xEB, above the dot's 0x2E,
// but as a signed char it would be negative and get no dot.
TEST(ErrorReport, AppendsADotAfterBytesAboveTheDot) {
  struct Case {
    std::string message, shown;
  } cases[] = {
      {"List index out of bounds (10)", "List index out of bounds (10)"},
      {"'1 ' is not a valid integer value", "'1 ' is not a valid integer value."},
      {"Stream write error", "Stream write error."},
      {"ends with a dot.", "ends with a dot."},
      {"ends with a blank ", "ends with a blank "},
      {"Файл"_cp, "Файл."_cp},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::errorReportText(c.message), c.shown) << c.message;
}
