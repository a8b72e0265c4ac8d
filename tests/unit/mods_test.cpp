/*
 * Checks how the game's mod archives become an ordered, checkable list and how that list becomes
 * the text of the file "patch" again. The first tests call the functions in mods directly with
 * plain values, or with a folder to scan. The ModsTab tests drive the same path through the form:
 * Button5 fills the list from the folder and "patch", the other buttons, drops and keys change it,
 * and Button6 writes it out. Failures and notices are read back from the services object that the
 * form was built with.
 */
#include "mods/mods.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Unit1.h"
#include "fake_services.h"
#include "faulty_files.h"
#include "game_folder.h"

namespace {

using mods::Mod;
using Mods = std::vector<Mod>;
using Names = std::vector<std::string>;

// The first line of the patch is skipped whatever it says; each later line that matches a found
// name gives a checked entry, in file order, and the names left over follow unchecked in found
// order. With gamma.bfs and alpha.bfs after the first line, the result is gamma, alpha, then beta
// unchecked. No patch at all gives an empty list, while an empty one gives every found name.
TEST(LoadMods, MergesThePatchFileWithTheFoundArchives) {
  const Names found = {"alpha", "beta", "gamma"};
  struct Case {
    const char* what;
    Names found;
    std::optional<base::Lines> patch;
    Mods mods;
  } cases[] = {
      {"no patch file", found, std::nullopt, {}},
      {"an empty patch", found, base::Lines{}, {{"alpha"}, {"beta"}, {"gamma"}}},
      {"one line, ignored", found, base::Lines{"beta.bfs"}, {{"alpha"}, {"beta"}, {"gamma"}}},
      {"the file's order",
       found,
       base::Lines{"patch1.bfs", "gamma.bfs", "alpha.bfs"},
       {{"gamma", true}, {"alpha", true}, {"beta"}}},
      {"a line twice",
       found,
       base::Lines{"patch1.bfs", "beta.bfs", "beta.bfs"},
       {{"beta", true}, {"beta", true}, {"alpha"}, {"gamma"}}},
      {"an archive that is gone",
       found,
       base::Lines{"patch1.bfs", "old.bfs", "beta.bfs", ""},
       {{"beta", true}, {"alpha"}, {"gamma"}}},
      {"capitals still match",
       found,
       base::Lines{"x", "alpha.BFS"},
       {{"alpha", true}, {"beta"}, {"gamma"}}},
      {"a trailing blank no longer matches",
       found,
       base::Lines{"x", "alpha.bfs "},
       {{"alpha"}, {"beta"}, {"gamma"}}},
      {"nothing found", {}, base::Lines{"x", "alpha.bfs"}, {}},
      {"a name found twice is listed once unchecked",
       {"a", "b", "a"},
       base::Lines{"x"},
       {{"a"}, {"b"}}},
      {"a name found twice gives two checked entries",
       {"a", "a"},
       base::Lines{"x", "a.bfs"},
       {{"a", true}, {"a", true}}},
  };
  for (const auto& c : cases) EXPECT_EQ(mods::LoadMods(c.found, c.patch), c.mods) << c.what;
}

// Unchecked entries are dropped from the text, so their place in the list is not kept by a save.
// Line ends stand between names only, with none after the last.
TEST(PatchStr, WritesTheCheckedModsAfterTheGamesArchive) {
  EXPECT_EQ(mods::PatchStr({}), "patch1.bfs");
  EXPECT_EQ(mods::PatchStr({{"alpha"}, {"beta"}}), "patch1.bfs");
  EXPECT_EQ(mods::PatchStr({{"alpha", true}, {"x"}, {"Beta 2", true}}),
            "patch1.bfs\r\nalpha.bfs\r\nBeta 2.bfs");
}

TEST(BfsNames, ListsEveryMatchingEntryButTheGamesOwn) {
  GameFolder folder;
  // The extension matches in any case, so Caps.BFS is found, but the game's own names are left out
  // only in their exact spelling: fo2a.bfs goes and Fo2a.bfs stays. Having both at once needs a
  // file system that tells case apart.
  for (const char* f : {"patch1.bfs", "fo2a.bfs", "fo2b.bfs", "fo2c.bfs", "Fo2a.bfs", "mod.bfs",
                        "Caps.BFS", "notes.txt"})
    GameFolder::write(f, "");
  // Entries are picked by name alone, so a directory that matches is listed too.
  std::filesystem::create_directory("dir.bfs");
  Names found = mods::BfsNames();
  std::sort(found.begin(), found.end());  // the listing's own order is the system's
  EXPECT_EQ(found, (Names{"Caps", "Fo2a", "dir", "mod"}));
}

// The order of the members matters: the form is built from services, and list refers to a control
// inside the form.
struct ModsTab : testing::Test {
  GameFolder folder;
  FakeServices services;
  TForm1 form{services};
  ui::CheckListBox& list = form.CheckListBox1;

