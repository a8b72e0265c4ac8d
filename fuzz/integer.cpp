// Integer conversion: a failure says exactly which text it refused, and plain decimal text
// (an optional "-" and digits) converts as the standard library's parser reads it.
#include "base/integer.h"

#include <charconv>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "base/error.h"
#include "check.h"

namespace {

bool isPlainDecimal(const std::string& text) {
  std::size_t digits = text.starts_with('-') ? 1 : 0;
  if (digits == text.size()) return false;
  for (std::size_t i = digits; i < text.size(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

}  // namespace

// Any exception other than base::Error escapes, and libFuzzer counts it as a crash.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  std::optional<int> value;
  try {
    value = base::StrToInt(text);
  } catch (const base::Error& e) {
    // The whole text, each zero byte shown as its mark.
    std::string expected = "'" + base::withZeroMarks(text) + "' is not a valid integer value";
    check(e.what() == expected, "the refusal names the whole text");
  }
  if (!isPlainDecimal(text)) return 0;
  std::int32_t expected = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), expected);
  bool inRange = error == std::errc() && end == text.data() + text.size();
  check(value.has_value() == inRange, "plain decimal converts exactly when in range");
  if (value) check(*value == expected, "plain decimal converts to its value");
  return 0;
}
