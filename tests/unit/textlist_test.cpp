// The text list: line breaks, zero bytes and byte-order marks, and the lines written back.
#include "base/textlist.h"

#include <gtest/gtest.h>

#include "base/cp1251.h"
#include "base/encoding.h"
#include "game_folder.h"

namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;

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
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(base::splitLines(c.text), c.lines) << c.text;
}

TEST(TextList, JoinsWithCrLfAfterEveryLine) {
  EXPECT_EQ(base::joinLines({}), "");
  EXPECT_EQ(base::joinLines({""}), "\r\n");
  EXPECT_EQ(base::joinLines({"a", "", " b "}), "a\r\n\r\n b \r\n");
}

TEST(TextList, AZeroByteIsAnOrdinaryCharacterOfItsLine) {
  struct Case {
    std::string text;
    Lines lines;
  } cases[] = {
      {"a\r\nb\0c\r\nd"s, {"a", "b\0c"s, "d"}},
      {"\0a"s, {"\0a"s}},
      {"x\r\n\0\r\n"s, {"x", "\0"s}},
  };
  for (const auto& c : cases) EXPECT_EQ(base::splitLines(c.text), c.lines) << c.text;

  // A list with a zero byte saved back unchanged gives the same bytes.
  GameFolder folder;
  const std::string file = "one\r\ntw\0o\r\nthree\r\n"s;
  GameFolder::write("ServList_cn.txt", file);
  base::saveLines("ServList_cn.txt", base::loadLines("ServList_cn.txt"));
  EXPECT_EQ(GameFolder::read("ServList_cn.txt"), file);
}

// The marks of UTF-8, UTF-16LE and UTF-16BE.
const std::string kUtf8 = "\xEF\xBB\xBF", kLe = "\xFF\xFE", kBe = "\xFE\xFF";

TEST(TextList, AByteOrderMarkSelectsTheEncoding) {
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {kUtf8 + "1\r\n", "1\r\n"},
      {kUtf8 + "Сервер №1", "Сервер №1"_cp},
      {kLe + "s\0"s, "s"},
      {kLe + "\x21\x04\x0D\x00\x0A\x00"s, "С\r\n"_cp},
      {kBe + "\x00s\x04\x01"s, "sЁ"_cp},
      {kLe + "\0\0"s, "\0"s},  // a zero character stays one
      // What 1251 lacks, or what is no character at all, becomes "?" each.
      {kUtf8 + "α日", "??"},
      {kLe + "\x3D\xD8\x00\xDE"s + "a\0"s, "?a"},  // a pair is one character
      {kLe + "\x00\xDC"s + "a\0"s, "?a"},          // a lone half
      {kLe + "a\0b"s, "a?"},                       // half a character at the end
      {kUtf8 + "\xC0\x80" + "a" + "\xE2\x82", "??a??"},
      {kUtf8 + "\xED\xA0\x80", "???"},  // a surrogate written as UTF-8
      // Without a whole mark, the bytes are 1251 already.
      {"\xEF\xBB" + "a"s, "\xEF\xBB" + "a"s},
      {"\xFF" + "a"s, "\xFF" + "a"s},
      {"Сервер"_cp, "Сервер"_cp},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(base::decodeText(c.bytes), c.text) << c.bytes;
}

TEST(TextList, ReadsAFileThatNotepadSaved) {
  GameFolder folder;
  GameFolder::write("config.cfg", kUtf8 + "1\r\n-1\r\n");
  EXPECT_EQ(base::loadLines("config.cfg"), (Lines{"1", "-1"}));
  GameFolder::write("ServList_cn.txt", kLe + "a\0\r\0\n\0b\0"s);
  EXPECT_EQ(base::loadLines("ServList_cn.txt"), (Lines{"a", "b"}));
  base::saveLines("ServList_cn.txt", base::loadLines("ServList_cn.txt"));
  EXPECT_EQ(GameFolder::read("ServList_cn.txt"), "a\r\nb\r\n");  // written back as 1251
}

}  // namespace
