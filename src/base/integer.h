// Integer conversion as the settings file needs it: optional leading blanks, an optional sign,
// then decimal digits within the signed 32-bit range, or hexadecimal digits after "$", "x" or
// "0x" (either case). Anything else throws "'<text>' is not a valid integer value".
#pragma once

#include <string>

namespace base {

int StrToInt(const std::string& text);

}  // namespace base
