/*
 * Converts UTF-8 and UTF-16 text to Windows-1251, one byte per character. decodeText picks a
 * decoder by the leading mark and drops the mark; the decoders reduce their input to code points,
 * which put() turns into bytes. Malformed input does not throw: it becomes U+FFFD, which 1251
 * lacks, and so ends up as "?".
 */
#include "base/encoding.h"

#include "base/cp1251.h"

namespace base {

namespace {

constexpr char kMissing = '?';

void put(std::string& out, char32_t c) {
  auto b = cp1251::fromUnicode(c);
  out += b ? static_cast<char>(*b) : kMissing;
}

bool isSurrogate(char32_t c) { return c >= 0xD800 && c <= 0xDFFF; }

// One UTF-8 sequence at i, advancing i; a malformed one is a single byte without a character.
char32_t nextUtf8(std::string_view s, std::size_t& i) {
  auto lead = static_cast<unsigned char>(s[i++]);
  if (lead < 0x80) return lead;
  // Zero covers stray continuation bytes (0x80 to 0xBF) and 0xC0 and 0xC1, which could only start
  // overlong forms.
  int extra = lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : 0;
  if (lead > 0xF4 || extra == 0 || i + extra > s.size()) return 0xFFFD;
  // The mask keeps the lead's payload bits. For E2 80 94, extra is 2 and the mask 0x0F: 0x02 grows
  // to 0x80, then 0x2014, the dash that 1251 holds at 0x97.
  char32_t c = lead & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    auto b = static_cast<unsigned char>(s[i + k]);
    if ((b & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (b & 0x3F);
  }
  constexpr char32_t kShortest[] = {0, 0x80, 0x800, 0x10000};
  if (c < kShortest[extra] || c > 0x10FFFF || isSurrogate(c)) return 0xFFFD;
  i += extra;
  return c;
}

std::string fromUtf8(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) put(out, nextUtf8(s, i));
  return out;
}

std::string fromUtf16Bytes(std::string_view s, bool bigEndian) {
  std::u16string units(s.size() / 2, u'\0');
  for (std::size_t k = 0; k < units.size(); ++k) {
    auto first = static_cast<unsigned char>(s[2 * k]),
         second = static_cast<unsigned char>(s[2 * k + 1]);
    units[k] = static_cast<char16_t>(bigEndian ? first << 8 | second : second << 8 | first);
  }
  std::string out = fromUtf16(units);
  if (s.size() % 2) out += kMissing;  // half a character at the end
  return out;
}

}  // namespace

std::string fromUtf16(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t c = text[i];
    // A pair stands for one character beyond 1251; a lone half is none at all.
    bool pair = c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
                text[i + 1] <= 0xDFFF;
    if (pair) ++i;
    // For a pair c is still its first half, so both cases put one "?".
    put(out, isSurrogate(c) ? 0xFFFD : c);
  }
  return out;
}

std::string decodeText(std::string bytes) {
  std::string_view s = bytes;
  if (s.starts_with("\xEF\xBB\xBF")) return fromUtf8(s.substr(3));
  if (s.starts_with("\xFF\xFE")) return fromUtf16Bytes(s.substr(2), false);
  if (s.starts_with("\xFE\xFF")) return fromUtf16Bytes(s.substr(2), true);
  return bytes;
}

}  // namespace base
