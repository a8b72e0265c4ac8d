// The make-up read from any paste: it never fails, and what it read is written back as a text
// that reads back to the same make-up, whole when its code fits its archives.
#include "mods/makeup.h"

#include <cstddef>
#include <cstdint>
#include <string>

#include "check.h"
#include "mods/modset.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto read = mods::ReadMakeup(text);
  if (!read) return 0;
  const mods::Makeup& m = read->makeup;
  check(m.archives.size() + m.game.size() <= 100000, "no more records than any folder holds");
  auto again = mods::ReadMakeup(mods::MakeupText(m));
  check(again.has_value(), "the text written is found again");
  check(again->makeup == m, "and reads back to the same make-up");
  std::vector<mods::Archive> records;
  for (const auto& a : m.archives) records.push_back({a.file, a.digest});
  bool knownGame = true;
  for (const auto& g : m.game)
    knownGame = knownGame && (mods::IsBaseArchive(mods::FoldCase(g.file)) ||
                              mods::FoldCase(g.file) == "flatout2.exe");
  check(again->intact == (knownGame && mods::SetCode(mods::SetDigest(records)) == m.code),
        "whole exactly when its code fits");
  return 0;
}
