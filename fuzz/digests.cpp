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
  auto read = mods::ReadDigestRecords(text);
  check(mods::ReadDigests(text) == (read ? std::optional(read->digests) : std::nullopt),
        "the digests alone read as with their piece lists");
  if (!read) return;
  check(read->digests.size() + read->pieces.size() <= text.size() / 40,
        "each record takes a line of its own");
  for (const auto& p : read->pieces) check(mods::FollowsTheRule(p.list), "lists by the rule");
  check(mods::DigestText(read->digests, read->pieces) == text,
        "the text read is the one its records give");
  check(mods::ReadDigestRecords(text) == read, "and reads to the same records again");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  readBack(text);
  readBack(text + "sum " + base::hexText(mods::Xxh3::of(text)) + "\r\n");
  return 0;
}
