// The saves and the listing: each save's own temporary name, other processes' files left
// alone, a held target tried again, the target's attributes kept; the wildcard of the listing
// and the flags of the ANSI conversion.
#include "base/files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

#include "base/cp1251.h"
#include "faulty_files.h"
#include "game_folder.h"

namespace {

namespace fs = std::filesystem;

// A fresh folder of one case whose file holds "old".
struct OldFile {
  GameFolder folder;
  explicit OldFile(const std::string& name) { GameFolder::write(name, "old"); }
};

// Saves "new" over a file; the error's text, "" when the save went through.
std::string saveNew(const std::string& name) {
  try {
    base::saveFile(name, "new");
  } catch (const base::Error& e) {
    return e.what();
  }
  return "";
}

// After saveNew over "old": the file holds the one or the other and nothing lies beside it; a
// refusal is the creation's error, with the system's words for that code.
void expectSavedOrKept(const std::string& name, bool saved, int code, const std::string& error) {
  EXPECT_EQ(GameFolder::read(name), saved ? "new" : "old");
  EXPECT_EQ(GameFolder::names(), std::set<std::string>{name});
  EXPECT_EQ(
      error,
      saved ? "" : "Cannot create file \"" + base::fullPath(name) + "\". " + std::strerror(code));
}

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
    int taken;   // of the save's own temporary names, by files already there
    bool saved;  // within the hundred names it tries
  } cases[] = {{0, true}, {1, true}, {5, true}, {99, true}, {100, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.taken) + " names taken");
    OldFile old("patch");
    std::vector<std::string> tried;
    std::string error;
    {
      FaultyFiles faults({Fault::NameTaken, 0, c.taken});
      error = saveNew("patch");
      tried = faults.created;
    }
    expectSavedOrKept("patch", c.saved, EEXIST, error);
    // Names of this folder, of this process, each tried once.
    EXPECT_EQ(std::set<std::string>(tried.begin(), tried.end()).size(), tried.size());
    for (const auto& name : tried) {
      EXPECT_TRUE(name.starts_with("patch." + std::to_string(base::processId()) + "-")) << name;
      EXPECT_TRUE(name.ends_with(".tmp")) << name;
    }
  }
}

// Another handle on the target (an editor, another launcher closing at the same moment) is
// waited out for about a second; then the save fails as before, the old file whole.
TEST(Replace, AHeldTargetIsTriedAgainForAboutASecond) {
  struct Case {
    int held;  // replaces refused; -1 for every one
    bool saved;
    int tries;
  } cases[] = {{0, true, 1}, {1, true, 2}, {20, true, 21}, {21, false, 21}, {-1, false, 21}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.held) + " replaces refused");
    OldFile old("config.cfg");
    FaultyFiles faults({.kind = Fault::SharingViolation, .held = c.held});
    expectSavedOrKept("config.cfg", c.saved, EBUSY, saveNew("config.cfg"));
    EXPECT_EQ(faults.replaces, c.tries);
    EXPECT_EQ(faults.paused, (c.tries - 1) * 50);
  }
  // Any other failure is not waited for.
  GameFolder folder;
  FaultyFiles faults({.kind = Fault::FailedReplace});
  EXPECT_THROW(base::saveFile("config.cfg", "new"), base::Error);
  EXPECT_EQ(faults.replaces, 1);
}

// A read-only file is not replaced, though the folder would let the replace go ahead: the
// player made it so. Its owner's write bit stands for Windows' read-only attribute.
TEST(Replace, AReadOnlyTargetIsRefusedAndKept) {
  struct Case {
    int mode;    // the target's permissions
    bool saved;  // while its owner may write it
  } cases[] = {{0644, true}, {0200, true}, {0444, false}, {0400, false}, {0000, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode));
    OldFile old("config.cfg");
    chmod("config.cfg", static_cast<mode_t>(c.mode));
    std::string error = saveNew("config.cfg");
    chmod("config.cfg", 0644);
    expectSavedOrKept("config.cfg", c.saved, EACCES, error);
  }
}

