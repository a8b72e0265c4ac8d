// A count with its Russian noun in the form the count takes: 1 файл, 2 файла, 5 файлов, 11
// файлов, 21 файл. Every counted word of the program's texts goes through it.
#pragma once

#include <string>
#include <string_view>

namespace base {

// one, few and many are the forms after 1, 2 and 5, in Windows-1251.
inline std::string counted(long long n, std::string_view one, std::string_view few,
                           std::string_view many) {
  long long tens = n % 100, ones = n % 10;
  std::string_view word = (tens >= 11 && tens <= 14) ? many
                          : ones == 1                ? one
                          : (ones >= 2 && ones <= 4) ? few
                                                     : many;
  return std::to_string(n) + " " + std::string(word);
}

}  // namespace base
