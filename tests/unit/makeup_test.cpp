// The make-up as text, written and read back through what chats do to it, and two make-ups
// compared.
#include "mods/makeup.h"

#include <gtest/gtest.h>

#include "base/cp1251.h"
#include "mods/modset.h"

namespace {

using mods::Difference;
using mods::FileFacts;
using mods::Makeup;

// A make-up whose code is that of its archives.
Makeup madeUp(std::vector<FileFacts> archives, std::vector<FileFacts> game = {}) {
  // The code is computed from names and digests in load order; sizes and game files do not enter
  // it. The records are copied out before the archives are moved into the result.
  std::vector<mods::Archive> records;
  for (const auto& a : archives) records.push_back({a.file, a.digest});
  return {mods::SetCode(mods::SetDigest(records)), std::move(archives), std::move(game)};
}

// The sample most cases alter. Its third name has blanks and Cyrillic letters, so that wrapping
// and the Windows-1251 text are put to the test, and its digests contain letters, so that their
// case can be changed.
const Makeup kSet = madeUp(
    {{"patch1.bfs", 1048576, 0x5F3D0A9C21B4E877},
     {"a.bfs", 5, 0x0A1B2C3D4E5F6071},
     {"Новый мод с длинным именем.bfs"_cp, 734, 0xFEDCBA9876543210}},
    {{"Flatout2.exe", 3538944, 0x77E0C1D2B3A49586}, {"fo2a.bfs", 734003200, 0x1234567890ABCDEF}});

// The search resumes after the inserted text, so a replacement that contains what it replaces, as
// "\r\n" turned into "\r\n> " does, is not found again and the loop ends. An empty `from` would
// match at each position and must not be passed.
std::string replaceAll(std::string s, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = s.find(from, at)) != std::string::npos; at += to.size())
    s.replace(at, from.size(), to);
  return s;
}

// Puts a prefix before every line.
std::string eachLine(const std::string& text, const std::string& prefix) {
  // The prefix also lands after the final line end, so a text that ends in "\r\n" gains a last
  // line holding the prefix alone, which the reader has to put up with.
  return prefix + replaceAll(text, "\r\n", "\r\n" + prefix);
}

TEST(Makeup, ItsTextIsTheCodeAndOneLinePerFileWithTheNameLast) {
  std::string code = kSet.code;
  // Adjacent literals join before the suffix applies, so the _cp on the third record's line
  // converts the whole run of literals to Windows-1251, not just that line. The numbers before the
  // archives are their load places, counted from 1; game files have the word "game" instead.
  EXPECT_EQ(mods::MakeupText(kSet),
            "Zandrel mods v1 " + code +
                "\r\n"
                "1 1048576 5F3D0A9C21B4E877 patch1.bfs\r\n"
                "2 5 0A1B2C3D4E5F6071 a.bfs\r\n"
                "3 734 FEDCBA9876543210 Новый мод с длинным именем.bfs\r\n"_cp
                "game 3538944 77E0C1D2B3A49586 Flatout2.exe\r\n"
                "game 734003200 1234567890ABCDEF fo2a.bfs\r\n"
                "Zandrel mods end\r\n");
}

// Each case changes the text but none of its facts, so the make-up read back must equal the
// original and be intact. The name wrapped at a blank is the hardest: its second half looks like a
// line of its own and has to be joined to the record before it, with one blank in place of the
// break and the indent.
TEST(Makeup, ItSurvivesWhatAChatDoesToIt) {
  const std::string text = mods::MakeupText(kSet);
  struct Case {
    const char* what;
    std::string pasted;
  } cases[] = {
      {"as written", text},
      {"LF only", replaceAll(text, "\r\n", "\n")},
      {"lone CRs", replaceAll(text, "\r\n", "\r")},
      {"no final line end", text.substr(0, text.size() - 2)},
      {"quoted", eachLine(text, "> ")},
      {"quoted twice", eachLine(text, ">> ")},
      {"a chat's time and name before the first line", "[12:01] Иван: "_cp + text},
      {"the chat's prefix on every line", eachLine(text, "[12:01] Иван: "_cp)},
      {"re-indented", eachLine(text, " \t  ")},
      {"trailing blanks", replaceAll(text, "\r\n", "  \t\r\n")},
      {"text before and after", "вот мой состав:\r\n\r\n"_cp + text + "\r\nну как?\r\n"_cp},
      {"blank lines between", replaceAll(text, "\r\n", "\r\n\r\n")},
      {"a long name wrapped at a blank", replaceAll(text, " длинным "_cp, " длинным\r\n    "_cp)},
      {"the mark in other letter case", replaceAll(text, "Zandrel mods v1", "ZANDREL MODS V1")},
      {"lower-case digests", replaceAll(text, "FEDCBA9876543210", "fedcba9876543210")},
  };
  for (const auto& c : cases) {
    auto read = mods::ReadMakeup(c.pasted);
    ASSERT_TRUE(read) << c.what;
    EXPECT_TRUE(read->intact) << c.what;
    EXPECT_EQ(read->makeup, kSet) << c.what;
  }
}

