/*
 * Converts between a file's text and its lines; loading decodes before it splits, so the breaks
 * are sought in decoded text.
 */
#include "base/textlist.h"

#include "base/encoding.h"
#include "base/files.h"

namespace base {

Lines splitLines(std::string_view text) {
  Lines lines;
  std::size_t start = 0;
  // Ending at the text's size is what keeps a final break from adding a line: "a\r\n" gives one
  // line.
  while (start < text.size()) {
    std::size_t end = text.find_first_of("\r\n", start);
    if (end == std::string_view::npos) {
      lines.emplace_back(text.substr(start));
      break;
    }
    lines.emplace_back(text.substr(start, end - start));
    // CR LF must be skipped as a pair, or its LF would add an empty line.
    start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
  }
  return lines;
}

std::string joinLines(const Lines& lines) {
  std::string text;
  for (const auto& line : lines) text += line + "\r\n";
  return text;
}

Lines loadLines(const std::string& name) { return splitLines(decodeText(readFile(name))); }

void saveLines(const std::string& name, const Lines& lines) { saveFile(name, joinLines(lines)); }

}  // namespace base
