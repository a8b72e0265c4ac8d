// The text list: an ordered list of lines loaded from and saved to a text file.
// Loading splits at CR LF, LF or CR; an empty line between two breaks is an empty string; a
// final break starts no further line. A zero byte is an ordinary character of its line, so a
// rewrite loses nothing after it. A file that starts with a byte-order mark is read in that
// encoding (base/encoding.h). Saving writes every line in 1251 followed by CR LF, the last one
// included; no lines give an empty file.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace base {

using Lines = std::vector<std::string>;

Lines splitLines(std::string_view text);
std::string joinLines(const Lines& lines);

Lines loadLines(const std::string& name);
void saveLines(const std::string& name, const Lines& lines);

}  // namespace base
