// Player names from save files: whatever the bytes, a name never holds a zero byte, which
// would cut the profile item short in every control and in the game's command line.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"
#include "profiles/profiles.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto name = profiles::PlayerName({reinterpret_cast<const char*>(data), size});
  if (name) check(name->find('\0') == std::string::npos, "a name holds no zero byte");
  return 0;
}
