#include "base/digits.h"

#include <algorithm>

namespace base {

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::uint64_t> decimal(std::string_view word, std::uint64_t max) {
  if (word.empty() || word.size() > 20) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : word) {
    if (!isDigit(c)) return std::nullopt;
    unsigned d = c - '0';
    // max - d would wrap for a digit above a small max.
    if (d > max || v > (max - d) / 10) return std::nullopt;
    v = v * 10 + d;
  }
  return v;
}

std::optional<std::uint64_t> hex16(std::string_view word) {
  if (word.size() != 16) return std::nullopt;
  std::uint64_t v = 0;
  for (char c : word) {
    int d = isDigit(c)               ? c - '0'
            : (c >= 'A' && c <= 'F') ? c - 'A' + 10
            : (c >= 'a' && c <= 'f') ? c - 'a' + 10
                                     : -1;
    if (d < 0) return std::nullopt;
    v = v << 4 | static_cast<unsigned>(d);
  }
  return v;
}

std::string hexText(std::uint64_t value) {
  std::string s(16, '0');
  for (int i = 15; i >= 0; --i, value >>= 4) s[i] = "0123456789ABCDEF"[value & 15];
  return s;
}

std::string_view takeWord(std::string_view& line) {
  std::size_t end = std::min(line.find(' '), line.size());
  std::string_view word = line.substr(0, end);
  line.remove_prefix(std::min(end + 1, line.size()));
  return word;
}

}  // namespace base
