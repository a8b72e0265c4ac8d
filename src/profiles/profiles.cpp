#include "profiles/profiles.h"

#include "base/cp1251.h"
#include "base/files.h"

namespace profiles {

namespace {

constexpr std::size_t kNameOffset = 4;

// The game names its save files with the Windows separator; the native build uses its own.
#ifdef _WIN32
constexpr const char* kSaveFolder = "Savegame\\";
#else
constexpr const char* kSaveFolder = "Savegame/";
#endif

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// The name's code units before the terminator, or none when the bytes end first.
std::optional<std::u16string> nameUnits(std::string_view bytes) {
  std::u16string units;
  for (std::size_t i = kNameOffset; i < bytes.size(); i += 2) {
    auto low = static_cast<unsigned char>(bytes[i]);
    // A missing high byte counts as 0: a last low byte of 0 still terminates.
    auto high = i + 1 < bytes.size() ? static_cast<unsigned char>(bytes[i + 1]) : 0;
    auto unit = static_cast<char16_t>(low | high << 8);
    if (unit == 0) return units;
    units.push_back(unit);
  }
  return std::nullopt;
}

std::string toWindows1251(std::u16string_view units) {
  std::string text;
  for (std::size_t i = 0; i < units.size(); ++i) {
    if (isHighSurrogate(units[i]) && i + 1 < units.size() && isLowSurrogate(units[i + 1])) {
      ++i;  // a pair is one character, and none of those is in the code page
      text += '?';
      continue;
    }
    auto byte = cp1251::fromUnicode(units[i]);
    text += byte ? static_cast<char>(*byte) : '?';
  }
  return text;
}

}  // namespace

std::optional<std::string> PlayerName(std::string_view bytes) {
  auto units = nameUnits(bytes);
  if (!units) return std::nullopt;
  return toWindows1251(*units);
}

std::string SaveFile(int slot) {
  return std::string(kSaveFolder) + "player00" + std::to_string(slot) + ".sav";
}

std::optional<std::string> ProfEntry(int slot) {
  std::string number = std::to_string(slot);
  std::string file = SaveFile(slot);
  if (!base::fileExists(file)) return number;
  auto name = PlayerName(base::readFile(file, false));
  if (!name) return std::nullopt;
  return number + " (" + *name + ")";
}

}  // namespace profiles
