// The file reader: a file cut, grown or rewritten while it is read no longer has the stamp it
// was opened with.
#include "base/filestream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <vector>

#include "game_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(FileReader, TellsAChangeMadeWhileItReads) {
  struct Case {
    const char* what;
    std::function<void()> change;
    bool unchanged;
  } cases[] = {
      {"left alone", [] {}, true},
      {"cut", [] { fs::resize_file("a.bfs", 3); }, false},
      {"grown", [] { fs::resize_file("a.bfs", 9000); }, false},
      {"rewritten at its size",
       [] {
         GameFolder::write("a.bfs", std::string(8000, 'y'));
         fs::last_write_time("a.bfs", fs::last_write_time("a.bfs") + std::chrono::seconds(2));
       },
       false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder folder;
    GameFolder::write("a.bfs", std::string(8000, 'x'));
    base::FileReader reader("a.bfs");
    ASSERT_TRUE(reader.stamp());
    std::vector<char> buffer(1000);
    EXPECT_EQ(reader.read(buffer), 1000u);
    c.change();
    EXPECT_EQ(reader.unchanged(), c.unchanged);
  }
}

}  // namespace
