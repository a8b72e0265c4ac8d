// The temporary files of a save: each save's own name, and other processes' files left alone.
#include "base/files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>

#include "faulty_files.h"
#include "game_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(TempFiles, OtherProcessesTemporaryFilesAreLeftAlone) {
  GameFolder folder;
  // A file of the old naming, and one of another launcher saving at the same time.
  GameFolder::write("config.cfg.tmp", "theirs");
  GameFolder::write("config.cfg.4242-0.tmp", "theirs too");
  GameFolder::write("config.cfg", "old");
  base::saveFile("config.cfg", "new");
  EXPECT_EQ(GameFolder::read("config.cfg"), "new");
  EXPECT_EQ(GameFolder::read("config.cfg.tmp"), "theirs");
  EXPECT_EQ(GameFolder::read("config.cfg.4242-0.tmp"), "theirs too");
  EXPECT_EQ(GameFolder::names(),
            (std::set<std::string>{"config.cfg", "config.cfg.tmp", "config.cfg.4242-0.tmp"}));
}

TEST(TempFiles, ATakenNameIsPassedOverForAnotherOfItsOwn) {
  struct Case {
    int taken;
    bool saved;
  } cases[] = {{0, true}, {1, true}, {5, true}, {99, true}, {100, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.taken) + " names taken");
    GameFolder folder;
    GameFolder::write("patch", "old");
    std::vector<std::string> tried;
    std::string error;
    {
      FaultyFiles faults({Fault::NameTaken, 0, c.taken});
      try {
        base::saveFile("patch", "new");
      } catch (const base::Error& e) {
        error = e.what();
      }
      tried = faults.created;
    }
    EXPECT_EQ(GameFolder::read("patch"), c.saved ? "new" : "old");
    EXPECT_EQ(GameFolder::names(), std::set<std::string>{"patch"});
    EXPECT_EQ(error, c.saved ? ""
                             : "Cannot create file \"" + base::fullPath("patch") + "\". " +
                                   std::strerror(EEXIST));
    // Names of this folder, of this process, each tried once.
    EXPECT_EQ(std::set<std::string>(tried.begin(), tried.end()).size(), tried.size());
    for (const auto& name : tried) {
      EXPECT_TRUE(name.starts_with("patch." + std::to_string(base::processId()) + "-")) << name;
      EXPECT_TRUE(name.ends_with(".tmp")) << name;
    }
  }
}

}  // namespace