  // The selection is set last, so that the index refers to the new entries; -1 selects nothing.
  void fill(std::vector<ui::CheckEntry> entries, int selected) {
    list.setEntries(std::move(entries));
    list.setItemIndex(selected);
  }
  // Returns a copy, so a result kept by a test stays as it was when the list is filled again.
  std::vector<ui::CheckEntry> entries() const { return list.entries(); }
};

TEST_F(ModsTab, UpAndDownMoveTheSelectedEntryWithItsMark) {
  const std::vector<ui::CheckEntry> start = {{"a", false}, {"b", true}, {"c", false}};
  struct Case {
    int selected;
    bool up;
    std::vector<ui::CheckEntry> after;
    int selectedAfter;
  } cases[] = {
      {1, true, {{"b", true}, {"a", false}, {"c", false}}, 0},  // checked above unchecked
      {1, false, {{"a", false}, {"c", false}, {"b", true}}, 2},
      {0, true, start, 0},  // at the edges nothing moves
      {2, false, start, 2},
      {-1, true, start, -1},
      {-1, false, start, -1},
  };
  for (const auto& c : cases) {
    fill(start, c.selected);
    (c.up ? form.Button1 : form.Button2).click();
    EXPECT_EQ(entries(), c.after) << c.selected << (c.up ? " up" : " down");
    EXPECT_EQ(list.itemIndex(), c.selectedAfter);
  }
  // A single entry is top and bottom at once, so neither button may move it.
  fill({{"only", true}}, 0);
  form.Button1.click();
  form.Button2.click();
  EXPECT_EQ(entries(), (std::vector<ui::CheckEntry>{{"only", true}}));
}

// The target is the index at which the entry ends up, counted with the entry already taken out.
// Dropping 0 on 2 takes out a, leaving b, c, d, and puts it back at index 2: b, c, a, d.
TEST_F(ModsTab, ADropMovesTheEntryWithItsMarkAndSelectsIt) {
  using E = std::vector<ui::CheckEntry>;
  const E start = {{"a", true}, {"b", false}, {"c", true}, {"d", false}};
  struct Case {
    int from, to;
    E after;
  } cases[] = {
      {3, 1, {{"a", true}, {"d", false}, {"b", false}, {"c", true}}},  // above
      {0, 2, {{"b", false}, {"c", true}, {"a", true}, {"d", false}}},  // below
      {2, 2, start},                                                   // on itself
      {2, 0, {{"c", true}, {"a", true}, {"b", false}, {"d", false}}},  // to the top
      {0, 3, {{"b", false}, {"c", true}, {"d", false}, {"a", true}}},  // to the bottom
  };
  for (const auto& c : cases) {
    fill(start, c.from);
    list.dragDrop(c.from, c.to);
    EXPECT_EQ(entries(), c.after) << c.from << " to " << c.to;
    EXPECT_EQ(list.itemIndex(), c.to);
  }
  // Valid rows are 0 to 3, so 4, one past the end, is refused and does not mean "append". The
  // first pair spells out its type so that the others can be bare braces.
  for (auto [from, to] : {std::pair{-1, 0}, {0, 4}, {4, 0}, {0, -1}}) {
    fill(start, 1);
    list.dragDrop(from, to);  // outside the list: nothing moves
    EXPECT_EQ(entries(), start);
    EXPECT_EQ(list.itemIndex(), 1);
  }
  for (const E& small : {E{}, E{{"only", true}}}) {
    fill(small, -1);
    list.dragDrop(0, 0);
    list.dragDrop(0, 1);
    EXPECT_EQ(entries(), small);
  }
}

TEST_F(ModsTab, ADropGivesWhatAsManyUpAndDownClicksGive) {
  const std::vector<ui::CheckEntry> start = {
      {"a", true}, {"b", false}, {"c", true}, {"d", false}, {"e", false}};
  for (int from = 0; from < 5; ++from)
    for (int to = 0; to < 5; ++to) {
      fill(start, from);
      // One click for each row of distance: from 3 to 1 is two clicks up, and equal rows give
      // none. This relies on the selection following the entry, or the second click would move
      // another one.
      for (int i = from; i != to; i += from < to ? 1 : -1)
        (from < to ? form.Button2 : form.Button1).click();
      std::vector<ui::CheckEntry> clicked = entries();
      fill(start, from);
      list.dragDrop(from, to);
      EXPECT_EQ(entries(), clicked) << from << " to " << to;
    }
}

TEST_F(ModsTab, AltUpAndAltDownMoveLikeTheButtons) {
  using E = std::vector<ui::CheckEntry>;
  const E start = {{"a", false}, {"b", true}, {"c", false}};
  struct Case {
    int selected;
    ui::Key key;
    bool alt;
    E after;
    // Whether the list used up the key. Alt with an arrow counts as taken even when nothing can
    // move.
    bool taken;
  } cases[] = {
      {1, ui::Key::Up, true, {{"b", true}, {"a", false}, {"c", false}}, true},
      {1, ui::Key::Down, true, {{"a", false}, {"c", false}, {"b", true}}, true},
      {0, ui::Key::Up, true, start, true},  // at the ends, or with nothing selected, nothing
      {2, ui::Key::Down, true, start, true},
      {-1, ui::Key::Down, true, start, true},
      {1, ui::Key::Up, false, start, false},  // the plain arrows keep their meaning
      {1, ui::Key::Delete, true, start, false},
  };
  for (const auto& c : cases) {
    fill(start, c.selected);
    EXPECT_EQ(list.keyDown(c.key, c.alt), c.taken) << c.selected;
    EXPECT_EQ(entries(), c.after) << c.selected;
  }
}

TEST_F(ModsTab, CheckAndUncheckAllKeepOrderAndSelection) {
  fill({{"a", false}, {"b", true}, {"c", false}}, 2);
  form.Button3.click();
  EXPECT_EQ(entries(), (std::vector<ui::CheckEntry>{{"a", true}, {"b", true}, {"c", true}}));
  form.Button4.click();
  EXPECT_EQ(entries(), (std::vector<ui::CheckEntry>{{"a", false}, {"b", false}, {"c", false}}));
  EXPECT_EQ(list.itemIndex(), 2);
  fill({}, -1);
  form.Button3.click();
  EXPECT_EQ(list.count(), 0);
}

TEST_F(ModsTab, SaveAndRefreshGiveTheSameListBack) {
  for (const char* f : {"patch1.bfs", "one.bfs", "two.bfs", "three.bfs"}) GameFolder::write(f, "");
  form.Button5.click();
  EXPECT_EQ(list.count(), 0);  // without "patch" there is no list
  // Saving the empty list still creates "patch" with its first line, and from then on a refresh
  // shows the archives.
  form.Button6.click();
  EXPECT_EQ(GameFolder::read("patch"), "patch1.bfs");
  // The folder lists its archives in the system's order: "three" is found by its name, checked
  // and moved to the top.
  auto refreshed = [&] {
    // Sorts a copy only; the list keeps its own order, which the check of its first entry below
    // depends on.
    form.Button5.click();
    std::vector<ui::CheckEntry> sorted = list.entries();
    std::sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.text < b.text; });
    return sorted;
  };
  EXPECT_EQ(refreshed(), (std::vector<ui::CheckEntry>{{"one"}, {"three"}, {"two"}}));
  auto entries = list.entries();
  auto three =
      std::find_if(entries.begin(), entries.end(), [](auto& e) { return e.text == "three"; });
  ASSERT_NE(three, entries.end());
  int at = static_cast<int>(three - entries.begin());
  list.setItemIndex(at);
  list.toggle(at);
  // The selection moves up with the entry, so an entry found at index 2 needs two clicks to reach
  // the top.
  for (; at > 0; --at) form.Button1.click();
  form.Button6.click();
  EXPECT_EQ(GameFolder::read("patch"), "patch1.bfs\r\nthree.bfs");
  EXPECT_EQ(refreshed(), (std::vector<ui::CheckEntry>{{"one"}, {"three", true}, {"two"}}));
  EXPECT_EQ(list.entries().front(), (ui::CheckEntry{"three", true}));
  EXPECT_EQ(list.itemIndex(), -1);
}

