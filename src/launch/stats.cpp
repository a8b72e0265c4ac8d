#include "launch/stats.h"

#include <utility>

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
