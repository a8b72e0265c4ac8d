// The sets file read from any bytes: it never fails, each set it reads is one the writer gives,
// and what it read is written and read back the same. Each input is also read as the lines of
// one set signed with its right sum, so that the set's parse sees bytes that got past the sum.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/digits.h"
#include "check.h"
#include "mods/setsfile.h"
#include "mods/xxh3.h"

namespace {

void readBack(const std::string& text) {
  mods::SetsRead read = mods::ReadSets(text);
  check(read.sets.size() <= mods::kMostSets, "no more sets than the bound");
  if (read.state != mods::SetsFileState::Read) {
    check(read.sets.empty(), "a file not read gives no sets");
    return;
  }
  for (const auto& set : read.sets) check(mods::Keepable(set), "each set read is one to keep");
  mods::SetsRead again = mods::ReadSets(mods::SetsText(read.sets));
  check(again.sets == read.sets, "the sets written read back the same");
  check(again.skipped == 0 && !again.cut && again.renamed == 0, "and whole");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  readBack(text);
  readBack("Zandrel mod sets v1\r\n" + text + "sum " + base::hexText(mods::Xxh3::of(text)) +
           "\r\nend 1\r\n");
  return 0;
}
