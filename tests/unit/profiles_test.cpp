/*
 * Checks how player names are decoded from save files and how the slots are listed in the form's
 * combo box. A name is UTF-16LE after a 4-byte header, and comes out in code page 1251 with a
 * question mark for each character that has no place there. The fixture writes save files into a
 * temporary folder, and ProfNames then adds one entry a slot, or none when the file is damaged. An
 * unopenable file raises an error instead.
 */
#include "profiles/profiles.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstring>
#include <filesystem>

#include "Unit1.h"
#include "base/files.h"
#include "fake_services.h"
#include "game_folder.h"

namespace {

namespace fs = std::filesystem;

const std::string kHeader(4, '\0');  // zeros, so a decoder that reads the header stops at once
// Built by count, since a plain "\0" literal would give an empty string.
const std::string kEnd(2, '\0');

// UTF-16LE bytes of code units.
std::string utf16(std::u16string_view units) {
  std::string bytes;
  // Low byte first, so U+0100 becomes 00 01: a zero low byte does not end a name, only a zero unit
  // does.
  for (char16_t u : units) {
    bytes += static_cast<char>(u & 0xFF);
    bytes += static_cast<char>(u >> 8);
  }
  return bytes;
}

// A save file's bytes: the header, the name and its terminator.
std::string save(std::u16string_view name) { return kHeader + utf16(name) + kEnd; }

TEST(PlayerName, DecodesTheNameUpToItsTerminator) {
  struct Case {
    const char* what;
    std::string bytes;
    std::optional<std::string> name;
  } cases[] = {
      {"latin", save(u"Vasya"), "Vasya"},
      {"cyrillic with yo", save(u"Ёжик ёлка"), "Ёжик ёлка"_cp},
      {"all of the code page", save(u"Ђ№ЯяЇ"), "\x80\xB9\xDF\xFF\xAF"},
      {"U+0450 is not in the code page", save(u"a\u0450b"), "a?b"},
      {"low byte 0 does not end the name", save(u"\u0100\u0400\u2000z"), "???z"},
      {"latin-1 letters are not cyrillic", save(u"café"), "caf?"},
      {"a surrogate pair is one character", save(u"a\U0001F600b"), "a?b"},
      {"a lone surrogate", save(u"\xD800x\xDC00"), "?x?"},
      {"the first and the last pair", save(u"q\xD800\xDC00r\xDBFF\xDFFFs"), "q?r?s"},
      {"empty name", kHeader + kEnd, ""},
      {"bytes after the terminator", kHeader + utf16(u"A") + kEnd + "junk", "A"},
      {"five bytes, the last one 0", kHeader + std::string(1, '\0'), ""},
      {"four bytes", kHeader, std::nullopt},
      {"no bytes", "", std::nullopt},
      {"name without terminator", kHeader + utf16(u"Vasya"), std::nullopt},
      {"name ending in a lone low byte", kHeader + utf16(u"V") + "a", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(profiles::PlayerName(c.bytes), c.name) << c.what;
}

TEST(SaveFile, NamesTheSlotsFileInTheSaveFolder) {
  EXPECT_EQ(profiles::SaveFile(3), "Savegame/player003.sav");
}

// A fresh game folder as the current directory, with the save file folder in it.
struct SaveFolderTest : testing::Test {
  GameFolder folder;
  FakeServices services;
  TForm1 form{services};

  // Members are built in the order they are declared, so the folder is already the current
  // directory when this relative path is created, and the services exist before the form that
  // takes them.
  SaveFolderTest() { fs::create_directory("Savegame"); }
  static void write(int slot, const std::string& bytes) {
    GameFolder::write(profiles::SaveFile(slot), bytes);
  }
};

TEST_F(SaveFolderTest, SlotsListInOrderWithTheirNames) {
  write(1, save(u"Вася"));
  write(3, save(u"Ёжик"));
  // A text that no entry has, to show that listing the slots leaves the player's choice alone.
  form.ComboBox2.setText("9");
  for (int slot = 1; slot <= 8; ++slot) form.ProfNames(slot);
  std::vector<std::string> items = {"(нет)"_cp, "1 (Вася)"_cp, "2", "3 (Ёжик)"_cp, "4", "5",
                                    "6",        "7",           "8"};
  EXPECT_EQ(form.ComboBox2.items(), items);
  EXPECT_EQ(form.ComboBox2.text(), "9");
}

TEST_F(SaveFolderTest, EntriesFollowTheSaveFiles) {
  fs::create_directory(profiles::SaveFile(2));
  write(4, kHeader + kEnd);
  write(5, kHeader + std::string(1, '\0'));
  write(6, kHeader);
  write(7, kHeader + utf16(u"Vasya"));
  write(8, save(u"a\u0450b"));
  // No entry at all (6 and 7) differs from a bare number (1 and 2): the first is a file without a
  // whole name, the second is no file.
  struct Case {
    int slot;
    std::optional<std::string> item;
  } cases[] = {
      {1, "1"},  // no file
      {2, "2"},  // a directory is no save file
      {4, "4 ()"}, {5, "5 ()"}, {6, std::nullopt}, {7, std::nullopt}, {8, "8 (a?b)"},
  };
  for (const auto& c : cases) EXPECT_EQ(profiles::ProfEntry(c.slot), c.item) << c.slot;

  form.ProfNames(7);
  EXPECT_EQ(form.ComboBox2.items(), std::vector<std::string>{"(нет)"_cp});
}

// Lets no file open while it lives: as good as a save file held by another program.
class NoFileOpens {
 public:
  NoFileOpens() {
    getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit none = saved_;
    // Only the soft limit drops to 0, which makes each new open fail with EMFILE while descriptors
    // already open go on working. The hard limit stays, so the destructor may raise the soft one
    // again.
    none.rlim_cur = 0;
    setrlimit(RLIMIT_NOFILE, &none);
  }
  ~NoFileOpens() { setrlimit(RLIMIT_NOFILE, &saved_); }

 private:
  rlimit saved_;
};

TEST_F(SaveFolderTest, AnUnopenableSaveFileRaisesTheOpenError) {
  // Written before the guard exists, since no file could be opened under it.
  write(2, save(u"Vasya"));
  std::string expected = "Cannot open file \"" + base::fullPath(profiles::SaveFile(2)) + "\". " +
                         std::strerror(EMFILE);
  std::optional<std::string> error;
  {
    NoFileOpens guard;
    try {
      form.ProfNames(2);
    } catch (const base::Error& e) {
      // The text is copied out so that the checks run after the guard has restored the limit.
      error = e.what();
    }
  }
  EXPECT_EQ(error, expected);
  EXPECT_EQ(form.ComboBox2.items(), std::vector<std::string>{"(нет)"_cp});
  EXPECT_EQ(form.ComboBox2.text(), "1");
}

}  // namespace
