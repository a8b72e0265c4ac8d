#include "base/cp1251.h"

#include <gtest/gtest.h>

TEST(Cp1251, LiteralsBecomeWindows1251Bytes) {
  std::string_view s = "Запуск"_cp;
  EXPECT_EQ(s, "\xC7\xE0\xEF\xF3\xF1\xEA");
  EXPECT_EQ(std::string_view("Ёё№ Zz"_cp), "\xA8\xB8\xB9 Zz");
  EXPECT_EQ(std::string_view(""_cp), "");
}

TEST(Cp1251, EveryByteRoundTripsThroughUnicode) {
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
