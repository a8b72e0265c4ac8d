// The archives that fetches kept in «Старые моды», back in their places: what comes back of a
// set, and the moves in a real folder, which never replace anything.
#include "lan/giveback.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "base/cp1251.h"
#include "base/files.h"
#include "game_folder.h"
#include "kept_sets.h"

namespace {

namespace fs = std::filesystem;
using Folder = std::map<std::string, std::string>;

std::string aside(const std::string& name) { return lan::OldModsFolder() + "/" + name; }

Folder folderNow() {
  Folder now;
  for (const auto& e : fs::recursive_directory_iterator("."))
    if (e.is_regular_file())
      now[e.path().lexically_relative(".").generic_string()] = GameFolder::read(e.path().string());
  return now;
}

// The set "a* b c* d*": the folder holds a as the set had it and c with other content, and
// lacks d; b is unchecked, its content unknown to the set.
TEST(ComebacksOf, TheSetsArchivesAsideByContentAndTheUncheckedByTheLatestJoin) {
  auto set = kept::set("Мои моды до PC2, 01.02.2025"_cp, "a* b c* d*", true);
  auto facts = kept::facts;
  std::vector<mods::FileFacts> now = {facts("a"), facts("c!"), facts("b!")};
  auto exists = [](const std::string& f) { return f == "a.bfs" || f == "b.bfs" || f == "c.bfs"; };
  auto named = [&](std::string name, const std::string& like) {
    auto f = facts(like);
    f.file = std::move(name);
    return f;
  };
  struct Case {
    const char* what;
    std::vector<mods::FileFacts> aside;
    std::vector<lan::KeptAside> unchecked;
    std::vector<lan::Comeback> want;
  } cases[] = {
      {"nothing aside", {}, {}, {}},
      {"each by its content, whatever its name",
       {named("c (2).bfs", "c"), named("x.bfs", "d"), named("a (2).bfs", "a!")},
       {},
       {{"c.bfs", "c (2).bfs", true}, {"d.bfs", "x.bfs", false}}},
      {"the very name first, letter case aside",
       {named("c (3).bfs", "c"), named("C.BFS", "c")},
       {},
       {{"c.bfs", "C.BFS", true}}},
      {"a file aside comes back once",
       {named("c.bfs", "c"), named("d.bfs", "c")},
       {},
       {{"c.bfs", "c.bfs", true}}},
      {"other content or another size stays",
       {named("c.bfs", "c!"), named("d.bfs", "d:99")},
       {},
       {}},
      {"an unchecked mod by the latest join's record, a checked one never",
       {},
       {{"b.bfs", "b (2).bfs"}, {"c.bfs", "c.bfs"}},
       {{"b.bfs", "b (2).bfs", true}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lan::ComebacksOf(set, now, c.aside, c.unchecked, exists), c.want) << c.what;
}

// Only the files aside of a size that the set has are read, and the latest join's record only
// where its file is still aside.
TEST(ReadingFor, TheFolderArchivesOfTheSetAndTheFilesAsideThatMayHoldThem) {
  GameFolder folder;
  auto set = kept::set("Мои моды до PC2, 01.02.2025"_cp, "a* b c*", true);
  for (const char* f : {"a.bfs", "b.bfs"}) GameFolder::write(f, "x");
  fs::create_directory(lan::OldModsFolder());
  GameFolder::write(aside("c.bfs"), "c");           // the size of the set's c
  GameFolder::write(aside("big.bfs"), "too long");  // no archive of the set has its size
  GameFolder::write(aside("b (2).bfs"), "my b");
  auto reading =
      lan::ReadingFor(set, {{"b.bfs", "b (2).bfs"}, {"z.bfs", "z.bfs"}}, base::fileExists);
  EXPECT_EQ(reading.here, std::vector<std::string>{"a.bfs"});
  ASSERT_EQ(reading.aside.size(), 1u);
  EXPECT_EQ(reading.aside[0].name, "c.bfs");
  EXPECT_EQ(reading.unchecked, (std::vector<lan::KeptAside>{{"b.bfs", "b (2).bfs"}}));
  EXPECT_EQ(reading.files(),
            (std::vector<std::string>{"a.bfs", *base::inOwnFolder(lan::OldModsFolder(), "c.bfs")}));

  auto digested = std::vector<mods::FileFacts>{kept::facts("a!"), kept::facts("c")};
  EXPECT_EQ(lan::ComebacksOf(set, reading, digested, base::fileExists),
            (std::vector<lan::Comeback>{{"c.bfs", "c.bfs", false}, {"b.bfs", "b (2).bfs", true}}))
      << "c, missing here, comes from aside; a, of other content here, is nowhere aside";
  digested.pop_back();
  EXPECT_EQ(lan::ComebacksOf(set, reading, digested, base::fileExists),
            std::vector<lan::Comeback>{})
      << "digests of other files than the reading's bring nothing back";
}

TEST(ComebackQuestion, CountsTheArchivesAndSaysWhereTheirSuccessorsGo) {
  EXPECT_EQ(lan::ComebackQuestion({{"a.bfs", "a.bfs", false}}),
            "Вернуть из папки «Старые моды» 1 архив?"_cp);
  EXPECT_EQ(lan::ComebackQuestion({{"a.bfs", "a.bfs", false}, {"b.bfs", "b (2).bfs", true}}),
            "Вернуть из папки «Старые моды» 2 архива? Архивы, которые сейчас на их месте, будут "
            "перенесены туда."_cp);
}

// The successors go aside under names of their own, the player's archives come back; the
// folder is left only when nothing else is kept there.
TEST(BringBack, TheSuccessorsGoAsideUnderNamesOfTheirOwn) {
  GameFolder folder;
  GameFolder::write("c.bfs", "theirs");
  fs::create_directory(lan::OldModsFolder());
  GameFolder::write(aside("c.bfs"), "mine");
  GameFolder::write(aside("d (2).bfs"), "my d");
  EXPECT_EQ(lan::BringBack({{"c.bfs", "c.bfs", true}, {"d.bfs", "d (2).bfs", false}}), "");
  EXPECT_EQ(folderNow(),
            (Folder{{"c.bfs", "mine"}, {"d.bfs", "my d"}, {aside("c (2).bfs"), "theirs"}}));

  // A place taken meanwhile: the successor comes back, nothing is lost, and the words say so.
  GameFolder::write(aside("e.bfs"), "my e");
  GameFolder::write("e.bfs", "theirs e");
  std::string fault = lan::BringBack({{"e.bfs", "e.bfs", false}});
  EXPECT_TRUE(fault.starts_with("Не удалось вернуть e.bfs: "_cp)) << russian_printer::shown(fault);
  EXPECT_EQ(GameFolder::read("e.bfs"), "theirs e");
  EXPECT_EQ(GameFolder::read(aside("e.bfs")), "my e");
}

// After a join that did not end: each archive fetched that replaced one goes, and the one it
// replaced is back; the folder, left empty, goes too.
TEST(PutBack, TheReplacedArchivesAreBackAndTheirSuccessorsGone) {
  GameFolder folder;
  GameFolder::write("b.bfs", "their b");
  GameFolder::write("c.bfs", "their c");
  GameFolder::write("new.bfs", "replaces nothing");
  fs::create_directory(lan::OldModsFolder());
  GameFolder::write(aside("b.bfs"), "my b");
  GameFolder::write(aside("c (2).bfs"), "my c");
  EXPECT_EQ(lan::PutBack({{"b.bfs", "b.bfs"}, {"c.bfs", "c (2).bfs"}}), "");
  EXPECT_EQ(folderNow(),
            (Folder{{"b.bfs", "my b"}, {"c.bfs", "my c"}, {"new.bfs", "replaces nothing"}}));
  EXPECT_FALSE(fs::exists(lan::OldModsFolder()));

  // One that is no longer aside is named, with where it went.
  GameFolder::write("d.bfs", "their d");
  std::string fault = lan::PutBack({{"d.bfs", "d (2).bfs"}});
  EXPECT_EQ(fault.substr(0, fault.find(':')), "Не удалось вернуть d.bfs"_cp)
      << russian_printer::shown(fault);
  EXPECT_TRUE(fault.ends_with(" Он остался в папке «Старые моды» как d (2).bfs."_cp))
      << russian_printer::shown(fault);
}

}  // namespace
