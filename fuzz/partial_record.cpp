// The partial file's record, read from any bytes: one that is read is within its bound, its map
// of its list's count, and written back byte for byte. Each input is also read signed with its
// right sum, so that the fields behind the sum are reached.
#include <cstddef>
#include <cstdint>
#include <string>

#include "check.h"
#include "lan/partial.h"
#include "lan/wire.h"
#include "mods/xxh3.h"

namespace {

void readBack(const std::string& bytes) {
  auto read = lan::ReadPartialRecord(bytes);
  if (!read) return;
  check(bytes.size() <= lan::kMaxPartialRecord, "within its bound");
  check(mods::FollowsTheRule(read->list), "a list by the rule");
  check(read->held.count() == read->list.digests.size(), "a map of the list's count");
  check(lan::PartialRecordBytes(*read) == bytes, "written again, it is the same bytes");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  readBack(bytes);
  lan::wire::putInt(bytes, mods::Xxh3::of(bytes), 8);
  readBack(bytes);
  return 0;
}
