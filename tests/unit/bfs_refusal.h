// The archive reader's verdict on a header as a text, for the tests of the reader and of the
// archives shaped against it.
#pragma once

#include <string>
#include <string_view>

#include "mods/bfs.h"

// The reason the reader refuses the header with, or "" when it reads it.
inline std::string refusal(std::string_view header) {
  try {
    mods::ParseBfs(header);
    return "";
  } catch (const mods::BfsError& e) {
    return e.what();
  }
}