TEST_F(ModsTab, AFailedSaveLeavesTheOldFileAndTheList) {
  GameFolder::write("patch", "patch1.bfs\r\nold.bfs");
  fill({{"alpha", true}, {"beta", true}}, 1);
  for (Fault fault : {Fault{Fault::DiskFull, 14}, Fault{Fault::ShortWrite, 5},
                      Fault{Fault::AccessDenied}, Fault{Fault::FailedReplace}}) {
    // Lives for one pass of the loop, so each save meets a single fault and the checks below run
    // without one.
    FaultyFiles faults(fault);
    form.Button6.click();
  }
  EXPECT_EQ(services.errors.size(), 4u);
  EXPECT_EQ(services.errors[0], "Stream write error.");
  EXPECT_EQ(GameFolder::read("patch"), "patch1.bfs\r\nold.bfs");
  EXPECT_TRUE(GameFolder::temporaries().empty());
  EXPECT_EQ(list.count(), 2);
  EXPECT_EQ(list.itemIndex(), 1);
}

TEST_F(ModsTab, AnUnreadablePatchIsReportedAndLeavesTheListEmpty) {
  // With an archive present, an empty list can only come from the failed read, not from an empty
  // folder.
  GameFolder::write("m.bfs", "");
  std::filesystem::create_symlink("/proc/self/mem", "patch");  // a file whose reads fail
  fill({{"stale", true}}, 0);
  form.Button5.click();
  EXPECT_EQ(list.count(), 0);
  ASSERT_EQ(services.errors.size(), 1u);
  // Searching backwards from position 0 tests for a prefix; the rest of the message is left open.
  EXPECT_EQ(services.errors[0].rfind("Cannot open file \"", 0), 0u) << services.errors[0];
}

