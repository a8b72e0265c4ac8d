// The cases that the tests of the LAN's messages share: an announcement changed for a case,
// bytes refused whole, a read that fails with its reason, and the heads that every answer's
// reader calls damaged.
#pragma once

#include <string>
#include <vector>

#include "base/cp1251.h"
#include "lan/protocol.h"

// An announcement with one change made by `change`, for a table of cases.
template <class Change>
lan::Announcement changed(lan::Announcement a, Change change) {
  change(a);
  return a;
}

struct Refused {
  const char* what;
  std::string bytes;
};

struct FailedRead {
  const char* what;
  std::string bytes;  // all that comes before the other side closes
  std::string fault;
};

// An answer with another magic, another version, or the kind of another message in its place.
inline std::vector<FailedRead> damagedHeads(const std::string& answer, char otherKind,
                                            const char* other) {
  return {
      {"another magic", "ZLAX" + answer.substr(4), "ответ повреждён"_cp},
      {"another version", "ZLAN\x02" + answer.substr(5), "ответ повреждён"_cp},
      {other, "ZLAN\x01" + std::string(1, otherKind) + answer.substr(6), "ответ повреждён"_cp},
  };
}
