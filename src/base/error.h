// The launcher's error: a Windows-1251 text for the default error report.
#pragma once

#include <stdexcept>
#include <string>

namespace base {

class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& text) : std::runtime_error(text) {}
};

}  // namespace base

namespace base {

// The error of asking a list for an entry it does not have.
inline Error listIndexError(int index) {
  return Error("List index out of bounds (" + std::to_string(index) + ")");
}

}  // namespace base
