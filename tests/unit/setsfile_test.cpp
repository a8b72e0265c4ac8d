// The sets file: its text written and read back, each kind of damage skipped alone, and the file
// in a game folder, which a failed save or a file of another kind never loses.
#include "mods/setsfile.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/cp1251.h"
#include "base/digits.h"
#include "faulty_files.h"
#include "game_folder.h"
#include "kept_sets.h"

namespace {

using mods::KeptSet;
using mods::SetsFileState;

// The archives of the README's worked example of the code: patch1.bfs holds "bfs", a.bfs
// "alpha", b.bfs "beta".
const mods::FileFacts kPatch{"patch1.bfs", 3, 0x7DAC5BEC59CB038B},
    kA{"a.bfs", 5, 0xBE6903B5F625AB5A}, kB{"b.bfs", 4, 0x28FAFF7F97DFF641},
    kExe{"Flatout2.exe", 3538944, 0x3F1C62A4D09B7E15};
// A set with false for its second field, written as "set". The unchecked mod stands in the list
// but not in the make-up, which holds patch1.bfs and the checked archives in list order, so its
// text needs on, off and game lines alike.
const KeptSet kTuesday{"Гонки по вторникам"_cp,
                       false,
                       {{"a", true}, {"старый мод"_cp, false}, {"b", true}},
                       {"0HGJ-95J2", {kPatch, kA, kB}, {kExe}}};
// With true for the second field the set is written as "auto". The same two mods in the other
// order have another code, F8F1-036H against 0HGJ-95J2, and without game files there is no game
// line.
const KeptSet kBefore{"Мои моды до PC2, 01.02.2025"_cp,
                      true,
                      {{"b", true}, {"a", true}},
                      {"F8F1-036H", {kPatch, kB, kA}, {}}};

// A set's lines signed as the writer signs them, so that only what a case changed is wrong.
std::string signedSet(const std::string& lines) {
  // The sum covers every byte of the set's lines, their line ends included, but not the sum line
  // itself.
  return lines + "sum " + base::hexText(mods::Xxh3::of(lines)) + "\r\n";
}
const std::string kHead = "Zandrel mod sets v1\r\n";
// The count is given apart from the sets, so that a case can promise more than the file holds: one
// set under "end 2" reads as one set and one skipped.
std::string file(const std::vector<std::string>& sets, int count) {
  std::string text = kHead;
  for (const auto& s : sets) text += s;
  return text + "end " + std::to_string(count) + "\r\n";
}

// A set's lines as the writer gives them.
std::string lines(const KeptSet& set) {
  // Writes a file of this one set and cuts away the head and "end 1\r\n", which leaves the set
  // from its first line through its sum.
  std::string text = mods::SetsText({set});
  return text.substr(kHead.size(), text.size() - kHead.size() - std::string("end 1\r\n").size());
}
// These have to stand below kHead and the two sets: objects of one file are initialized in the
// order of their definitions.
const std::string kTuesdayText = lines(kTuesday), kBeforeText = lines(kBefore);

// Holds the format to the byte. An on line carries size, digest and file; an off line has the file
// alone, as the make-up keeps no facts of an unchecked mod.
TEST(SetsFile, TheTextIsTheSetsInTheOrderKeptEachWithItsSum) {
  EXPECT_EQ(mods::SetsText({kTuesday, kBefore}),
            "Zandrel mod sets v1\r\n"
            "set 0HGJ-95J2 Гонки по вторникам\r\n"
            "base 3 7DAC5BEC59CB038B patch1.bfs\r\n"
            "on 5 BE6903B5F625AB5A a.bfs\r\n"
            "off старый мод.bfs\r\n"
            "on 4 28FAFF7F97DFF641 b.bfs\r\n"
            "game 3538944 3F1C62A4D09B7E15 Flatout2.exe\r\n"
            "sum C6444256FC4EC29D\r\n"
            "auto F8F1-036H Мои моды до PC2, 01.02.2025\r\n"
            "base 3 7DAC5BEC59CB038B patch1.bfs\r\n"
            "on 4 28FAFF7F97DFF641 b.bfs\r\n"
            "on 5 BE6903B5F625AB5A a.bfs\r\n"
            "sum 21CC2F78B650600B\r\n"
            "end 2\r\n"_cp);
  // The expected text above checks the writer only; reading it back checks that the reader agrees,
  // down to a file without sets.
  mods::SetsRead read = mods::ReadSets(mods::SetsText({kTuesday, kBefore}));
  EXPECT_EQ(read.state, SetsFileState::Read);
  EXPECT_EQ(read.sets, (std::vector<KeptSet>{kTuesday, kBefore}));
  EXPECT_EQ(mods::SetsReadText(read), "");
  EXPECT_EQ(mods::ReadSets(mods::SetsText({})).sets, std::vector<KeptSet>{});
}

// What the writer could not read back stays out of the file rather than spoil it.
TEST(SetsFile, TheWriterLeavesOutSetsThatWouldNotReadBack) {
  // Each of the three copies breaks one rule, and kBefore, put among them, must be the one set
  // that comes back.
  KeptSet stale = kTuesday;
  stale.list[1].checked = true;  // the make-up no longer the list's
  KeptSet tab = kTuesday;
  tab.name = "a\tb";
  KeptSet blank = kTuesday;
  blank.name = " a";
  // One set more than the bound, each with a number for its name, so that no repeated name comes
  // into play.
  std::vector<KeptSet> many(mods::kMostSets + 1, kBefore);
  for (std::size_t i = 0; i < many.size(); ++i) many[i].name = std::to_string(i);
  EXPECT_EQ(mods::ReadSets(mods::SetsText({stale, kBefore, tab, blank})).sets,
            std::vector<KeptSet>{kBefore});
  mods::SetsRead read = mods::ReadSets(mods::SetsText(many));
  EXPECT_EQ(read.sets.size(), mods::kMostSets);
  // The writer drops the extra set before it counts: an end line that promised it would make the
  // reader report one skipped.
  EXPECT_EQ(read.skipped, 0);
}

TEST(SetsFile, TheFileAsAWholeIsReadOrToldForWhatItIs) {
  // The cuts below are measured on this text. "end 2\r\n" has 7 bytes, so taking 7 off removes the
  // end line whole, and taking 2 off leaves it without its line end; both count as cut, with the
  // two sets still read.
  const std::string two = file({kTuesdayText, kBeforeText}, 2);
  // Only the head decides the state, apart from the size. An empty file and one that stops inside
  // the head are still Read, the second as cut. skipped counts both damaged sets and those the end
  // line promises but the file lacks; cut is set only where the text stops before a whole end
  // line. "sum ", 16 digits and CRLF make 22 bytes, so taking 22 off a set leaves it without its
  // sum.
  struct Case {
    const char* what;
    std::string text;
    SetsFileState state;
    std::size_t sets;
    int skipped;
    bool cut;
  } cases[] = {
      {"empty", "", SetsFileState::Read, 0, 0, false},
      {"whole", two, SetsFileState::Read, 2, 0, false},
      {"no sets", file({}, 0), SetsFileState::Read, 0, 0, false},
      {"foreign", "hello\r\n", SetsFileState::Foreign, 0, 0, false},
      {"the digests' file", "Zandrel digests v1\r\nsum 0000000000000000\r\n",
       SetsFileState::Foreign, 0, 0, false},
      {"a make-up", "Zandrel mods v1 0HGJ-95J2\r\nZandrel mods end\r\n", SetsFileState::Foreign, 0,
       0, false},
      {"with a byte-order mark", "\xEF\xBB\xBF" + two, SetsFileState::Foreign, 0, 0, false},
      {"a later version", "Zandrel mod sets v2\r\n" + kTuesdayText + "end 1\r\n",
       SetsFileState::OtherVersion, 0, 0, false},
      {"an earlier version", "Zandrel mod sets v0\r\nend 0\r\n", SetsFileState::OtherVersion, 0, 0,
       false},
      {"cut in its first line", "Zandrel mod s", SetsFileState::Read, 0, 0, true},
      {"cut before the end line", two.substr(0, two.size() - 7), SetsFileState::Read, 2, 0, true},
      {"cut within the end line", two.substr(0, two.size() - 2), SetsFileState::Read, 2, 0, true},
      {"cut within the second set", two.substr(0, kHead.size() + kTuesdayText.size() + 50),
       SetsFileState::Read, 1, 1, true},
      {"cut within a line of the first", two.substr(0, kHead.size() + 60), SetsFileState::Read, 0,
       1, true},
      {"a whole set cut out", file({kTuesdayText}, 2), SetsFileState::Read, 1, 1, false},
      {"the first set's first line damaged", file({"sat" + kTuesdayText.substr(3), kBeforeText}, 2),
       SetsFileState::Read, 1, 1, false},
      {"a wrong sum",
       file({kTuesdayText.substr(0, kTuesdayText.size() - 6) + "0000\r\n", kBeforeText}, 2),
       SetsFileState::Read, 1, 1, false},
      {"a set without its sum",
       file({kTuesdayText.substr(0, kTuesdayText.size() - 22), kBeforeText}, 2),
       SetsFileState::Read, 1, 1, false},
      {"lines after the end", two + "end 2\r\n", SetsFileState::Read, 2, 1, false},
      {"LF alone after the first line", "Zandrel mod sets v1\n" + kTuesdayText + "end 1\r\n",
       SetsFileState::Read, 1, 0, false},
      {"too large", file({kTuesdayText}, 1) + std::string(mods::kSetsFileLimit, 'x'),
       SetsFileState::TooLarge, 0, 0, false},
  };
  for (const auto& c : cases) {
    mods::SetsRead read = mods::ReadSets(c.text);
    EXPECT_EQ(read.state, c.state) << c.what;
    EXPECT_EQ(read.sets.size(), c.sets) << c.what;
    EXPECT_EQ(read.skipped, c.skipped) << c.what;
    EXPECT_EQ(read.cut, c.cut) << c.what;
  }
}

// Each case is a set signed right, between two good ones: it alone is skipped.
TEST(SetsFile, EachKindOfDamageInASetSkipsThatSetAlone) {
  const std::string base = "base 3 7DAC5BEC59CB038B patch1.bfs\r\n";
  const std::string onA = "on 5 BE6903B5F625AB5A a.bfs\r\n";
  const std::string ok = "set AJT9-NEXQ ok\r\n";  // patch1.bfs and a.bfs
  std::string entries;
  // With a.bfs these make 4096 entries, the most a set may have; the case that adds x.bfs has
  // 4097.
  for (int i = 0; i < 4095; ++i) entries += "off " + std::to_string(i) + ".bfs\r\n";
  const std::string name100(100, 'n');
  // These three must read, at the longest name and the most entries too. Otherwise a fault in the
  // shared lines would get the cases below skipped for the wrong reason, and they would still
  // pass.
  ASSERT_EQ(mods::ReadSets(file({signedSet(ok + base + onA)}, 1)).sets.size(), 1u);
  ASSERT_EQ(mods::ReadSets(file({signedSet("set AJT9-NEXQ " + name100 + "\r\n" + base + onA)}, 1))
                .sets.size(),
            1u);
  ASSERT_EQ(mods::ReadSets(file({signedSet(ok + base + onA + entries)}, 1)).sets.size(), 1u);
  // Every case changes one thing in a set that otherwise reads. The code must be that of the
  // archives listed: 0HGJ-95J2 belongs to three, not to these two. The limits are crossed by one:
  // 101 characters in a name, and 257 + 4 = 261 bytes in a file name. Byte 0x98 stands for no
  // character in Windows-1251. Game files follow the entries in a fixed order, Flatout2.exe before
  // fo2a.bfs.
  struct Case {
    const char* what;
    std::string lines;
  } cases[] = {
      {"a tab in the name", "set AJT9-NEXQ a\tb\r\n" + base + onA},
      {"a lone LF in the name", "set AJT9-NEXQ a\nb\r\n" + base + onA},
      {"0x7F in the name", "set AJT9-NEXQ a\x7F\r\n" + base + onA},
      {"0x98 in the name", "set AJT9-NEXQ a\x98\r\n" + base + onA},
      {"a name of 101 characters", "set AJT9-NEXQ " + name100 + "n\r\n" + base + onA},
      {"no name", "set AJT9-NEXQ \r\n" + base + onA},
      {"a blank after the name", "set AJT9-NEXQ ok \r\n" + base + onA},
      {"another code", "set 0HGJ-95J2 ok\r\n" + base + onA},
      {"the code in lower case", "set 0f9f-t3jt ok\r\n" + base + onA},
      {"no patch1.bfs", ok + onA},
      {"another base", ok + "base 3 7DAC5BEC59CB038B patch2.bfs\r\n" + onA},
      {"a digest in lower case", ok + base + "on 5 be6903b5f625ab5a a.bfs\r\n"},
      {"a size with a leading zero", ok + base + "on 05 BE6903B5F625AB5A a.bfs\r\n"},
      {"an entry that is no archive", ok + base + "on 5 BE6903B5F625AB5A a.bfsx\r\n"},
      {"an unknown line", ok + base + onA + "note hello\r\n"},
      {"a blank line", ok + base + "\r\n" + onA},
      {"two blanks", ok + base + "on  5 BE6903B5F625AB5A a.bfs\r\n"},
      {"an unknown game file", ok + base + onA + "game 1 0000000000000001 setup.exe\r\n"},
      {"game files out of order", ok + base + onA + "game 1 0000000000000001 fo2a.bfs\r\n" +
                                      "game 1 0000000000000001 Flatout2.exe\r\n"},
      {"a game file before an entry", ok + base + "game 1 0000000000000001 fo2a.bfs\r\n" + onA},
      {"4097 entries", ok + base + onA + entries + "off x.bfs\r\n"},
      {"a name of 261 bytes", ok + base + onA + "off " + std::string(257, 'x') + ".bfs\r\n"},
  };
  for (const auto& c : cases) {
    // The set after the damaged one shows that the reader finds its place again at the next set's
    // first line.
    mods::SetsRead read = mods::ReadSets(file({kTuesdayText, signedSet(c.lines), kBeforeText}, 3));
    EXPECT_EQ(read.sets, (std::vector<KeptSet>{kTuesday, kBefore})) << c.what;
    EXPECT_EQ(read.skipped, 1) << c.what;
    EXPECT_FALSE(read.cut) << c.what;
  }
  // Cut anywhere or with any one byte changed, the set no longer reads, and the file still does.
  const std::string one = file({kBeforeText}, 1);
  // Goes over every byte of the set. Even the longest cut loses the final LF, which is enough for
  // the set not to read. The head is left out, as a change there bears on the state of the whole
  // file.
  for (std::size_t n = kHead.size(); n < kHead.size() + kBeforeText.size(); ++n) {
    EXPECT_TRUE(mods::ReadSets(one.substr(0, n)).sets.empty()) << n;
    std::string changed = one;
    // Flips one bit, so the byte always differs; in a letter it only swaps the case, which the sum
    // must notice as well.
    changed[n] ^= 0x20;
    mods::SetsRead read = mods::ReadSets(changed);
    EXPECT_EQ(read.state, SetsFileState::Read) << n;
    EXPECT_TRUE(read.sets.empty()) << n;
  }
}

TEST(SetsFile, ASecondSetOfANameIsKeptUnderANameOfItsOwn) {
  KeptSet upper = kBefore, longName = kTuesday, longAgain = kBefore;
  // Differs from kBefore's name only in case, and that counts as the same name.
  upper.name = "МОИ МОДЫ ДО PC2, 01.02.2025"_cp;
  // 100 characters, the most a name may have. A suffix " (2)" would make 104, so the second one is
  // first cut to 96: 96 + 4 = 100, and its final x is lost.
  longName.name = std::string(99, 'n') + "x";
  longAgain.name = longName.name;
  mods::SetsRead read = mods::ReadSets(file(
      {kBeforeText, lines(upper), kBeforeText, kTuesdayText, lines(longName), lines(longAgain)},
      6));
  // The first of a name keeps it and later ones take the next free number in file order. The third
  // copy gets (3), since the upper-case name already holds (2).
  EXPECT_EQ(
      kept::names(read.sets),
      (std::vector<std::string>{kBefore.name, upper.name + " (2)", kBefore.name + " (3)",
                                kTuesday.name, longName.name, std::string(96, 'n') + " (2)"}));
  EXPECT_EQ(read.renamed, 3);
  EXPECT_EQ(read.skipped, 0);
  EXPECT_EQ(mods::SetsReadText(read), "Переименовано из-за повторного имени: 3 набора модов."_cp);
  // Written back, each name is its own.
  EXPECT_EQ(mods::ReadSets(mods::SetsText(read.sets)).renamed, 0);
}

// Missing tells nothing, as a folder without the file is no fault. In a file that was read, the
// count of skipped sets comes before the note on the cut, and both can appear together; the noun's
// ending follows the number, as 1 and 2 show.
TEST(SetsFile, ThePlayerIsToldWhatWasNotRead) {
  mods::SetsRead read;
  read.state = SetsFileState::Read;
  // A file the launcher will not write over ends with the same warning.
  const std::string notSaved = " Новые наборы модов не сохранятся, пока он в папке игры."_cp;
  struct Case {
    SetsFileState state;
    int skipped;
    bool cut;
    std::string told;
  } cases[] = {
      {SetsFileState::Missing, 0, false, ""},
      {SetsFileState::Read, 0, false, ""},
      {SetsFileState::Read, 1, false,
       "Файл zandrel-sets.txt повреждён, пропущено: 1 набор модов."_cp},
      {SetsFileState::Read, 2, true,
       "Файл zandrel-sets.txt повреждён, пропущено: 2 набора модов. Файл zandrel-sets.txt "
       "обрезан: часть наборов модов может быть потеряна."_cp},
      {SetsFileState::Foreign, 0, false,
       "Наборы модов не прочитаны: файл zandrel-sets.txt — не файл наборов модов."_cp + notSaved},
      {SetsFileState::OtherVersion, 0, false,
       "Наборы модов не прочитаны: файл zandrel-sets.txt записан другой версией Zandrel."_cp +
           notSaved},
      {SetsFileState::TooLarge, 0, false,
       "Наборы модов не прочитаны: файл zandrel-sets.txt больше 4 МБ."_cp + notSaved},
  };
  // One result serves all the cases, so each sets every field that differs between them.
  for (const auto& c : cases) {
    read.state = c.state;
    read.skipped = c.skipped;
    read.cut = c.cut;
    EXPECT_EQ(mods::SetsReadText(read), c.told);
  }
}

// The file in a game folder.
struct SetsFileOnDisk : testing::Test {
  // GoogleTest builds the fixture anew for each test, so each has a folder of its own. LoadSets
  // and SaveSets are given no path and work on the file there.
  GameFolder folder;
};

// SaveSets also takes the result of the load, whose state decides whether the file may be written
// over. It returns nullopt once saved, or else the text to tell the player.
TEST_F(SetsFileOnDisk, WhatIsSavedLoadsAgain) {
  mods::SetsRead none = mods::LoadSets();
  EXPECT_EQ(none.state, SetsFileState::Missing);
  EXPECT_EQ(mods::SaveSets({kTuesday, kBefore}, none), std::nullopt);
  mods::SetsRead loaded = mods::LoadSets();
  EXPECT_EQ(loaded.state, SetsFileState::Read);
  EXPECT_EQ(loaded.sets, (std::vector<KeptSet>{kTuesday, kBefore}));
  EXPECT_EQ(mods::SaveSets({kBefore}, loaded), std::nullopt);
  EXPECT_EQ(mods::LoadSets().sets, std::vector<KeptSet>{kBefore});
  EXPECT_TRUE(GameFolder::temporaries().empty());
  // A damaged set is left out of the next save; the others stay.
  std::string text = GameFolder::read(mods::kSetsFile);
  // Without its first letter the first set's opening line is no longer known, so that set is
  // skipped and kBefore still reads.
  GameFolder::write(mods::kSetsFile, file({kTuesdayText.substr(1), kBeforeText}, 2));
  loaded = mods::LoadSets();
  EXPECT_EQ(loaded.skipped, 1);
  EXPECT_EQ(mods::SaveSets(loaded.sets, loaded), std::nullopt);
  // Saving what was read gives the same bytes as the earlier save of kBefore alone: nothing of the
  // damaged set remains.
  EXPECT_EQ(GameFolder::read(mods::kSetsFile), text);
}

// A file that is not this launcher's to write over stays byte for byte.
TEST_F(SetsFileOnDisk, AFileOfAnotherKindOrVersionIsNeverWrittenOver) {
  const std::string later = "Zandrel mod sets v2\r\nwhatever a later version writes\r\n";
  struct Case {
    std::string text;
    std::string told;
  } cases[] = {
      {"мои заметки\r\n"_cp,
       "Наборы модов не сохранены: файл zandrel-sets.txt — не файл наборов модов."_cp},
      {later,
       "Наборы модов не сохранены: файл zandrel-sets.txt записан другой версией Zandrel."_cp},
      {kHead + std::string(mods::kSetsFileLimit, 'x'),
       "Наборы модов не сохранены: файл zandrel-sets.txt больше 4 МБ."_cp},
  };
  for (const auto& c : cases) {
    GameFolder::write(mods::kSetsFile, c.text);
    mods::SetsRead loaded = mods::LoadSets();
    EXPECT_TRUE(loaded.sets.empty());
    // The set to save is a good one; what holds the save back is the state that loaded carries.
    EXPECT_EQ(mods::SaveSets({kTuesday}, loaded), c.told);
    EXPECT_EQ(GameFolder::read(mods::kSetsFile), c.text);
  }
  // Made by hand, without a file that fails to open. The reason is told word for word after the
  // launcher's own text.
  mods::SetsRead unreadable;
  unreadable.state = SetsFileState::Unreadable;
  unreadable.reason = "Cannot open file \"zandrel-sets.txt\". Access is denied.";
  EXPECT_EQ(mods::SaveSets({kTuesday}, unreadable),
            "Наборы модов не сохранены: файл zandrel-sets.txt не открывается: Cannot open file "
            "\"zandrel-sets.txt\". Access is denied."_cp);
  // The last case's text is still on disk, and the refused save must not have touched it.
  EXPECT_EQ(GameFolder::read(mods::kSetsFile), cases[2].text);
}

// A save that fails at any of these points must leave the old file whole, return a text and leave
// no temporary file behind.
TEST_F(SetsFileOnDisk, AFailedSaveSaysSoAndKeepsTheOldFile) {
  ASSERT_EQ(mods::SaveSets({kBefore}, mods::LoadSets()), std::nullopt);
  const std::string old = GameFolder::read(mods::kSetsFile);
  for (auto kind : {Fault::DiskFull, Fault::AccessDenied, Fault::FailedReplace}) {
    mods::SetsRead loaded = mods::LoadSets();
    std::optional<std::string> told;
    {
      // The fault lives only for this block: the load before it and the reads after it work on a
      // healthy disk.
      FaultyFiles faulty{{kind, 100}};
      told = mods::SaveSets({kTuesday, kBefore}, loaded);
    }
    // told is dereferenced next, so the test cannot go on without it.
    ASSERT_TRUE(told) << kind;
    EXPECT_TRUE(told->starts_with("Наборы модов не сохранены: "_cp)) << *told;
    // Longer than the opening alone, so a reason has to follow it.
    EXPECT_GT(told->size(), std::string("Наборы модов не сохранены: "_cp).size());
    EXPECT_EQ(GameFolder::read(mods::kSetsFile), old) << kind;
    EXPECT_TRUE(GameFolder::temporaries().empty()) << kind;
  }
}

// Sets that together pass the bound are not written, so that the file always reads.
TEST_F(SetsFileOnDisk, SetsPastTheFilesBoundAreNotSaved) {
  std::vector<mods::Mod> list;
  // A set at its limit of 4096 entries, each line some 264 bytes long: "off ", 250 letters, up to
  // four digits, ".bfs" and CRLF. That is about 1.08 million bytes a set, so four sets pass the 4
  // MB bound and three stay below it.
  for (int i = 0; i < 4096; ++i) list.push_back({std::string(250, 'm') + std::to_string(i), false});
  KeptSet large{"large", false, list, kept::makeupOf(list)};
  std::vector<KeptSet> sets(4, large);
  // Equal names would be changed on reading, and the comparison at the end would fail.
  for (int i = 0; i < 4; ++i) sets[i].name += std::to_string(i);
  // SetsText itself gives the whole text whatever its size; it is SaveSets that refuses it.
  ASSERT_GT(mods::SetsText(sets).size(), mods::kSetsFileLimit);
  EXPECT_EQ(mods::SaveSets(sets, mods::LoadSets()),
            "Наборы модов не сохранены: файл zandrel-sets.txt был бы больше 4 МБ."_cp);
  // The bound is checked before anything is created, so a refused first save leaves no file.
  EXPECT_FALSE(std::filesystem::exists(mods::kSetsFile));
  sets.pop_back();
  EXPECT_EQ(mods::SaveSets(sets, mods::LoadSets()), std::nullopt);
  EXPECT_EQ(mods::LoadSets().sets, sets);
}

// Blanks around a name are taken off before it is measured: 100 letters with a blank on either
// side pass, and blanks alone count as empty. Control characters, a zero byte included, and 0x98
// are refused. The file's reader is stricter about blanks, as it skips a set whose name has one at
// its end.
TEST(SetNames, AFaultOfANameIsItsFirstFound) {
  struct Case {
    std::string name;
    mods::SetNameFault fault;
  } cases[] = {
      {"Гонки"_cp, mods::SetNameFault::None},
      {"  Гонки  "_cp, mods::SetNameFault::None},
      {std::string(100, 'n'), mods::SetNameFault::None},
      {std::string(101, 'n'), mods::SetNameFault::TooLong},
      {" " + std::string(100, 'n') + " ", mods::SetNameFault::None},
      {"", mods::SetNameFault::Empty},
      {"   ", mods::SetNameFault::Empty},
      {"a\tb", mods::SetNameFault::Character},
      {"a\r\nb", mods::SetNameFault::Character},
      {std::string("a\0b", 3), mods::SetNameFault::Character},
      {"a\x7F", mods::SetNameFault::Character},
      {"a\x98", mods::SetNameFault::Character},
      {"«Ёлки» №1"_cp, mods::SetNameFault::None},
  };
  for (const auto& c : cases) EXPECT_EQ(mods::NameFaultOfSet(c.name), c.fault) << c.name;
}

}  // namespace
