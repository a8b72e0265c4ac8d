// Windows-1251, the code page of every text inside the launcher.
// Russian literals are written as UTF-8 and turned into 1251 bytes at compile time:
//   std::string_view s = "Запуск"_cp;
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace cp1251 {

// Unicode code points of the bytes 0x80 to 0xBF; 0 where the code page has no character.
inline constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

// The 1251 byte for a code point, or none when the code page lacks it.
constexpr std::optional<unsigned char> fromUnicode(char32_t c) {
  if (c < 0x80) return static_cast<unsigned char>(c);
  if (c >= 0x0410 && c <= 0x044F) return static_cast<unsigned char>(c - 0x0410 + 0xC0);
  for (std::size_t i = 0; i < kHigh.size(); ++i)
    if (kHigh[i] != 0 && kHigh[i] == c) return static_cast<unsigned char>(0x80 + i);
  return std::nullopt;
}

// The code point of a 1251 byte; U+FFFD for the one byte without a character (0x98).
constexpr char32_t toUnicode(unsigned char b) {
  if (b < 0x80) return b;
  if (b >= 0xC0) return 0x0410 + (b - 0xC0);
  char16_t c = kHigh[b - 0x80];
  return c != 0 ? c : 0xFFFD;
}

namespace detail {

constexpr char32_t lowerLetter(char32_t c) {
  if (c >= U'А' && c <= U'Я') return c + 0x20;
  if (c >= 0x0400 && c <= 0x040F) return c + 0x50;  // Ё, Ђ, Є, І, Ї, Ў and the rest
  if (c == 0x0490) return 0x0491;                   // Ґ
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  return c;
}

inline constexpr std::array<unsigned char, 256> kLower = [] {
  std::array<unsigned char, 256> table{};
  for (int b = 0; b < 256; ++b) {
    auto lower = fromUnicode(lowerLetter(toUnicode(static_cast<unsigned char>(b))));
    table[b] = lower ? *lower : static_cast<unsigned char>(b);
  }
  return table;
}();

static_assert(kLower[0xC0] == 0xE0 && kLower[0xA8] == 0xB8 && kLower[0xA5] == 0xB4 &&
              kLower['Z'] == 'z' && kLower[0xE0] == 0xE0);

}  // namespace detail

// A byte in lower case: the ASCII letters and every Cyrillic letter of the code page.
constexpr unsigned char lower(unsigned char b) { return detail::kLower[b]; }

namespace detail {

// One UTF-8 sequence from s at i; advances i. Malformed input stops the compilation.
constexpr char32_t decodeUtf8(const char* s, std::size_t& i) {
  auto b = static_cast<unsigned char>(s[i++]);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0) throw "malformed UTF-8 in a literal";
  char32_t c = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i++]) & 0x3F);
  return c;
}

template <std::size_t N>
struct Utf8Literal {
  char bytes[N]{};
  consteval Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) bytes[i] = s[i];
  }
  constexpr std::size_t count() const {
    std::size_t n = 0;
    for (std::size_t i = 0; i + 1 < N;) decodeUtf8(bytes, i), ++n;
    return n;
  }
};

template <Utf8Literal S>
struct Encoded {
  static constexpr std::size_t size = S.count();
  static constexpr std::array<char, size + 1> bytes = [] {
    std::array<char, size + 1> out{};
    std::size_t o = 0;
    for (std::size_t i = 0; i + 1 < sizeof(S.bytes);) {
      auto b = fromUnicode(decodeUtf8(S.bytes, i));
      if (!b) throw "character outside Windows-1251 in a literal";
      out[o++] = static_cast<char>(*b);
    }
    return out;
  }();
};

}  // namespace detail

// A literal's 1251 bytes; it converts to std::string and std::string_view where one is needed.
struct Text {
  std::string_view view;
  operator std::string() const { return std::string(view); }
  constexpr operator std::string_view() const { return view; }
};
inline std::string operator+(const std::string& a, Text b) { return a + std::string(b.view); }
inline std::string operator+(Text a, const std::string& b) { return std::string(a.view) + b; }
inline bool operator==(const std::string& a, Text b) { return a == b.view; }

namespace literals {
template <detail::Utf8Literal S>
consteval Text operator""_cp() {
  return {{detail::Encoded<S>::bytes.data(), detail::Encoded<S>::size}};
}
}  // namespace literals

}  // namespace cp1251

using cp1251::literals::operator""_cp;
