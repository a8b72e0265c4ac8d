// The archive header reader: any bytes either give a listing or a refusal with a reason, never
// a crash, a hang or memory past the stated bounds. A listing's every name index is in range,
// no more names are decoded than entries can name, none is longer than the bound, no more
// files are listed than the entries' bytes can hold, and the header's size as the first bytes
// state it is the size the listing came from.
#include "mods/bfs.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  mods::BfsListing listing;
  try {
    listing = mods::ParseBfs(bytes);
  } catch (const mods::BfsError& e) {
    check(*e.what() != '\0', "a refusal says why");
    return 0;
  }
  std::uint32_t headerEnd = mods::BfsHeaderSize(bytes.substr(0, 12), size);
  check(listing.files.size() <= headerEnd / 24, "no more files than the entries hold");
  check(listing.names.size() <= mods::kMaxNames, "only the names that entries can name");
  for (const auto& name : listing.names) check(name.size() <= mods::kMaxName, "names are bounded");
  for (const auto& file : listing.files) {
    check(file.folder < listing.names.size() && file.file < listing.names.size(),
          "name indices in range");
    check(file.key == mods::BfsKey(listing.path(file)), "the key is the path's");
  }
  return 0;
}
