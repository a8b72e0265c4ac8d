// The text list: whatever lines a load produced come back unchanged after a save and a load,
// and a text already in saved form saves back byte for byte. Decoding a marked text never
// gives more characters than it had bytes.
#include "base/textlist.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "base/encoding.h"
#include "check.h"

namespace {

// Every break a CR LF, and a final break unless the text is empty.
bool inSavedForm(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n')) return false;
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) return false;
  }
  return text.empty() || text.ends_with("\r\n");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  base::Lines lines = base::splitLines(text);
  std::string saved = base::joinLines(lines);
  check(base::splitLines(saved) == lines, "saved lines load back the same");
  if (inSavedForm(text)) check(saved == text, "a text in saved form saves back unchanged");
  check(base::decodeText(std::string(text)).size() <= text.size(), "decoding never grows");
  return 0;
}
