// A count with its Russian noun in the form the count takes: 1 файл, 2 файла, 5 файлов, 11
// файлов, 21 файл. Every counted word of the program's texts goes through it.
#pragma once

#include <string>
#include <string_view>

namespace base {

// Which form a count's noun takes: 0 as after 1, 1 as after 2, 2 as after 5. A word that
// agrees with the count, such as "нужен" or "нужно" before it, takes the form too.
inline int pluralForm(long long n) {
  long long tens = n % 100, ones = n % 10;
  return (tens >= 11 && tens <= 14) ? 2 : ones == 1 ? 0 : (ones >= 2 && ones <= 4) ? 1 : 2;
}

// one, few and many are the forms after 1, 2 and 5, in Windows-1251.
inline std::string counted(long long n, std::string_view one, std::string_view few,
                           std::string_view many) {
  const std::string_view forms[] = {one, few, many};
  return std::to_string(n) + " " + std::string(forms[pluralForm(n)]);
}

}  // namespace base
