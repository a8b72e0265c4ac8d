// The numbers of the launcher's own text formats: unsigned decimal words, and 64-bit values as
// 16 hexadecimal digits; and the words of their lines, one blank apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace base {

// Decimal digits alone, at most max; none for anything else.
std::optional<std::uint64_t> decimal(std::string_view word, std::uint64_t max);
// Exactly 16 hexadecimal digits, of either case.
std::optional<std::uint64_t> hex16(std::string_view word);
// 16 upper-case hexadecimal digits.
std::string hexText(std::uint64_t value);
// The next word up to a blank, taken off the front of a line with the blank.
std::string_view takeWord(std::string_view& line);

}  // namespace base
