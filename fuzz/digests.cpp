// The digest file read from any bytes: it never fails, reads only the writer's own text, and
// what it read is written back byte for byte. Each input is also read signed with its right
// sum, so that the records' parse sees bytes that got past the sum.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/digits.h"
#include "check.h"
#include "mods/digestfile.h"
#include "mods/xxh3.h"

namespace {

void readBack(const std::string& text) {
  auto read = mods::ReadDigests(text);
  if (!read) return;
  check(read->size() <= text.size() / 40, "each record takes a line of its own");
  check(mods::DigestText(*read) == text, "the text read is the one its records give");
  check(mods::ReadDigests(text) == read, "and reads to the same records again");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  readBack(text);
  readBack(text + "sum " + base::hexText(mods::Xxh3::of(text)) + "\r\n");
  return 0;
}