// A wrapped name is joined again up to the longest name a file can have, 260 characters.
TEST(Makeup, AWrappedNameIsJoinedUpToTheLongestFileName) {
  struct Case {
    std::size_t length;
    bool intact;
  } cases[] = {{259, true}, {260, true}, {261, false}};
  for (const auto& c : cases) {
    // The parts add up to the case's length: 100 letters, a blank, length - 105 letters and the 4
    // of ".bfs". For 260 that is 100 + 1 + 155 + 4.
    const std::string head(100, 'a'), name = head + ' ' + std::string(c.length - 105, 'b') + ".bfs";
    const Makeup set =
        madeUp({{"patch1.bfs", 3, 0x7dac5bec59cb038b}, {name, 5, 0x0A1B2C3D4E5F6071}});
    // Breaks the line at the name's one blank and indents the rest, as a chat window would.
    auto read = mods::ReadMakeup(replaceAll(mods::MakeupText(set), head + ' ', head + "\r\n  "));
    ASSERT_TRUE(read) << c.length;
    EXPECT_EQ(read->intact, c.intact) << c.length;
    // Past the limit the name is not whole, so what was read differs from the set and just the
    // damage is checked.
    if (c.intact) {
      EXPECT_EQ(read->makeup, set) << c.length;
    }
  }
}

// A damaged paste still yields a result, with intact false, so that the player can be shown what
// was legible. The counts tell which records survived: a record whose size has 1,000 digits is
// dropped, leaving 2 archives of 3, while one with a changed digest or a wrong place number is
// kept, leaving 3.
TEST(Makeup, ADamagedOrCutPasteIsToldAndWhatCouldBeReadIsKept) {
  const std::string text = mods::MakeupText(kSet);
  const std::string code = kSet.code;
  struct Case {
    const char* what;
    std::string pasted;
    std::size_t archives, game;
  } cases[] = {
      {"cut before the end line", text.substr(0, text.find("Zandrel mods end")), 3, 2},
      {"cut in the middle", text.substr(0, text.find("3 734")), 2, 0},
      {"an archive's line lost", replaceAll(text, "2 5 0A1B2C3D4E5F6071 a.bfs\r\n", ""), 2, 2},
      {"a digest changed", replaceAll(text, "0A1B2C3D4E5F6071", "0A1D20ACEDAD82C4"), 3, 2},
      {"another code", replaceAll(text, code, "0000-0000"), 3, 2},
      {"a line no record continues", replaceAll(text, "Zandrel mods end", "x\r\nZandrel mods end"),
       3, 2},
      {"a size of 1,000 digits", replaceAll(text, "2 5 ", "2 " + std::string(1000, '9') + " "), 2,
       2},
      {"places out of order", replaceAll(text, "2 5 ", "7 5 "), 3, 2},
  };
  for (const auto& c : cases) {
    auto read = mods::ReadMakeup(c.pasted);
    ASSERT_TRUE(read) << c.what;
    EXPECT_FALSE(read->intact) << c.what;
    EXPECT_EQ(read->makeup.archives.size(), c.archives) << c.what;
    EXPECT_EQ(read->makeup.game.size(), c.game) << c.what;
  }
}

