#include "mods/archivename.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "mods/mods.h"
#include "mods/modset.h"

namespace mods {

namespace {

// Windows takes these for devices whatever follows the first dot, and blanks before it.
bool isDevice(std::string_view name) {
  std::string base = FoldCase(name.substr(0, name.find('.')));
  while (!base.empty() && base.back() == ' ') base.pop_back();
  for (const char* device : {"con", "prn", "aux", "nul", "conin$", "conout$"})
    if (base == device) return true;
  return base.size() == 4 && (base.starts_with("com") || base.starts_with("lpt")) &&
         base[3] >= '0' && base[3] <= '9';
}

bool forbidden(char c) {
  return static_cast<unsigned char>(c) < 32 || static_cast<unsigned char>(c) == 0x98 ||
         std::string_view("<>\"|?*").find(c) != std::string_view::npos;
}

// A stem of at most eight bytes with "~" and digits at its end, as Windows makes for a long
// name: opened by that name, another archive's file would be overwritten.
bool isShortName(std::string_view stem) {
  auto tilde = stem.rfind('~');
  return stem.size() <= 8 && tilde != std::string_view::npos && tilde + 1 < stem.size() &&
         std::all_of(stem.begin() + tilde + 1, stem.end(),
                     [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

NameFault ArchiveNameFault(std::string_view name) {
  constexpr std::string_view kExtension = ".bfs";
  if (name.find_first_of("\\/") != std::string_view::npos) return NameFault::Separator;
  if (name.find("..") != std::string_view::npos) return NameFault::Parent;
  if (name.find(':') != std::string_view::npos) return NameFault::Colon;
  if (std::any_of(name.begin(), name.end(), forbidden)) return NameFault::Character;
  if (name.size() < kExtension.size() ||
      FoldCase(name.substr(name.size() - kExtension.size())) != kExtension)
    return name.empty() ? NameFault::Empty : NameFault::NotArchive;
  if (name.size() == kExtension.size()) return NameFault::Empty;
  if (isDevice(name)) return NameFault::Device;
  std::string folded = FoldCase(name);
  if (std::any_of(std::begin(kGameArchives), std::end(kGameArchives),
                  [&](const char* game) { return folded == game; }))
    return NameFault::GameArchive;
  if (isShortName(name.substr(0, name.size() - kExtension.size()))) return NameFault::ShortName;
  return NameFault::None;
}

}  // namespace mods