// What the file was made with stays: here its permissions stand for Windows' attributes.
TEST(Replace, TheReplacedFilesAttributesAreKept) {
  GameFolder folder;
  for (auto mode : {0600, 0640, 0644}) {
    GameFolder::write("config.cfg", "old");
    chmod("config.cfg", static_cast<mode_t>(mode));
    base::saveFile("config.cfg", "new");
    struct stat st;
    ASSERT_EQ(stat("config.cfg", &st), 0);
    EXPECT_EQ(st.st_mode & 07777, static_cast<mode_t>(mode));
    EXPECT_EQ(GameFolder::read("config.cfg"), "new");
  }
}

TEST(CopyName, PutsTheNumberBeforeTheExtension) {
  EXPECT_EQ(base::copyName("a.bfs", 2), "a (2).bfs");
  EXPECT_EQ(base::copyName("Мой мод.v2.bfs"_cp, 10), "Мой мод.v2 (10).bfs"_cp);
  EXPECT_EQ(base::copyName("readme", 3), "readme (3)");
  EXPECT_EQ(base::copyName(".bfs", 2), ".bfs (2)");
}

// The files of a folder below the current one, by name; a subfolder as "<name>/".
std::map<std::string, std::string> filesIn(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(folder))
    files[e.path().filename().string() + (e.is_directory() ? "/" : "")] =
        e.is_directory() ? "" : GameFolder::read(e.path().string());
  return files;
}

// A file moved into the folder never replaces what is there: it takes the first free name,
// and the move back returns that very file to its own name.
TEST(MoveIntoFolder, TakesTheFirstFreeNameAndComesBackFromIt) {
  const std::string kept = "Старые моды"_cp;
  struct Case {
    const char* what;
    std::vector<std::string> there;  // the folder's entries before; "<name>/" a subfolder
    std::string name;                // the one the file gets
  } cases[] = {
      {"an empty folder", {}, "a.bfs"},
      {"its name taken", {"a.bfs"}, "a (2).bfs"},
      {"two taken", {"a.bfs", "a (2).bfs"}, "a (3).bfs"},
      {"a gap", {"a.bfs", "a (3).bfs"}, "a (2).bfs"},
      {"a subfolder of its name", {"a.bfs/"}, "a (2).bfs"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GameFolder folder;
    std::map<std::string, std::string> before;
    if (!c.there.empty()) fs::create_directory(kept);
    for (const auto& entry : c.there) {
      if (entry.ends_with("/"))
        fs::create_directory(kept + "/" + entry);
      else
        GameFolder::write(kept + "/" + entry, "older " + entry);
      before[entry] = entry.ends_with("/") ? "" : "older " + entry;
    }
    GameFolder::write("a.bfs", "mine");
    EXPECT_EQ(base::moveIntoFolder("a.bfs", kept), c.name);
    EXPECT_FALSE(fs::exists("a.bfs"));
    auto want = before;
    want[c.name] = "mine";
    EXPECT_EQ(filesIn(kept), want);

    base::moveOutOfFolder(c.name, kept, "a.bfs");
    EXPECT_EQ(GameFolder::read("a.bfs"), "mine");
    if (c.there.empty())
      EXPECT_FALSE(fs::exists(kept)) << "left empty, the folder goes";
    else
      EXPECT_EQ(filesIn(kept), before);
  }
}

// The move back never replaces either: a file put in the archive's place meanwhile stays, and
// so does the kept one. A failed move leaves the file where it was.
TEST(MoveIntoFolder, AMoveThatWouldReplaceFailsAndLosesNothing) {
  GameFolder folder;
  const std::string kept = "Старые моды"_cp;
  GameFolder::write("a.bfs", "mine");
  ASSERT_EQ(base::moveIntoFolder("a.bfs", kept), "a.bfs");
  GameFolder::write("a.bfs", "put there meanwhile");
  EXPECT_THROW(base::moveOutOfFolder("a.bfs", kept, "a.bfs"), base::Error);
  EXPECT_EQ(GameFolder::read("a.bfs"), "put there meanwhile");
  EXPECT_EQ(filesIn(kept), (std::map<std::string, std::string>{{"a.bfs", "mine"}}));

  EXPECT_THROW(base::moveIntoFolder("missing.bfs", kept), base::Error);
  GameFolder::write("in the way", "a file");
  EXPECT_THROW(base::moveIntoFolder("a.bfs", "in the way"), base::Error);
  EXPECT_EQ(GameFolder::read("a.bfs"), "put there meanwhile");
  EXPECT_EQ(GameFolder::read("in the way"), "a file");
}

TEST(Wildcard, MatchesTheWholeNameCaseAside) {
  struct Case {
    std::string_view pattern, name;
    bool matches;
  } cases[] = {
      {"*.bfs", "mod.bfs", true},
      {"*.bfs", "Caps.BFS", true},
      {"*.bfs", ".bfs", true},
      {"*.bfs", "a.bfs.bfs", true},
      {"*.bfs", "old.bfsx", false},  // the system's search finds it through "OLD~1.BFS"
      {"*.bfs", "old.bf", false},
      {"*.bfs", "bfs", false},
      {"*.bfs", "mod.bfs.txt", false},
      {"*.bfs", "\xEC\xEE\xE4.bfs", true},  // a 1251 name
      {"*", "", true},
      {"?.bfs", "a.bfs", true},
      {"?.bfs", "ab.bfs", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYcZ", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(base::matchesWildcard(c.pattern, c.name), c.matches)
        << c.pattern << " against " << c.name;
    std::u16string pattern(c.pattern.begin(), c.pattern.end()), name(c.name.begin(), c.name.end());
    EXPECT_EQ(base::matchesWildcard<char16_t>(pattern, name), c.matches) << "as UTF-16";
  }
}

TEST(Wildcard, TheListingHoldsOnlyNamesThatMatch) {
  GameFolder folder;
  for (const char* f : {"a.bfs", "B.BFS", "old.bfsx", "x.bfs.bak", "bfs"}) GameFolder::write(f, "");
  auto names = base::listDirectory("*.bfs").names;
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"B.BFS", "a.bfs"}));

  // The same within a folder of the launcher's own, by the names the files have there, which
  // open them through inOwnFolder.
  const std::string kept = "Старые моды"_cp;
  fs::create_directory(kept);
  for (const char* f : {"c.bfs", "c (2).bfs", "c.txt"}) GameFolder::write(kept + "/" + f, f);
  auto pattern = base::inOwnFolder(kept, "*.bfs");
  ASSERT_TRUE(pattern);
  names = base::listDirectory(*pattern).names;
  std::sort(names.begin(), names.end());
  ASSERT_EQ(names, (std::vector<std::string>{"c (2).bfs", "c.bfs"}));
  EXPECT_EQ(base::readFile(*base::inOwnFolder(kept, names[0])), "c (2).bfs");
}

