/*
 * Checks the Windows-1251 conversions, the Russian noun forms after a count, and how failed
 * expectations print Russian text. The printer tests provoke failures on purpose and look for the
 * readable text in their messages.
 */
#include "base/cp1251.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include "base/plural.h"
#include "succeeded.h"

TEST(Cp1251, LiteralsBecomeWindows1251Bytes) {
  std::string_view s = "Запуск"_cp;
  EXPECT_EQ(s, "\xC7\xE0\xEF\xF3\xF1\xEA");
  // These three lie outside the unbroken run from А to я (0xC0 to 0xFF), so an offset alone cannot
  // convert them.
  EXPECT_EQ(std::string_view("Ёё№ Zz"_cp), "\xA8\xB8\xB9 Zz");
  EXPECT_EQ(std::string_view(""_cp), "");
}

TEST(Cp1251, EveryByteRoundTripsThroughUnicode) {
  // An int, since an unsigned char would wrap from 255 to 0 and never end the loop.
  for (int b = 0; b < 256; ++b) {
    if (b == 0x98) continue;  // the one byte without a character
    auto back = cp1251::fromUnicode(cp1251::toUnicode(static_cast<unsigned char>(b)));
    ASSERT_TRUE(back.has_value()) << b;
    EXPECT_EQ(*back, b);
  }
  EXPECT_EQ(cp1251::toUnicode(0x98), U'\uFFFD');
  // U+0450 sits between я (U+044F) and ё (U+0451) but has no Windows-1251 byte.
  EXPECT_FALSE(cp1251::fromUnicode(U'\u0450').has_value());
  EXPECT_FALSE(cp1251::fromUnicode(U'\U0001F600').has_value());
}

namespace {

TEST(Counted, TheNounTakesTheFormOfItsCount) {
  struct Case {
    long long n;
    std::string_view want;
  } cases[] = {{0, "0 файлов"_cp},   {1, "1 файл"_cp},       {2, "2 файла"_cp},
               {4, "4 файла"_cp},    {5, "5 файлов"_cp},     {11, "11 файлов"_cp},
               {12, "12 файлов"_cp}, {14, "14 файлов"_cp},   {21, "21 файл"_cp},
               {22, "22 файла"_cp},  {111, "111 файлов"_cp}, {1001, "1001 файл"_cp}};
  // The last digit decides, except after 11 to 14: 21 takes the form of 1, while 111 ends in 11
  // and takes that of 5.
  for (const auto& c : cases)
    EXPECT_EQ(base::counted(c.n, "файл"_cp, "файла"_cp, "файлов"_cp), c.want) << c.n;
}

}  // namespace

namespace {

// A failed expectation names both Russian texts as letters, not as their bytes' escapes.
TEST(RussianPrinter, AFailedExpectationShowsTheTextsAsLetters) {
  // Each check looks for one substring, so the two sides need a failure each. The expected text
  // has no _cp because the message carries UTF-8 letters.
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(std::string("Запуск"_cp), "Выход"_cp),
                          "(as Windows-1251: \"Запуск\")");
  EXPECT_NONFATAL_FAILURE(EXPECT_EQ(std::string("Запуск"_cp), "Выход"_cp),
                          "(as Windows-1251: \"Выход\")");
  EXPECT_NONFATAL_FAILURE(
      EXPECT_EQ(std::vector<std::string>{"мод"_cp}, std::vector<std::string>{"моды"_cp}),
      "(as Windows-1251: \"моды\")");
}

// A reason that means a failure, as Socket::sendTo answers, is printed with it.
TEST(RussianPrinter, AFailedOperationShowsItsReason) {
  EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(succeeded(std::optional<std::string>("нет сети"_cp))),
                          "it failed: ");
  EXPECT_NONFATAL_FAILURE(EXPECT_TRUE(succeeded(std::string("нет сети"_cp))),
                          "(as Windows-1251: \"нет сети\")");
  // No reason means success, be it an absent optional or an empty string.
  EXPECT_TRUE(succeeded(std::nullopt));
  EXPECT_TRUE(succeeded(std::string()));
}

}  // namespace
