// The stats export file name and the date piece that goes into it.
#pragma once

#include <string>
#include <string_view>

namespace launch {

// Rearranges a short date text: a day.month.year date becomes year.month.day. Other layouts
// come out scrambled, and are used as they come.
std::string FlipDate(const std::string& s);

// The computer's name as the system gives it, in UTF-16, as 1251 text for the stats file name:
// each character that Windows-1251 lacks becomes kNameStandIn, which a file name may hold.
inline constexpr char kNameStandIn = '_';
std::string CompNameText(std::u16string_view name);

// The stats file name from its wanted pieces: the date D, the computer's name C and the extra
// text E (E only when not empty). Always ends with ".xml ", blank included.
std::string XmlStr(bool dateWanted, bool nameWanted, bool textWanted, const std::string& E,
                   const std::string& D, const std::string& C);

}  // namespace launch
