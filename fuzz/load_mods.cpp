// The mod merge. The bytes up to the first zero byte are the content of "patch"; the pieces
// after it, each ended by the next zero byte or the end, are the archive names found.
// Every found name is listed and nothing else is; an entry is checked exactly when "patch"
// names it; a name "patch" does not name is listed once; and a name is listed more often than
// it was found only when "patch" names it twice or more.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "base/textlist.h"
#include "check.h"
#include "mods/mods.h"

namespace {

std::vector<std::string> foundNames(std::string_view rest) {
  std::vector<std::string> names;
  for (std::size_t start = 0;;) {
    std::size_t end = rest.find('\0', start);
    names.emplace_back(rest.substr(start, end - start));
    if (end == std::string_view::npos) return names;
    start = end + 1;
  }
}

std::map<std::string, int> tally(const std::vector<std::string>& names) {
  std::map<std::string, int> count;
  for (const auto& name : names) ++count[name];
  return count;
}

int countOf(const std::map<std::string, int>& count, const std::string& name) {
  auto it = count.find(name);
  return it == count.end() ? 0 : it->second;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::size_t zero = bytes.find('\0');
  base::Lines patch = base::splitLines(bytes.substr(0, zero));
  std::vector<std::string> found;
  if (zero != std::string_view::npos) found = foundNames(bytes.substr(zero + 1));

  check(mods::LoadMods(found, std::nullopt).empty(), "no patch file lists no mods");
  std::vector<mods::Mod> list = mods::LoadMods(found, patch);

  std::vector<std::string> named;  // the patch's first line is the game's own archive
  for (std::size_t i = 1; i < patch.size(); ++i) named.push_back(mods::Cut(patch[i]));
  auto foundCount = tally(found), namedCount = tally(named);
  std::map<std::string, int> listedCount;
  for (const auto& mod : list) {
    ++listedCount[mod.name];
    check(foundCount.contains(mod.name), "every entry is a found name");
    check(mod.checked == namedCount.contains(mod.name), "checked exactly when patch names it");
  }
  for (const auto& [name, times] : foundCount) {
    int listed = countOf(listedCount, name);
    check(listed >= 1, "every found name is listed");
    if (!namedCount.contains(name)) check(listed == 1, "an unnamed name is listed once");
    if (listed > times) check(countOf(namedCount, name) >= 2, "extra copies come from repeats");
  }
  return 0;
}