// No folder holds two files of one name (letter case aside), so a make-up that gives one name
// two contents is damaged even when its code is right; one archive loaded twice, as a "patch"
// that lists it twice loads it, is whole.
TEST(Makeup, AnArchiveNamedTwiceWithOtherContentIsDamagedWhateverItsCode) {
  // The patch archive comes first in each case as it would in a real load order; the other two are
  // the names that get repeated.
  const FileFacts p{"patch1.bfs", 3, 0x7DAC5BEC59CB038B}, a{"a.bfs", 5, 0x0A1B2C3D4E5F6071},
      m{"Мод.bfs"_cp, 4, 9};
  struct Case {
    const char* what;
    std::vector<FileFacts> archives;
    // The name to be reported, in the spelling of its later appearance ("A.BFS" when "a.bfs" came
    // first); empty when the make-up is whole.
    std::string twice;
  } cases[] = {
      {"one archive loaded twice", {p, a, a}, ""},
      {"the same, letter case aside", {p, a, {"A.BFS", 5, 0x0A1B2C3D4E5F6071}}, ""},
      {"another digest", {p, a, {"a.bfs", 5, 1}}, "a.bfs"},
      {"another size", {p, a, {"a.bfs", 6, 0x0A1B2C3D4E5F6071}}, "a.bfs"},
      {"another digest, letter case aside", {p, a, {"A.BFS", 5, 1}}, "A.BFS"},
      {"Russian letters in other case", {p, m, {"МОД.bfs"_cp, 4, 8}}, "МОД.bfs"_cp},
      {"another archive between", {p, a, m, {"a.bfs", 5, 2}}, "a.bfs"},
  };
  for (const auto& c : cases) {
    // madeUp computes the code from the very archives listed, so the code matches in each case and
    // the repeated name is the one thing that can make the result damaged.
    auto read = mods::ReadMakeup(mods::MakeupText(madeUp(c.archives)));
    ASSERT_TRUE(read) << c.what;
    EXPECT_EQ(read->intact, c.twice.empty()) << c.what;
    EXPECT_EQ(read->twice, c.twice) << c.what;
    EXPECT_EQ(mods::DamageText(*read), c.twice.empty()
                                           ? ""
                                           : "Список повреждён: архив "_cp + c.twice +
                                                 " назван дважды с разным содержимым"_cp)
        << c.what;
  }
  // The first 40 characters take in the mark and the code but end inside the first archive's
  // record. No name is repeated, so the damage text falls back to the general message.
  auto cut = mods::ReadMakeup(mods::MakeupText(kSet).substr(0, 40));
  ASSERT_TRUE(cut);
  EXPECT_EQ(mods::DamageText(*cut), "Список повреждён или неполон: его код не сходится"_cp);
}

// A result needs the opening mark in the known version with a code behind it. Records under
// another version's mark, or an end line alone, do not count as a make-up.
TEST(Makeup, TextWithoutAMakeupGivesNone) {
  const char* cases[] = {
      "",
      "просто текст\r\nещё строка",
      "Zandrel mods v2 0HGJ-95J2\r\n1 5 0A1B2C3D4E5F6071 patch1.bfs\r\nZandrel mods end",
      "Zandrel mods v1",  // the mark needs the code after it
      "Zandrel mods end",
  };
  for (const char* text : cases) EXPECT_FALSE(mods::ReadMakeup(text)) << text;
}

// Large or malformed pastes must neither throw nor be taken for a whole make-up. The sizes are big
// enough that a reader whose time grows with the square of the input would show up as a very slow
// test.
TEST(Makeup, HostileTextGivesAClearResult) {
  std::string junk(10 << 20, 'x');
  // Breaks the 10 MB into lines of 80 letters, with the line end at each 81st character.
  for (std::size_t i = 80; i < junk.size(); i += 81) junk[i] = '\n';
  EXPECT_FALSE(mods::ReadMakeup(junk)) << "10 MB without a make-up";

  std::string head = "Zandrel mods v1 0000-0000\r\n";
  auto read = mods::ReadMakeup(head + junk);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->intact) << "10 MB of lines that no record starts";
  EXPECT_TRUE(read->makeup.archives.empty());

  // The 150,000 records are well formed, so what stops the reading is the limit on their number:
  // the first 100,000 are kept and the make-up is reported as damaged.
  std::string many = head;
  for (int i = 1; i <= 150000; ++i) many += std::to_string(i) + " 1 0000000000000000 m.bfs\n";
  read = mods::ReadMakeup(many);
  ASSERT_TRUE(read);
  EXPECT_FALSE(read->intact);
  EXPECT_EQ(read->makeup.archives.size(), 100000u) << "no more records than any folder holds";

  // The explicit length keeps the NUL inside the string, where a plain literal would end at it. 55
  // characters reach just past "b.bfs" and leave out the final line break.
  std::string zero("Zandrel mods v1 0000-0000\r\n1 1 0000000000000000 a\0b.bfs\r\n", 55);
  read = mods::ReadMakeup(zero);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->makeup.archives.at(0).file, "a?b.bfs") << "a NUL in a name";

  read = mods::ReadMakeup(head + "1 1 0000000000000000 a.bfs\r\n2 1 0000000000000001 A.BFS\r\n");
  ASSERT_TRUE(read);
  EXPECT_EQ(read->makeup.archives.size(), 2u) << "duplicate names are both read";
}

