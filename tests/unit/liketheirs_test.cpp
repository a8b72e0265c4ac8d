// The mod list made like another player's, from their make-up and what this player's archives
// hold: the order and check marks, and whether the code then is theirs.
#include "mods/liketheirs.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "mods/modset.h"

namespace {

using mods::FileFacts;
using mods::Mod;

std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

// "a* b": the mods a, checked, and b.
std::vector<Mod> mods_(const std::string& text) {
  std::vector<Mod> list;
  for (auto w : words(text)) {
    bool checked = w.back() == '*';
    if (checked) w.pop_back();
    list.push_back({w, checked});
  }
  return list;
}

// Each archive holds its name, lower-cased; "a!" holds something else.
FileFacts facts(std::string name) {
  bool other = name.back() == '!';
  if (other) name.pop_back();
  std::string content = mods::FoldCase(name) + (other ? "?" : "");
  return {name + ".bfs", content.size(), std::hash<std::string>{}(content)};
}

mods::Makeup makeup(const std::vector<FileFacts>& archives) {
  std::vector<mods::Archive> records;
  for (const auto& a : archives) records.push_back({a.file, a.digest});
  return {mods::SetCode(mods::SetDigest(records)), archives, {}};
}

// "patch1 b a!": their load order.
mods::Makeup theirs(const std::string& text) {
  std::vector<FileFacts> archives;
  for (const auto& w : words(text)) archives.push_back(facts(w));
  return makeup(archives);
}

// What this player's archives hold: patch1.bfs and each mod of the list.
std::vector<FileFacts> held(const std::vector<Mod>& list) {
  std::vector<FileFacts> out{facts("patch1")};
  for (const auto& m : list) out.push_back(facts(m.name));
  return out;
}

std::string code(const std::vector<Mod>& list) {
  std::vector<FileFacts> loaded{facts("patch1")};
  for (const auto& m : list)
    if (m.checked) loaded.push_back(facts(m.name));
  return makeup(loaded).code;
}

TEST(LikeTheirs, TheirOrderFromWhatBothHoldAlikeTheRestUncheckedInTodaysOrder) {
  struct Case {
    const char* what;
    const char* list;
    const char* theirs;
    const char* want;
    bool sameCode;  // the code then is theirs
  } cases[] = {
      {"their order, first and last", "a* b* c* d", "patch1 d b a", "d* b* a* c", true},
      {"mods they do not load lose the mark", "a* b c* d*", "patch1 c", "c* a b d", true},
      {"nothing they load", "a* b*", "patch1", "a b", true},
      {"an empty list", "", "patch1 a", "", false},
      {"archives this player lacks", "a b", "patch1 x a y b z", "a* b*", false},
      {"other content keeps its mark at their place", "a* b* c*", "patch1 b a! c", "b* a* c*",
       false},
      {"other content, unchecked, stays so", "a b*", "patch1 a! b", "b* a", false},
      {"another patch1.bfs", "a", "patch1! a", "a*", false},
      {"letter case aside", "A* b", "patch1 b a", "b* A*", true},
      {"letter case aside, unchecked", "A b*", "patch1 b a", "b* A*", true},
      {"they load one twice, listed once", "a b", "patch1 a b a", "a* b*", false},
      {"listed twice, they load it once", "a* a* b", "patch1 b a", "b* a* a", true},
      {"twice on both sides", "a* b* a*", "patch1 a a b", "a* a* b*", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Mod> list = mods_(c.list);
    mods::Makeup other = theirs(c.theirs);
    std::vector<Mod> got = mods::LikeTheirs(list, held(list), other);
    EXPECT_EQ(got, mods_(c.want));
    EXPECT_EQ(code(got) == other.code, c.sameCode);
  }
}

// A mod whose content is not known is taken for another version: never checked anew.
TEST(LikeTheirs, AModWhoseContentIsNotKnownIsNotCheckedAnew) {
  std::vector<FileFacts> some{facts("patch1"), facts("b")};
  EXPECT_EQ(mods::LikeTheirs(mods_("a b*"), some, theirs("patch1 a b")), mods_("b* a"));
  EXPECT_EQ(mods::LikeTheirs(mods_("b* a*"), some, theirs("patch1 a b")), mods_("a* b*"));
}

TEST(LikeTheirs, ItsFilesAreTheListedModsTheyLoadEachOnce) {
  std::vector<Mod> list = mods_("d* a* c A b");
  EXPECT_EQ(mods::LikeTheirsFiles(list, theirs("patch1 c x a a")),
            (std::vector<std::string>{"a.bfs", "c.bfs"}));
  EXPECT_TRUE(mods::LikeTheirsFiles(list, theirs("patch1 x")).empty());
}

}  // namespace
