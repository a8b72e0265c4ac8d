// The names that another launcher may send for an archive: each kind of fault, and the names
// that pass although they look close to one.
#include "mods/archivename.h"

#include <gtest/gtest.h>

#include "base/cp1251.h"

namespace {

using mods::NameFault;

// Several names carry two faults, so the table also fixes which one is told. "a.bfs:stream" and
// "a.bfs\r\n" do not end in .bfs, yet the answer is Colon and Character; NotArchive is given only
// where none of those applies. A change to the order of the checks shows up here.
TEST(ArchiveName, EachFaultIsToldAndPlainNamesPass) {
  using namespace std::string_literals;
  // The name is a std::string so that "a\0b.bfs"s keeps all its 7 characters; a plain literal
  // would end at the zero and test "a" instead. "a\x98" stands apart from "b.bfs" because a hex
  // escape would take the b as one more digit. For short names the bound is a stem of 8
  // characters: "track~12" has exactly 8 and is told, "long name~1" has 11 and passes.
  struct Case {
    std::string name;
    NameFault fault;
  } cases[] = {
      {"tracks.bfs", NameFault::None},
      {"Машины 2024.BFS"_cp, NameFault::None},
      {"a.b.bfs", NameFault::None},
      {"console.bfs", NameFault::None},  // a device's name only before the first dot
      {"com10.bfs", NameFault::None},
      {"lpt.bfs", NameFault::None},
      {"my patch1.bfs", NameFault::None},
      {"", NameFault::Empty},
      {".bfs", NameFault::Empty},
      {"mods\\a.bfs", NameFault::Separator},
      {"mods/a.bfs", NameFault::Separator},
      {"\\\\server\\share\\a.bfs", NameFault::Separator},
      {"..", NameFault::Parent},
      {"..bfs", NameFault::Parent},
      {"a..bfs", NameFault::Parent},
      {"C:a.bfs", NameFault::Colon},
      {"a.bfs:stream", NameFault::Colon},
      {"a.bfs::$DATA", NameFault::Colon},
      {"con.bfs", NameFault::Device},
      {"CON.bfs", NameFault::Device},
      {"nul.tar.bfs", NameFault::Device},
      {"aux .bfs", NameFault::Device},
      {"Com1.bfs", NameFault::Device},
      {"lpt9.bfs", NameFault::Device},
      {"com0.bfs", NameFault::Device},
      {"prn.bfs", NameFault::Device},
      {"conout$.bfs", NameFault::Device},
      {"a<b.bfs", NameFault::Character},
      {"a>b.bfs", NameFault::Character},
      {"a\"b.bfs", NameFault::Character},
      {"a|b.bfs", NameFault::Character},
      {"a?.bfs", NameFault::Character},
      {"*.bfs", NameFault::Character},
      {"a\tb.bfs", NameFault::Character},
      {"a\0b.bfs"s, NameFault::Character},
      {"a.bfs\r\n", NameFault::Character},
      {"a.bfs.", NameFault::NotArchive},  // Windows would drop the dot
      {"a.bfs ", NameFault::NotArchive},
      {"a.exe", NameFault::NotArchive},
      {"Zandrel.exe", NameFault::NotArchive},
      {"patch", NameFault::NotArchive},
      {"bfs", NameFault::NotArchive},
      {"patch1.bfs", NameFault::GameArchive},
      {"PATCH1.BFS", NameFault::GameArchive},
      {"fo2a.bfs", NameFault::GameArchive},
      {"Fo2B.bfs", NameFault::GameArchive},
      {"fo2c.bfs", NameFault::GameArchive},
      {"a\x98"
       "b.bfs",
       NameFault::Character},
      {"ABCDEF~1.BFS", NameFault::ShortName},
      {"track~12.bfs", NameFault::ShortName},
      {"~1.bfs", NameFault::ShortName},
      {"tracks~1a.bfs", NameFault::None},
      {"long name~1.bfs", NameFault::None},  // longer than a short name's stem
      {"tracks~.bfs", NameFault::None},
  };
  // EXPECT rather than ASSERT lets the other names be tried after one fails, and the message says
  // which name it was.
  for (const auto& c : cases)
    EXPECT_EQ(mods::ArchiveNameFault(c.name), c.fault) << "name \"" << c.name << "\"";
}

}  // namespace
