#include "launch/stats.h"

#include <utility>

#include "base/cp1251.h"

namespace launch {

namespace {

// s without its characters from position `from` (counted from 1), `count` of them; a range
// past the end stops there.
std::string without(std::string s, std::size_t from, std::size_t count) {
  if (from <= s.size()) s.erase(from - 1, count);
  return s;
}

}  // namespace

std::string FlipDate(const std::string& s) {
  std::string a = without(without(s, 1, 2), 4, 8);
  std::string b = without(s, 3, 4);
  std::string w = b + a;
  std::string x = without(w, 3, 8);
  std::string y = without(w, 1, 2);
  return y + "." + x;
}

std::string CompNameText(std::u16string_view name) {
  std::string out;
  for (std::size_t i = 0; i < name.size(); ++i) {
    char32_t c = name[i];
    // A pair of surrogates is one character; a lone one is none that 1251 has.
    bool pair = c >= 0xD800 && c < 0xDC00 && i + 1 < name.size() && name[i + 1] >= 0xDC00 &&
                name[i + 1] < 0xE000;
    if (pair) ++i;
    auto byte = pair ? std::nullopt : cp1251::fromUnicode(c);
    out += byte ? static_cast<char>(*byte) : kNameStandIn;
  }
  return out;
}

std::string XmlStr(bool dateWanted, bool nameWanted, bool textWanted, const std::string& E,
                   const std::string& D, const std::string& C) {
  const std::pair<bool, const std::string*> pieces[] = {
      {dateWanted, &D}, {nameWanted, &C}, {textWanted && !E.empty(), &E}};
  std::string name;
  bool any = false;
  for (const auto& [wanted, piece] : pieces) {
    if (!wanted) continue;
    if (any) name += '_';
    name += *piece;
    any = true;
  }
  return any ? name + ".xml " : "fo_stats.xml ";
}

}  // namespace launch