// Builds the first 12 bytes of an archive: four of magic, then two 32-bit fields written lowest
// byte first. The shift binds tighter than the mask, so each step takes byte i of the value. The
// caller's `end` fills bytes 8 to 11.
std::string header(const char* magic, std::uint32_t end) {
  std::string h(magic, 4);
  for (std::uint32_t v : {0x20040505u, end})
    for (int i = 0; i < 4; ++i) h += static_cast<char>(v >> 8 * i & 0xFF);
  return h;
}

// The part to digest is header_end when that lies past the fixed fields and within the file, but
// at most 16 MB. Otherwise it is the first 64 KB, or the whole file if shorter: header_end 5000 in
// a file of 4000 gives 4000, while 900000 in one of 800000 gives 65536.
TEST(Makeup, ABaseArchivesDigestCoversItsHeaderPartOnly) {
  struct Case {
    const char* what;
    std::string first;
    std::uint64_t size, part;
  } cases[] = {
      {"the game's own fo2a.bfs", header("bfs1", 0x37288), 734003200, 0x37288},
      {"header_end past the file", header("bfs1", 5000), 4000, 4000},
      {"header_end at the end of a large file", header("bfs1", 100000), 100000, 100000},
      {"header_end past a large file", header("bfs1", 900000), 800000, 64 << 10},
      {"header_end inside the magic", header("bfs1", 4), 800000, 64 << 10},
      {"not an archive", header("zip1", 0x37288), 734003200, 64 << 10},
      {"a huge header_end", header("bfs1", 0xFFFFFFF0), 0x100000000, 16 << 20},
      {"shorter than the fields", "bfs1", 4, 4},
      {"empty", "", 0, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(mods::HeaderPart(c.first, c.size), c.part) << c.what;
  EXPECT_TRUE(mods::IsBaseArchive("fo2b.bfs"));
  EXPECT_FALSE(mods::IsBaseArchive("Flatout2.exe"));
  EXPECT_FALSE(mods::IsBaseArchive("patch1.bfs"));
}

// One expected row of the comparison. The places count from 1 in each player's load order, and 0
// means that the side does not have the archive; game files have no place and show 0 on both
// sides.
struct Row {
  std::string file;
  int mine, theirs;
  Difference difference;
};

void expectRows(const Makeup& mine, const Makeup& theirs, const std::vector<Row>& want,
                const std::string& what) {
  auto rows = mods::CompareMakeups(mine, theirs);
  // A wrong count ends this helper before the loop can index past the shorter list. It does not
  // end the calling test, which goes on to its next case.
  ASSERT_EQ(rows.size(), want.size()) << what;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].file, want[i].file) << what << ", row " << i;
    EXPECT_EQ(rows[i].mine, want[i].mine) << what << ", row " << i;
    EXPECT_EQ(rows[i].theirs, want[i].theirs) << what << ", row " << i;
    // Compared as their texts, so that a failure prints words and not a bare enum value.
    EXPECT_EQ(mods::DifferenceText(rows[i].difference), mods::DifferenceText(want[i].difference))
        << what << ", row " << i;
  }
}

// Two mods made with the same name and no digest given are the same file; another digest stands
// for another version of it.
FileFacts mod(const std::string& name, std::uint64_t digest = 1) { return {name, 10, digest}; }

// Rows that differ come first, in my load order with those only they have after them, then the
// rows that are the same. A changed place number alone is no difference. When c moves from 4 to 2,
// a and b slip from 2 and 3 to 3 and 4 but keep their order with p, so c alone is marked as moved.
TEST(Makeup, TheComparisonNamesEachKindOfDifferenceAndTheyComeFirst) {
  const auto D = Difference::Same;
  struct Case {
    const char* what;
    std::vector<FileFacts> mine, theirs;
    std::vector<Row> rows;
  } cases[] = {
      {"both empty", {}, {}, {}},
      {"mine alone", {mod("a")}, {}, {{"a", 1, 0, Difference::OnlyMine}}},
      {"theirs alone", {}, {mod("a")}, {{"a", 0, 1, Difference::OnlyTheirs}}},
      {"the same, letter case aside",
       {mod("p"), mod("Мод"_cp)},
       {mod("p"), mod("мОД"_cp)},
       {{"p", 1, 1, D}, {"Мод"_cp, 2, 2, D}}},
      {"one missing at the top: the rest only shift",
       {mod("p"), mod("x"), mod("a"), mod("b")},
       {mod("p"), mod("a"), mod("b")},
       {{"x", 2, 0, Difference::OnlyMine}, {"p", 1, 1, D}, {"a", 3, 2, D}, {"b", 4, 3, D}}},
      {"the last moved to the front",
       {mod("p"), mod("a"), mod("b"), mod("c")},
       {mod("p"), mod("c"), mod("a"), mod("b")},
       {{"c", 4, 2, Difference::Place}, {"p", 1, 1, D}, {"a", 2, 3, D}, {"b", 3, 4, D}}},
      {"other content, which outweighs a move",
       {mod("p"), mod("a", 1), mod("b"), mod("c")},
       {mod("p"), mod("b"), mod("c"), mod("a", 2)},
       {{"a", 2, 4, Difference::Content}, {"p", 1, 1, D}, {"b", 3, 2, D}, {"c", 4, 3, D}}},
      {"the same digest at another size",
       {{"a", 10, 1}},
       {{"a", 11, 1}},
       {{"a", 1, 1, Difference::Content}}},
      {"a duplicate matches the n-th of its name",
       {mod("a", 1), mod("b"), mod("a", 2)},
       {mod("a", 1), mod("b")},
       {{"a", 3, 0, Difference::OnlyMine}, {"a", 1, 1, D}, {"b", 2, 2, D}}},
      {"theirs alone after mine, in their order",
       {mod("p"), mod("a")},
       {mod("p"), mod("y"), mod("x")},
       {{"a", 2, 0, Difference::OnlyMine},
        {"y", 0, 2, Difference::OnlyTheirs},
        {"x", 0, 3, Difference::OnlyTheirs},
        {"p", 1, 1, D}}},
  };
  for (const auto& c : cases) expectRows(madeUp(c.mine), madeUp(c.theirs), c.rows, c.what);
}

