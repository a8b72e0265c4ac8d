// The mod-set code: eight characters that players read out to each other to see that they load
// the same archives in the same order. A published format, the same in every version:
//   archive digest  XXH3-64, seed 0, of the archive's whole content
//   record          the file name lower-cased (ASCII and Windows-1251 letters), as 1251 bytes;
//                   one 0x00 byte; the archive digest as 8 little-endian bytes
//   set digest      XXH3-64, seed 0, over the records in load order, "patch1.bfs" first
//   code            the set digest's top 40 bits, most significant first, as 8 Crockford
//                   base32 digits, split 4-4 by a hyphen: "XXXX-XXXX"
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mods {

struct Archive {
  std::string file;  // the name as "patch" writes it
  std::uint64_t digest = 0;
};

// A name with ASCII and Windows-1251 letters lower-cased.
std::string FoldCase(std::string_view name);

std::string SetRecord(const Archive& archive);
std::uint64_t SetDigest(const std::vector<Archive>& archives);
// "XXXX-XXXX" from a set digest.
std::string SetCode(std::uint64_t setDigest);

}  // namespace mods
