// What joining a host takes, from the two make-ups, and its words in the players' window.
#include "lan/joinneeds.h"

#include <gtest/gtest.h>

#include "base/cp1251.h"
#include "kept_sets.h"

namespace {

// The two share a name and a size and differ in the digest alone, so the rows that pair them show
// that the game's version is told by content.
const mods::FileFacts kExe{"Flatout2.exe", 3538944, 1}, kOtherExe{"Flatout2.exe", 3538944, 2};

TEST(JoinNeeds, TheRowSaysWhatAJoinFetchesOrThatOnlyTheOrderDiffers) {
  // The make-ups are in the short form that kept::loading reads. With "patch1 a! b" here and
  // "patch1 a b c d e" there, a has other content under the same name, so a, c, d and e are
  // needed: four archives of one byte each. A differing patch1 counts as another game version, not
  // as an archive to fetch.
  struct Case {
    const char* mine;
    const char* theirs;
    std::vector<mods::FileFacts> theirGame;
    bool intact;
    std::string row;
    // Can be less than the count in the row: with b and fo2a missing the row says 2 archives and 5
    // bytes (1 + 4), yet only b is fetched.
    std::size_t fetch;
    // True with nothing to fetch when the order differs or my list has a mod more, since the list
    // can still be made like theirs. One name that cannot be fetched makes it false for the whole
    // join.
    bool fetchable;
    std::string question;  // asked of PC2
  } cases[] = {
      {"patch1 a b", "patch1 a b", {kExe}, true, "совпадают"_cp, 0, false, ""},
      {"patch1 a b",
       "patch1 b a",
       {kExe},
       true,
       "отличаются: порядок"_cp,
       0,
       true,
       "У PC2 другие моды: сделать список как у него?"_cp},
      {"patch1 a b",
       "patch1 a",
       {kExe},
       true,
       "отличаются: порядок"_cp,
       0,
       true,
       "У PC2 другие моды: сделать список как у него?"_cp},
      {"patch1 a",
       "patch1 a c:1288490189",
       {kExe},
       true,
       "отличаются: нужен 1 архив, 1,2 ГБ"_cp,
       1,
       true,
       "У PC2 другие моды: получить 1 архив (1,2 ГБ) и сделать список как у него?"_cp},
      {"patch1 b a",
       "patch1 a b c",
       {kExe},
       true,
       "отличаются: нужен 1 архив, 1 байт"_cp,
       1,
       true,
       "У PC2 другие моды: получить 1 архив (1 байт) и сделать список как у него?"_cp},
      {"patch1",
       "patch1 a:1024 b:1024 c:1024",
       {kExe},
       true,
       "отличаются: нужно 3 архива, 3,0 КБ"_cp,
       3,
       true,
       "У PC2 другие моды: получить 3 архива (3,0 КБ) и сделать список как у него?"_cp},
      {"patch1 a! b",
       "patch1 a b c d e",
       {kExe},
       true,
       "отличаются: нужно 4 архива, 4 байт"_cp,
       4,
       true,
       "У PC2 другие моды: получить 4 архива (4 байт) и сделать список как у него?"_cp},
      {"patch1 a",
       "patch1 a b c d e f",
       {kExe},
       true,
       "отличаются: нужно 5 архивов, 5 байт"_cp,
       5,
       true,
       "У PC2 другие моды: получить 5 архивов (5 байт) и сделать список как у него?"_cp},
      {"patch1 a b", "patch1 a b", {kOtherExe}, true, "отличаются: версия игры"_cp, 0, false, ""},
      {"patch1 a",
       "patch1 a b",
       {kOtherExe},
       true,
       "отличаются: нужен 1 архив, 1 байт; версия игры"_cp,
       1,
       true,
       "У PC2 другие моды: получить 1 архив (1 байт) и сделать список как у него?"_cp},
      {"patch1 a", "patch1! a", {kExe}, true, "отличаются: версия игры"_cp, 0, false, ""},
      {"patch1 a", "patch1 a b", {kExe}, false, "отличаются: состав повреждён"_cp, 0, false, ""},
      // A name that no fetch takes is needed all the same, and nothing is fetched for it.
      {"patch1 a",
       "patch1 a CON",
       {kExe},
       true,
       "отличаются: нужен 1 архив, 3 байт"_cp,
       0,
       false,
       ""},
      {"patch1 a",
       "patch1 a b fo2a",
       {kExe},
       true,
       "отличаются: нужно 2 архива, 5 байт"_cp,
       1,
       false,
       ""},
  };
  for (const auto& c : cases) {
    const mods::Makeup mine = kept::loading(c.mine, {kExe});
    // The flag is set by hand, so damage can be tried on a readable make-up: b is missing in that
    // row too, but the row tells of the damage and nothing is fetched.
    const mods::PastedMakeup theirs{kept::loading(c.theirs, c.theirGame), c.intact};
    lan::JoinNeeds needs = lan::NeedsOf(mine, theirs, [](const std::string&) { return false; });
    EXPECT_EQ(lan::NeedsText(needs), c.row) << c.theirs;
    EXPECT_EQ(needs.fetch.size(), c.fetch) << c.theirs;
    EXPECT_EQ(needs.fetchable(), c.fetchable) << c.theirs;
    if (!c.question.empty()) {
      EXPECT_EQ(lan::JoinQuestion("PC2", needs), c.question) << c.theirs;
    }
  }
}

// The count's noun, and the word before it, take the count's form.
TEST(JoinNeeds, TheCountAndItsWordsAgree) {
  struct Case {
    // The last digit alone does not decide: 21 takes the singular as 1 does, but 11 takes the form
    // of 5.
    std::size_t n;
    std::string row, question;
  } cases[] = {
      {2, "нужно 2 архива"_cp, "получить 2 архива"_cp},
      {11, "нужно 11 архивов"_cp, "получить 11 архивов"_cp},
      {21, "нужен 21 архив"_cp, "получить 21 архив"_cp},
      {22, "нужно 22 архива"_cp, "получить 22 архива"_cp},
  };
  for (const auto& c : cases) {
    lan::JoinNeeds needs;
    needs.intact = true;
    // Blank entries are enough, as the words take the number from the entries and the size from
    // bytes, which is set apart from them.
    needs.fetch.resize(c.n);
    needs.bytes = 2048;
    EXPECT_EQ(lan::NeedsText(needs), "отличаются: "_cp + c.row + ", 2,0 КБ"_cp);
    EXPECT_EQ(lan::JoinQuestion("Вася"_cp, needs),
              "У Вася другие моды: "_cp + c.question + " (2,0 КБ) и сделать список как у него?"_cp);
  }
}

// Sizes from a hostile make-up may add up past what 64 bits hold.
TEST(JoinNeeds, TheSizeStopsAtItsLargestValue) {
  const mods::Makeup mine = kept::loading("patch1");
  mods::Makeup theirs = kept::loading("patch1 a b");
  // Added plainly, UINT64_MAX - 1 and 5 would wrap round to 3. Entry 0 is patch1, which both sides
  // have, so the sizes go on a and b, the two that are fetched.
  theirs.archives[1].size = UINT64_MAX - 1;
  theirs.archives[2].size = 5;
  lan::JoinNeeds needs =
      lan::NeedsOf(mine, {theirs, true}, [](const std::string&) { return false; });
  EXPECT_EQ(needs.bytes, UINT64_MAX);
}

}  // namespace
