// The text list's reading rules beyond the line breaks: zero bytes and byte-order marks.
#include "base/textlist.h"

#include <gtest/gtest.h>

#include "base/cp1251.h"
#include "base/encoding.h"
#include "game_folder.h"

namespace {

using Lines = std::vector<std::string>;
using namespace std::string_literals;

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

TEST(TextList, AByteOrderMarkSelectsTheEncoding) {
  struct Case {
    std::string bytes, text;
  } cases[] = {
      {"\xEF\xBB\xBF"
       "1\r\n",
       "1\r\n"},
      {"\xEF\xBB\xBF"
       "Сервер №1",
       "Сервер №1"_cp},
      {"\xFF\xFE"
       "s\0"s,
       "s"},
      {"\xFF\xFE\x21\x04\x0D\x00\x0A\x00"s, "С\r\n"_cp},
      {"\xFE\xFF\x00s\x04\x01"s, "sЁ"_cp},
      {"\xFF\xFE\0\0"s, "\0"s},  // a zero character stays one
      // What 1251 lacks, or what is no character at all, becomes "?" each.
      {"\xEF\xBB\xBF"
       "α日",
       "??"},
      {"\xFF\xFE\x3D\xD8\x00\xDE"
       "a\0"s,
       "?a"},  // a pair is one character
      {"\xFF\xFE\x00\xDC"
       "a\0"s,
       "?a"},  // a lone half
      {"\xFF\xFE"
       "a\0b"s,
       "a?"},  // half a character at the end
      {"\xEF\xBB\xBF\xC0\x80"
       "a\xE2\x82",
       "??a??"},
      {"\xEF\xBB\xBF\xED\xA0\x80", "???"},  // a surrogate written as UTF-8
      // Without a whole mark, the bytes are 1251 already.
      {"\xEF\xBB"
       "a",
       "\xEF\xBB"
       "a"},
      {"\xFF"
       "a",
       "\xFF"
       "a"},
      {"Сервер"_cp, "Сервер"_cp},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(base::decodeText(c.bytes), c.text) << c.bytes;
}

TEST(TextList, ReadsAFileThatNotepadSaved) {
  GameFolder folder;
  GameFolder::write("config.cfg",
                    "\xEF\xBB\xBF"
                    "1\r\n-1\r\n");
  EXPECT_EQ(base::loadLines("config.cfg"), (Lines{"1", "-1"}));
  GameFolder::write("ServList_cn.txt",
                    "\xFF\xFE"
                    "a\0\r\0\n\0b\0"s);
  EXPECT_EQ(base::loadLines("ServList_cn.txt"), (Lines{"a", "b"}));
  base::saveLines("ServList_cn.txt", base::loadLines("ServList_cn.txt"));
  EXPECT_EQ(GameFolder::read("ServList_cn.txt"), "a\r\nb\r\n");  // written back as 1251
}

}  // namespace
