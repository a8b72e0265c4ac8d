// A zip archive that comes out byte for byte the same from the same files: the entries in the
// order given, one time for all of them, no owner, permissions or extra time stamps.
// Names are stored in the DOS Cyrillic code page (866), which the system's own zip folders read
// on a Russian Windows 7 and later, with their UTF-8 form beside them for every other tool.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zipfile {

struct Entry {
  std::string name;  // UTF-8, no folders
  std::string content;
};

// The DOS date and time fields of a moment, read in UTC.
struct DosTime {
  std::uint16_t time;
  std::uint16_t date;
};
// Throws std::runtime_error outside 1980 to 2107, the years the fields can hold.
DosTime dosTime(std::int64_t unixTime);

// A UTF-8 name in code page 866. Throws std::runtime_error for a letter the code page lacks
// or for bytes that are not UTF-8.
std::string dosName(const std::string& utf8);

// The archive's bytes, each entry deflated unless that makes it larger. Throws
// std::runtime_error for a bad name (empty, with a folder, or as dosName), a time out of range or
// more than a plain zip holds.
std::string archive(const std::vector<Entry>& entries, std::int64_t unixTime);

}  // namespace zipfile
