#include "mods/modset.h"

#include <array>

#include "base/cp1251.h"
#include "mods/xxh3.h"

namespace mods {

namespace {

constexpr char32_t lowerLetter(char32_t c) {
  if (c >= U'А' && c <= U'Я') return c + 0x20;
  if (c >= 0x0400 && c <= 0x040F) return c + 0x50;  // Ё, Ђ, Є, І, Ї, Ў and the rest
  if (c == 0x0490) return 0x0491;                   // Ґ
  if (c >= 'A' && c <= 'Z') return c + 0x20;
  return c;
}

constexpr std::array<unsigned char, 256> kLower = [] {
  std::array<unsigned char, 256> table{};
  for (int b = 0; b < 256; ++b) {
    auto lower = cp1251::fromUnicode(lowerLetter(cp1251::toUnicode(static_cast<unsigned char>(b))));
    table[b] = lower ? *lower : static_cast<unsigned char>(b);
  }
  return table;
}();

static_assert(kLower[0xC0] == 0xE0 && kLower[0xA8] == 0xB8 && kLower[0xA5] == 0xB4 &&
              kLower['Z'] == 'z' && kLower[0xE0] == 0xE0);

constexpr char kCrockford[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

}  // namespace

std::string FoldCase(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = static_cast<char>(kLower[static_cast<unsigned char>(c)]);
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
    code += kCrockford[(setDigest >> (59 - 5 * i)) & 31];
  }
  return code;
}

}  // namespace mods
