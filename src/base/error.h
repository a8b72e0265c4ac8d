// The launcher's error: a Windows-1251 text for the default error report.
#pragma once

#include <algorithm>
#include <exception>
#include <new>
#include <stdexcept>
#include <string>

#include "base/cp1251.h"

namespace base {

// What a zero byte of a file's line shows as in an error's text: "¤" in Windows-1251. The
// text goes on as a C string, which would end at the zero byte.
inline constexpr char kZeroMark = '\xA4';

// A text with each zero byte shown as kZeroMark.
inline std::string withZeroMarks(std::string text) {
  std::replace(text.begin(), text.end(), '\0', kZeroMark);
  return text;
}

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& text) : std::runtime_error(withZeroMarks(text)) {}
};

}  // namespace base

namespace base {

#ifdef _WIN32
// The system's words for a Win32 or Winsock error code, as 1251.
std::string systemReason(unsigned long error);
#endif

// The error of asking a list for an entry it does not have.
inline Error listIndexError(int index) {
  return Error("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace base

namespace base {

// The words for an error caught as a whole, as a worker's answer carries it.
inline std::string errorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return "не хватает памяти"_cp;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "неизвестная ошибка"_cp;
}

}  // namespace base
