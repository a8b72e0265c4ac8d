// What the player does with the kept mod sets: each change as values in and out, refused
// changes leaving the sets as they were, and the words for each.
#include "mods/keptsets.h"

#include <gtest/gtest.h>

#include "base/cp1251.h"
#include "kept_sets.h"

namespace {

using kept::mods_;
using mods::KeptSet;
using mods::SetFault;

// The second set is marked as kept before another's list, the others are the player's own. The
// third has no mod checked, so its make-up holds patch1 alone.
const std::vector<KeptSet> kSets = {kept::set("Гонки"_cp, "a* b c*"),
                                    kept::set("Трассы"_cp, "d*", true),
                                    kept::set("Пусто"_cp, "a b")};

// Sets named "0", "1" and so on, for filling the list up to its bound; the names differ so that
// none is refused as taken.
std::vector<KeptSet> numbered(std::size_t n, bool beforeTheirs) {
  std::vector<KeptSet> sets;
  for (std::size_t i = 0; i < n; ++i)
    sets.push_back(kept::set(std::to_string(i), "a*", beforeTheirs));
  return sets;
}

TEST(KeepSet, TheListGoesLastUnderItsNameOrTheSetsStayAsTheyWere) {
  const auto list = mods_("c* a b*");
  // One entry past the bound. None is checked, so the make-up stays small and matches the list,
  // which leaves the number of entries as the reason for the refusal.
  std::vector<mods::Mod> huge(mods::kMostSetEntries + 1, {"m", false});
  struct Case {
    const char* what;
    std::vector<KeptSet> sets;
    std::string name;
    std::vector<mods::Mod> list;
    // Passed apart from the list, so the two can disagree: a make-up of a, b, c does not belong to
    // the list "c* a b*", which loads c and then b, and the set is refused as having no known
    // code.
    mods::Makeup makeup;
    SetFault fault;
    // The name without the blanks around it, as it is stored; empty in the rows that are refused.
    std::string kept;  // the name of the set kept last
  } cases[] = {
      {"a new name", kSets, "Вечер"_cp, list, kept::makeupOf(list), SetFault::None, "Вечер"_cp},
      {"blanks around it", kSets, "  Вечер "_cp, list, kept::makeupOf(list), SetFault::None,
       "Вечер"_cp},
      {"the longest name", kSets, std::string(100, 'n'), list, kept::makeupOf(list), SetFault::None,
       std::string(100, 'n')},
      {"the first set", {}, "Вечер"_cp, list, kept::makeupOf(list), SetFault::None, "Вечер"_cp},
      {"no name", kSets, "  ", list, kept::makeupOf(list), SetFault::EmptyName, ""},
      {"too long", kSets, std::string(101, 'n'), list, kept::makeupOf(list), SetFault::LongName,
       ""},
      {"a tab", kSets, "Ве\tчер"_cp, list, kept::makeupOf(list), SetFault::NameCharacter, ""},
      {"a set's name in other letters", kSets, "ГОНКИ"_cp, list, kept::makeupOf(list),
       SetFault::NameTaken, ""},
      {"the code of another list", kSets, "Вечер"_cp, list, kept::makeupOf(mods_("a* b* c*")),
       SetFault::CodeUnknown, ""},
      {"no code yet", kSets, "Вечер"_cp, list, {}, SetFault::CodeUnknown, ""},
      {"too many sets", numbered(mods::kMostSets, false), "Вечер"_cp, list, kept::makeupOf(list),
       SetFault::TooManySets, ""},
      {"too many mods", kSets, "Вечер"_cp, huge, kept::makeupOf(huge), SetFault::TooManyEntries,
       ""},
  };
  for (const auto& c : cases) {
    mods::SetsChange change = mods::KeepSet(c.sets, c.name, c.list, c.makeup);
    EXPECT_EQ(change.fault, c.fault) << c.what;
    if (c.fault != SetFault::None) {
      // A refusal hands back the sets it was given, so a caller may take change.sets whatever the
      // fault.
      EXPECT_EQ(change.sets, c.sets) << c.what;
      continue;
    }
    ASSERT_EQ(change.sets.size(), c.sets.size() + 1) << c.what;
    // Compared as a whole: the flag must be false, as this is a set of the player's own, and the
    // list keeps its unchecked entries and its order.
    EXPECT_EQ(change.sets.back(), (KeptSet{c.kept, false, c.list, c.makeup})) << c.what;
    EXPECT_EQ(change.name, c.kept) << c.what;
  }
}

TEST(KeepSet, SetsThatWouldPassTheFilesBoundAreRefused) {
  std::vector<mods::Mod> list;
  // 4096 entries is still within a set's own bound, so the size of the file is what refuses the
  // fourth set. The names alone take 1,039,274 bytes a set, about 3.1 million for three sets and
  // nearly 4.2 million for four, before anything else the file holds.
  for (int i = 0; i < 4096; ++i) list.push_back({std::string(250, 'm') + std::to_string(i), false});
  std::vector<KeptSet> sets;
  for (int i = 0; i < 3; ++i)
    sets = mods::KeepSet(sets, std::to_string(i), list, kept::makeupOf(list)).sets;
  // KeepSet hands back the old sets when it refuses, so an early refusal in the loop would show
  // only as a smaller count here.
  ASSERT_EQ(sets.size(), 3u);
  mods::SetsChange change = mods::KeepSet(sets, "3", list, kept::makeupOf(list));
  EXPECT_EQ(change.fault, SetFault::FileTooLarge);
  EXPECT_EQ(change.sets, sets);
  EXPECT_LE(mods::SetsText(change.sets).size(), mods::kSetsFileLimit);
}

TEST(BeforeTheirs, TheNameTellsWhoseListCameAndWhenAndFitsTheBound) {
  // The name is held to 100 characters by cutting the computer's name first: "Мои моды до " takes
  // 12 and ", 01.02.2025" another 12, which leaves 76 of the 90. When the date alone is too long,
  // the computer's name goes altogether and the date is cut to 86. The tab and the byte 0x98,
  // which has no character in cp1251, turn into question marks.
  struct Case {
    std::string computer, date, name;
  } cases[] = {
      {"PC2", "01.02.2025", "Мои моды до PC2, 01.02.2025"_cp},
      {"Вася"_cp, "1 февраля 2025 г."_cp, "Мои моды до Вася, 1 февраля 2025 г."_cp},
      {"P\tC\x98", "01.02.2025", "Мои моды до P?C?, 01.02.2025"_cp},
      {std::string(90, 'c'), "01.02.2025",
       "Мои моды до "_cp + std::string(76, 'c') + ", 01.02.2025"},
      {"PC2", std::string(100, 'd'), "Мои моды до , "_cp + std::string(86, 'd')},
  };
  for (const auto& c : cases) {
    std::string name = mods::BeforeTheirsName(c.computer, c.date);
    EXPECT_EQ(name, c.name);
    // A name made here must pass the same check as any set's name, or the set could not be kept
    // under it.
    EXPECT_EQ(mods::NameFaultOfSet(name), mods::SetNameFault::None) << name;
  }
}

TEST(BeforeTheirs, EachChangeKeepsTheListOnceAndTheOldestMakeRoom) {
  const auto mine = mods_("a* b");
  // The computer and the date are the same in every call, so the lists alone decide whether a set
  // is new and the names are bound to clash.
  auto keep = [&](std::vector<KeptSet> sets, const std::vector<mods::Mod>& list) {
    return mods::KeepBeforeTheirs(std::move(sets), "PC2", "01.02.2025", list, kept::makeupOf(list));
  };
  const std::string name = "Мои моды до PC2, 01.02.2025"_cp;
  mods::SetsChange first = keep(kSets, mine);
  EXPECT_EQ(first.fault, SetFault::None);
  EXPECT_EQ(first.sets.back(), (KeptSet{name, true, mine, kept::makeupOf(mine)}));
  // The pointer leads into the vector passed in, so it is good only while that vector lives and is
  // unchanged. kSets has an earlier set with the mark, so this also shows that the last one is
  // found.
  EXPECT_EQ(mods::LastBeforeTheirs(first.sets), &first.sets.back());
  // The same list again stands for itself; another of the same day gets a name of its own.
  mods::SetsChange again = keep(first.sets, mine);
  EXPECT_EQ(again.sets, first.sets);
  EXPECT_EQ(again.name, name);
  mods::SetsChange other = keep(first.sets, mods_("b* a"));
  EXPECT_EQ(kept::names(other.sets).back(), name + " (2)");
  EXPECT_EQ(mods::LastBeforeTheirs(other.sets)->list, mods_("b* a"));
  // At the bound the oldest of them go, never the player's own.
  std::vector<KeptSet> full = numbered(mods::kMostSets - 2, false);
  // Age goes by place in the list, not by name: this one stands before "older", so it is the one
  // dropped. It is put at index 1 so that an own set stands before it and must be passed over.
  full.insert(full.begin() + 1, kept::set("old", "a*", true));
  full.push_back(kept::set("older", "b*", true));
  mods::SetsChange made = keep(full, mine);
  EXPECT_EQ(made.fault, SetFault::None);
  EXPECT_EQ(made.dropped, std::vector<std::string>{"old"});
  // One set dropped and one added leave the number at the bound.
  EXPECT_EQ(made.sets.size(), mods::kMostSets);
  EXPECT_EQ(made.sets.back().name, name);
  // A change that succeeds has words too when it dropped something; with nothing dropped the text
  // is empty.
  EXPECT_EQ(mods::SetsChangeText(made),
            "Чтобы хватило места, удалены самые старые наборы модов, сохранённые перед чужими "
            "списками: 1 набор модов."_cp);
  // With no marked set to drop, there is no room to make, and the player's own sets are kept at
  // the cost of the new one.
  mods::SetsChange refused = keep(numbered(mods::kMostSets, false), mine);
  EXPECT_EQ(refused.fault, SetFault::TooManySets);
  EXPECT_EQ(refused.sets, numbered(mods::kMostSets, false));
  EXPECT_TRUE(refused.dropped.empty());
  EXPECT_EQ(mods::LastBeforeTheirs(numbered(3, false)), nullptr);
  EXPECT_EQ(keep(kSets, mine).fault, SetFault::None);
  // An empty make-up has no code to store, so it is refused here just as KeepSet refuses it.
  EXPECT_EQ(mods::KeepBeforeTheirs(kSets, "PC2", "01.02.2025", mine, {}).fault,
            SetFault::CodeUnknown);
}

TEST(RenameAndDelete, FindTheSetLetterCaseAsideAndKeepEachNameOnce) {
  // The names as they stand, after a rename that is refused.
  const std::vector<std::string> unchanged = {"Гонки"_cp, "Трассы"_cp, "Пусто"_cp};
  // A set does not clash with itself: "Гонки" may become "ГОНКИ", with the blanks cut off, while
  // "трассы" is refused because another set has that name in other letters.
  struct Case {
    const char* what;
    std::string name, to;
    SetFault fault;
    std::vector<std::string> after;
  } cases[] = {
      {"renamed", "гонки"_cp, "Вечер"_cp, SetFault::None, {"Вечер"_cp, "Трассы"_cp, "Пусто"_cp}},
      {"its own name in other letters",
       "Гонки"_cp,
       " ГОНКИ "_cp,
       SetFault::None,
       {"ГОНКИ"_cp, "Трассы"_cp, "Пусто"_cp}},
      {"another set's name", "Гонки"_cp, "трассы"_cp, SetFault::NameTaken, unchanged},
      {"no name", "Гонки"_cp, "", SetFault::EmptyName, unchanged},
      {"a line break", "Гонки"_cp, "a\r\nb", SetFault::NameCharacter, unchanged},
      {"no such set", "Вечер"_cp, "Утро"_cp, SetFault::NoSuchSet, unchanged},
  };
  for (const auto& c : cases) {
    mods::SetsChange change = mods::RenameSet(kSets, c.name, c.to);
    EXPECT_EQ(change.fault, c.fault) << c.what;
    EXPECT_EQ(kept::names(change.sets), c.after) << c.what;
    // The set is renamed where it stands, so index 0 still holds the same list under the new name.
    EXPECT_EQ(change.sets[0].list, kSets[0].list) << c.what;
  }
  mods::SetsChange deleted = mods::DeleteSet(kSets, " ТРАССЫ"_cp);
  EXPECT_EQ(deleted.fault, SetFault::None);
  // The name handed back is the set's own spelling, not the one asked for with its blank and
  // capitals.
  EXPECT_EQ(deleted.name, "Трассы"_cp);
  EXPECT_EQ(kept::names(deleted.sets), (std::vector<std::string>{"Гонки"_cp, "Пусто"_cp}));
  mods::SetsChange none = mods::DeleteSet(kSets, "Вечер"_cp);
  EXPECT_EQ(none.fault, SetFault::NoSuchSet);
  EXPECT_EQ(none.sets, kSets);
  // When no set is found, the words quote the name that was asked for.
  EXPECT_EQ(mods::SetsChangeText(none), "Набора модов «Вечер» нет."_cp);
}

TEST(ChooseSet, TheListTakesTheSetsOrderAndMarksTheRestUncheckedAfter) {
  // The set "c* a b*" chosen over "a* b c d*" gives "c* a b* d": the set's entries come first with
  // its marks, and d, which it does not have, goes last and loses its mark. Names match with
  // letter case aside, but the spelling of the mod list stays.
  struct Case {
    const char* what;
    const char* set;   // its entries in order, "*" after a checked one
    const char* list;  // the mod list before it is chosen, the same way
    const char* want;  // the mod list after
    // Each entry of the list answers to one entry of the set: with "a* a*" in the set and a single
    // a in the list, the second finds nothing and is named missing. An unchecked entry is not
    // named, as it would not be loaded.
    std::vector<std::string> missing;
  } cases[] = {
      {"the set's order and marks", "c* a b*", "a* b c d*", "c* a b* d", {}},
      {"a set of none unchecks all", "", "a* b*", "a b", {}},
      {"checked ones missing are named", "x* a* y z*", "a b", "a* b", {"x.bfs", "z.bfs"}},
      {"unchecked ones missing are not", "a* y", "a", "a*", {}},
      {"the folder's letter case", "cars* TRACKS", "Cars Tracks*", "Cars* Tracks", {}},
      {"the n-th of a name the n-th", "a* b a*", "a b a", "a* b a*", {}},
      {"a name twice in the set, once here", "a* a*", "a", "a*", {"a.bfs"}},
      {"an empty list", "a* b", "", "", {"a.bfs"}},
  };
  for (const auto& c : cases) {
    mods::ChosenSet chosen = mods::ChooseSet(kept::set("s", c.set), mods_(c.list));
    EXPECT_EQ(kept::text(chosen.list), c.want) << c.what;
    EXPECT_EQ(chosen.missing, c.missing) << c.what;
  }
}

TEST(ChooseSet, TheWordsNameTheMissingArchives) {
  const KeptSet set = kept::set("Гонки"_cp, "a*");
  std::vector<std::string> twelve;
  // Ten names are shown at most, so twelve leave "и ещё 2" at the end.
  for (int i = 1; i <= 12; ++i) twelve.push_back(std::to_string(i) + ".bfs");
  struct Case {
    std::vector<std::string> missing;
    std::string told;
  } cases[] = {
      {{}, "Список модов как в наборе «Гонки»."_cp},
      {{"x.bfs"}, "Список модов как в наборе «Гонки». В папке игры нет 1 архива: x.bfs."_cp},
      {{"x.bfs", "Новый.bfs"_cp},
       "Список модов как в наборе «Гонки». В папке игры нет 2 архивов: x.bfs, Новый.bfs."_cp},
      {twelve,
       "Список модов как в наборе «Гонки». В папке игры нет 12 архивов: 1.bfs, 2.bfs, 3.bfs, "
       "4.bfs, 5.bfs, 6.bfs, 7.bfs, 8.bfs, 9.bfs, 10.bfs и ещё 2."_cp},
  };
  // The list is left empty because the words come from the set's name and the missing archives.
  for (const auto& c : cases) EXPECT_EQ(mods::ChosenText(set, {{}, c.missing}), c.told);
}

TEST(SetMakeup, ASetGoesOutAsAMakeupAndAWholePasteComesBackAsASet) {
  const mods::FileFacts exe{"Flatout2.exe", 3538944, 0x3F1C62A4D09B7E15};
  const KeptSet set = kept::set("Гонки"_cp, "c* a b*", false, {exe});
  const std::string text = mods::SetMakeupText(set);
  EXPECT_EQ(mods::ReadMakeup(text)->makeup, set.makeup);
  // Other text stands before the make-up, as when a chat line is copied with it; the make-up is
  // found inside.
  mods::SetsChange back = mods::KeepMakeup({}, "Вечер"_cp, "[12:01] Иван: "_cp + text);
  // Stops the test here on a refusal, since sets[0] is read below.
  ASSERT_EQ(back.fault, SetFault::None);
  // The unchecked entries are not in a make-up.
  EXPECT_EQ(back.sets, (std::vector<KeptSet>{{"Вечер"_cp, false, mods_("c* b*"), set.makeup}}));
  // Counts c and b; patch1, which the make-up also holds, is not a mod of the set.
  EXPECT_EQ(mods::SetArchivesText(back.sets[0]), "2 архива"_cp);
}

TEST(SetMakeup, OnlyAWholePasteOfAGameFoldersArchivesIsKept) {
  // Changes the first place where the words occur. The text is taken by value, so the good one
  // stays whole for the other rows; words that do not occur make replace throw std::out_of_range.
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  };
  const std::string good = mods::MakeupText(kept::loading("patch1 a b"));
  // The code is worked out from these very archives, so it agrees with them, and a refused row
  // fails for its names or its order.
  auto makeupWith = [](std::vector<mods::FileFacts> archives) {
    return mods::MakeupText(kept::makeup(std::move(archives)));
  };
  // Cutting 20 characters takes off the closing line, and the row with another code overwrites the
  // nine characters of the code itself. The archives must begin with patch1.bfs, and a name is
  // refused when it holds a path, is a device's or the game's own archive, or does not end in
  // .bfs; the ending may be in capitals.
  struct Case {
    const char* what;
    std::string text;
    SetFault fault;
    std::string list;  // kept
  } cases[] = {
      {"whole", good, SetFault::None, "a* b*"},
      {"upper-case names", makeupWith({kept::facts("patch1"), {"A.BFS", 1, 2}}), SetFault::None,
       "A*"},
      {"the game's files in any order",
       replaced(good, "Zandrel mods end",
                "game 1 0000000000000001 FO2A.BFS\r\ngame 2 0000000000000002 "
                "Flatout2.exe\r\ngame 3 0000000000000003 fo2a.bfs\r\nZandrel mods end"),
       SetFault::None, "a* b*"},
      {"no make-up", "привет"_cp, SetFault::NoMakeup, ""},
      {"cut", good.substr(0, good.size() - 20), SetFault::DamagedMakeup, ""},
      {"another code", replaced(good, good.substr(16, 9), "0000-0000"), SetFault::DamagedMakeup,
       ""},
      {"no patch1.bfs first", makeupWith({kept::facts("a"), kept::facts("patch1")}),
       SetFault::DamagedMakeup, ""},
      {"no archives", makeupWith({}), SetFault::DamagedMakeup, ""},
      {"a path", makeupWith({kept::facts("patch1"), {"..\\a.bfs", 1, 2}}), SetFault::DamagedMakeup,
       ""},
      {"a device", makeupWith({kept::facts("patch1"), {"CON.bfs", 1, 2}}), SetFault::DamagedMakeup,
       ""},
      {"a game archive", makeupWith({kept::facts("patch1"), {"fo2a.bfs", 1, 2}}),
       SetFault::DamagedMakeup, ""},
      {"no archive", makeupWith({kept::facts("patch1"), {"a.txt", 1, 2}}), SetFault::DamagedMakeup,
       ""},
      {"a short name", makeupWith({kept::facts("patch1"), {"ABCDEF~1.BFS", 1, 2}}), SetFault::None,
       "ABCDEF~1*"},
  };
  for (const auto& c : cases) {
    mods::SetsChange change = mods::KeepMakeup(kSets, "Вечер"_cp, c.text);
    EXPECT_EQ(change.fault, c.fault) << c.what;
    if (c.fault != SetFault::None) {
      EXPECT_EQ(change.sets, kSets) << c.what;
      continue;
    }
    ASSERT_EQ(change.sets.size(), kSets.size() + 1) << c.what;
    const KeptSet& made = change.sets.back();
    EXPECT_EQ(kept::text(made.list), c.list) << c.what;
    // The code is the one that came with the paste, so the kept set can be compared with the
    // make-up it was taken from.
    EXPECT_EQ(made.makeup.code, mods::ReadMakeup(c.text)->makeup.code) << c.what;
  }
  // The game's files, each once, in their usual order and spelling.
  mods::SetsChange change = mods::KeepMakeup({}, "s", cases[2].text);
  EXPECT_EQ(change.sets.at(0).makeup.game,
            (std::vector<mods::FileFacts>{{"Flatout2.exe", 2, 2}, {"fo2a.bfs", 1, 1}}));
}