// A folder whose listing has archives that no ANSI name opens: named outside the code page,
// on a file system without short names.
struct ArchivesWithoutNames : FaultyFiles {
  ArchivesWithoutNames() : FaultyFiles({Fault::None}) {}
  base::Listing list(const std::string& pattern) override {
    // The real listing is kept and only its unnamed part is replaced, so m.bfs is still found and
    // checked.
    base::Listing listing = FaultyFiles::list(pattern);
    listing.unnamed = {"???.bfs", "Мод ??.bfs"_cp};
    return listing;
  }
};

TEST_F(ModsTab, ArchivesWithoutANameTheGameOpensAreLeftOutAndReportedOnce) {
  GameFolder::write("m.bfs", "");
  GameFolder::write("patch", "patch1.bfs\r\nm.bfs");
  ArchivesWithoutNames folder;
  form.Button5.click();
  EXPECT_EQ(entries(), (std::vector<ui::CheckEntry>{{"m", true}}));
  // The whole vector is compared: both archives must share one message, not get one each.
  EXPECT_EQ(services.messages,
            std::vector<std::string>{
                "Игра не сможет открыть эти архивы: в их именах есть буквы, которых нет в "
                "кодировке системы. Переименуйте их:\r\n???.bfs\r\nМод ??.bfs"_cp});
}

}  // namespace