TEST(RemoveFile, DeletesAFileAndSaysWhyNot) {
  GameFolder folder;
  GameFolder::write("a.bfs", "mine");
  base::removeFile("a.bfs");
  EXPECT_FALSE(base::fileExists("a.bfs"));
  try {
    base::removeFile("a.bfs");
    ADD_FAILURE() << "a missing file is no file to delete";
  } catch (const base::Error& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("Cannot delete file \"")) << e.what();
  }
}

// Windows refuses WC_NO_BEST_FIT_CHARS and the lost-letter flag for UTF-8 (the system's "Use
// Unicode UTF-8" setting) and a few others: names would then all fall back to short names.
TEST(AnsiConversion, UsesOnlyFlagsTheCodePageAccepts) {
  struct Case {
    unsigned codePage, flags;
    bool reportsLoss;
  } cases[] = {
      {1251, base::kNoBestFitChars, true},
      {1252, base::kNoBestFitChars, true},
      {932, base::kNoBestFitChars, true},
      {936, base::kNoBestFitChars, true},
      {65001, base::kErrInvalidChars, false},
      {54936, base::kErrInvalidChars, false},
      {65000, 0, false},
      {50220, 0, false},
      {50229, 0, false},
      {52936, 0, false},
      {57002, 0, false},
      {57011, 0, false},
      {42, 0, false},
      {57012, base::kNoBestFitChars, true},
  };
  for (const auto& c : cases) {
    auto how = base::ansiConversion(c.codePage);
    EXPECT_EQ(how.flags, c.flags) << c.codePage;
    EXPECT_EQ(how.reportsLoss, c.reportsLoss) << c.codePage;
  }
}

}  // namespace
