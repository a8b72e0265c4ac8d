// The digest file read from any bytes: it never fails, reads only the writer's own text, and
// what it read is written back byte for byte.
#include <cstddef>
#include <cstdint>
#include <string>

#include "check.h"
#include "mods/digestfile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto read = mods::ReadDigests(text);
  if (!read) return 0;
  check(read->size() <= size / 40, "each record takes a line of its own");
  check(mods::DigestText(*read) == text, "the text read is the one its records give");
  check(mods::ReadDigests(text) == read, "and reads to the same records again");
  return 0;
}
