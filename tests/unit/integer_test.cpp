#include "base/integer.h"

#include <gtest/gtest.h>

#include "base/digits.h"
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

// The launcher's own formats read sizes up to the largest 64-bit value: one past a limit is
// refused, never wrapped round to a small number.
TEST(Decimal, ReadsUpToItsLimitAndRefusesOnePast) {
  constexpr std::uint64_t kMax = UINT64_MAX;
  struct Case {
    const char* word;
    std::uint64_t max;
    std::optional<std::uint64_t> want;
  } cases[] = {
      {"18446744073709551615", kMax, kMax},
      {"18446744073709551616", kMax, std::nullopt},
      {"18446744073709551620", kMax, std::nullopt},
      {"36893488147419103232", kMax, std::nullopt},  // 2^65
      {"99999999999999999999", kMax, std::nullopt},
      {"018446744073709551615", kMax, std::nullopt},  // 21 digits
      {"1073741824", 1u << 30, 1u << 30},
      {"1073741825", 1u << 30, std::nullopt},
      {"5", 5, 5},
      {"7", 5, std::nullopt},  // a digit above the limit itself
      {"9", 0, std::nullopt},
      {"0", 0, 0},
      {"", kMax, std::nullopt},
      {"1a", kMax, std::nullopt},
      {"-1", kMax, std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(base::decimal(c.word, c.max), c.want) << c.word;
}

}  // namespace
