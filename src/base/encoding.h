// The encodings that players' editors save text files in. A byte-order mark selects UTF-8,
// UTF-16LE or UTF-16BE; such a text is then held as Windows-1251 like every other text, with
// "?" for a character that 1251 lacks. A text without a mark is 1251 already.
#pragma once

#include <string>
#include <string_view>

namespace base {

// A file's bytes as 1251 text: decoded when a byte-order mark starts them, else unchanged.
std::string decodeText(std::string bytes);

// UTF-16 as 1251 text, for the system's wide names and messages.
std::string fromUtf16(std::u16string_view text);

}  // namespace base
