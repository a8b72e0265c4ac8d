// The text list: an ordered list of lines loaded from and saved to a text file.
// Loading splits at CR LF, LF or CR; a zero byte ends the text; an empty line between two
// breaks is an empty string; a final break starts no further line. Saving writes every line
// followed by CR LF, the last one included; no lines give an empty file.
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