TEST(SetsChangeText, EachRefusalSaysWhatToDo) {
  // The bounds are written out as the player reads them, so a change to the figures in the words
  // fails here.
  struct Case {
    SetFault fault;
    std::string told;
  } cases[] = {
      {SetFault::None, ""},
      {SetFault::EmptyName, "Введите имя набора модов."_cp},
      {SetFault::LongName, "Имя набора модов длиннее 100 символов."_cp},
      {SetFault::NameCharacter, "В имени набора модов не может быть управляющих символов."_cp},
      {SetFault::NameTaken, "Набор модов «Гонки» уже есть."_cp},
      {SetFault::NoSuchSet, "Набора модов «Гонки» нет."_cp},
      {SetFault::TooManySets, "Наборов модов не может быть больше 256: удалите ненужные."_cp},
      {SetFault::TooManyEntries, "В наборе модов может быть не больше 4096 архивов."_cp},
      {SetFault::FileTooLarge,
       "Наборы модов не поместятся в файл zandrel-sets.txt: он был бы больше 4 МБ. Удалите "
       "ненужные наборы модов."_cp},
      {SetFault::CodeUnknown, "Набор модов не сохранён: код списка модов ещё не посчитан."_cp},
      {SetFault::NoMakeup, "В буфере обмена нет состава модов."_cp},
      {SetFault::DamagedMakeup, "Состав модов повреждён или неполон: набор модов не сохранён."_cp},
  };
  for (const auto& c : cases)
    EXPECT_EQ(mods::SetsChangeText({{}, c.fault, "Гонки"_cp, {}}), c.told);
}

TEST(SetArchivesText, CountsTheArchivesTheSetLoads) {
  // Unchecked entries are not counted, so "a b" gives 0 although the set lists two mods.
  struct Case {
    const char* list;
    std::string told;
  } cases[] = {
      {"", "0 архивов"_cp},
      {"a b", "0 архивов"_cp},
      {"a* b", "1 архив"_cp},
      {"a* b* c* d*", "4 архива"_cp},
      {"a* b* c* d* e* f* g* h* i* j* k*", "11 архивов"_cp},
  };
  for (const auto& c : cases) EXPECT_EQ(mods::SetArchivesText(kept::set("s", c.list)), c.told);
}

}  // namespace
