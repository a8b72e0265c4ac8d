// The make-up read from any paste: it never fails, and what it read is written back as a text
// that reads back to the same make-up, whole when its code fits its archives and no name has
// two contents.
#include "mods/makeup.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <utility>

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
  // A name (letter case aside) that comes again with another size or digest.
  std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> contents;
  bool oneContentEach = true;
  for (const auto& a : m.archives) {
    auto [it, first] = contents.try_emplace(mods::FoldCase(a.file), a.size, a.digest);
    oneContentEach = oneContentEach && (first || it->second == std::pair(a.size, a.digest));
  }
  check(again->twice.empty() == oneContentEach, "a name with two contents is named");
  check(again->intact ==
            (knownGame && oneContentEach && mods::SetCode(mods::SetDigest(records)) == m.code),
        "whole exactly when its code fits and no name has two contents");
  return 0;
}
