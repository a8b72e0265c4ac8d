/*
 * The chain from archives to code: SetRecord turns each into bytes, SetDigest hashes the records
 * in the order given, and SetCode spells the result's top bits.
 */
#include "mods/modset.h"

#include "base/cp1251.h"
#include "mods/xxh3.h"

namespace mods {

namespace {

constexpr char kCrockford[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

}  // namespace

std::string FoldCase(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = static_cast<char>(cp1251::lower(static_cast<unsigned char>(c)));
  return folded;
}

std::string SetRecord(const Archive& archive) {
  std::string record = FoldCase(archive.file);
  record += '\0';
  for (int i = 0; i < 8; ++i) record += static_cast<char>((archive.digest >> (8 * i)) & 0xFF);
  return record;
}

std::uint64_t SetDigest(const std::vector<Archive>& archives) {
  Xxh3 hash;
  for (const auto& archive : archives) hash.update(SetRecord(archive));
  return hash.digest();
}

std::string SetCode(std::uint64_t setDigest) {
  std::string code;
  for (int i = 0; i < 8; ++i) {
    if (i == 4) code += '-';
    // The shift runs from 59 down to 24, so i = 0 takes bits 63 to 59 and i = 7 bits 28 to 24.
    code += kCrockford[(setDigest >> (59 - 5 * i)) & 31];
  }
  return code;
}

}  // namespace mods