TEST(Makeup, TheGameFilesComeAfterTheArchivesAsTheSameOrAnotherVersion) {
  FileFacts exe{"Flatout2.exe", 100, 7}, fo2a{"fo2a.bfs", 5000, 8}, fo2b{"fo2b.bfs", 6000, 9};
  // The executable matches letter case aside and its row keeps my spelling. fo2a.bfs has another
  // digest and fo2b.bfs is absent on their side, and both count as another version.
  Makeup mine = madeUp({mod("p")}, {exe, fo2a, fo2b});
  Makeup theirs = madeUp({mod("p")}, {{"FLATOUT2.EXE", 100, 7}, {"fo2a.bfs", 5000, 1}});
  expectRows(mine, theirs,
             {{"fo2a.bfs", 0, 0, Difference::Version},
              {"fo2b.bfs", 0, 0, Difference::Version},
              {"p", 1, 1, Difference::Same},
              {"Flatout2.exe", 0, 0, Difference::Same}},
             "one base archive changed, one missing on their side");
  auto rows = mods::CompareMakeups(mine, theirs);
  // The rows mix game files and archives, differences first, so the flag and not the position
  // tells them apart: row 0 is fo2a.bfs and row 2 the archive p.
  EXPECT_TRUE(rows[0].gameFile);
  EXPECT_FALSE(rows[2].gameFile);
}

// The verdict must not depend on who compares. In the first case b changed and also moved past a;
// b is reported for its content, and a, though it goes from 2 to 3, stays the same for both
// players instead of being called moved by one of them.
TEST(Makeup, BothPlayersSeeTheSameVerdictForEachArchive) {
  const auto D = Difference::Same;
  struct Case {
    const char* what;
    std::vector<FileFacts> mine, theirs;
    // `back` is the comparison with the sides exchanged: each row's two places swap, and the rows
    // follow the other player's load order, so in the second case b comes before a.
    std::vector<Row> rows, back;  // as each player sees it
  } cases[] = {
      {"one changed and moved past an unchanged one",
       {mod("p"), mod("a"), mod("b", 1)},
       {mod("p"), mod("b", 2), mod("a")},
       {{"b", 3, 2, Difference::Content}, {"p", 1, 1, D}, {"a", 2, 3, D}},
       {{"b", 2, 3, Difference::Content}, {"p", 1, 1, D}, {"a", 3, 2, D}}},
      {"two changed and swapped around an unchanged one",
       {mod("a", 1), mod("p"), mod("b", 1)},
       {mod("b", 2), mod("p"), mod("a", 2)},
       {{"a", 1, 3, Difference::Content}, {"b", 3, 1, Difference::Content}, {"p", 2, 2, D}},
       {{"b", 1, 3, Difference::Content}, {"a", 3, 1, Difference::Content}, {"p", 2, 2, D}}},
  };
  for (const auto& c : cases) {
    expectRows(madeUp(c.mine), madeUp(c.theirs), c.rows, std::string(c.what) + ", mine");
    expectRows(madeUp(c.theirs), madeUp(c.mine), c.back, std::string(c.what) + ", theirs");
  }
}

}  // namespace
