#include "base/textlist.h"

#include <gtest/gtest.h>

namespace {

using Lines = std::vector<std::string>;

TEST(TextList, SplitsAtEveryKindOfLineBreak) {
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb\n", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\n\r\nb\r\r", {"a", "", "b", ""}},
      {"\r\n", {""}},
      {"a\r\nb", {"a", "b"}},
      {"\n\rx", {"", "", "x"}},  // LF CR is two breaks, not one
      {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}},
      {std::string("\0a", 2), {}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(base::splitLines(c.text), c.lines) << c.text;
}

TEST(TextList, JoinsWithCrLfAfterEveryLine) {
  EXPECT_EQ(base::joinLines({}), "");
  EXPECT_EQ(base::joinLines({""}), "\r\n");
  EXPECT_EQ(base::joinLines({"a", "", " b "}), "a\r\n\r\n b \r\n");
}

}  // namespace
