// Failed expectations show the program's Russian texts readably: a text with bytes above
// ASCII is printed as GoogleTest prints it, then as Windows-1251 read into UTF-8. It covers
// both sides of EXPECT_EQ and the like on a string, a string view, a vector of strings and a
// "…"_cp literal. Every unit test file gets it (tests/unit/CMakeLists.txt).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "base/cp1251.h"

namespace russian_printer {

inline std::string utf8(std::string_view text) {
  std::string out;
  for (unsigned char b : text) {
    char32_t c = cp1251::toUnicode(b);
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

inline std::string shown(std::string_view text) {
  std::string out = testing::PrintToString(std::string(text));
  if (std::any_of(text.begin(), text.end(), [](char c) { return c & 0x80; }))
    out += " (as Windows-1251: \"" + utf8(text) + "\")";
  return out;
}

}  // namespace russian_printer

// The two sides of a failed comparison, whatever the other side is.
namespace testing::internal {

template <typename Other>
class FormatForComparison<std::string, Other> {
 public:
  static std::string Format(const std::string& text) { return russian_printer::shown(text); }
};

template <typename Other>
class FormatForComparison<std::string_view, Other> {
 public:
  static std::string Format(std::string_view text) { return russian_printer::shown(text); }
};

template <typename Other>
class FormatForComparison<std::vector<std::string>, Other> {
 public:
  static std::string Format(const std::vector<std::string>& texts) {
    std::string out = "{";
    for (std::size_t i = 0; i < texts.size(); ++i)
      out += (i ? ", " : " ") + russian_printer::shown(texts[i]);
    return out + (texts.empty() ? "}" : " }");
  }
};

}  // namespace testing::internal

namespace cp1251 {

// A "…"_cp literal on either side of an expectation.
inline void PrintTo(Text text, std::ostream* os) { *os << russian_printer::shown(text.view); }

}  // namespace cp1251
