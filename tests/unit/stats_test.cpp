#include "launch/stats.h"

#include <gtest/gtest.h>

#include "Unit1.h"
#include "counting_peer.h"
#include "fake_services.h"
#include "game_folder.h"

namespace {

TEST(FlipDate, RearrangesEveryLayoutByTheSameSteps) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"21.12.2024", "2024.12.21"},  // the Russian layout, as designed
      {"01.02.2025", "2025.02.01"},
      {"21.12.24", "24.12.21"},                 // a two-digit year
      {"21/12/2024", "2024/12.21"},             // the same places, whatever the separators
      {"12/21/2024", "2024/21.12"},             // the month first: the same places all the same
      {"2024-12-21", "2-2124-.20"},             // the year first, likewise
      {"5.1.2024", "241.2.5."},                 // no leading zeros
      {"21.12.2024г."_cp, "2024г..12.212"_cp},  // a letter after the year
      {"", "."},
      {"1", ".1"},
  };
  for (const auto& c : cases) EXPECT_EQ(launch::FlipDate(c.in), c.out) << c.in;
}

// The lone surrogates are built from numbers because a string literal cannot spell them. A proper
// pair is two units but one character, so it costs one underscore.
TEST(CompNameText, GivesEachCharacterThatWindows1251LacksAStandIn) {
  struct Case {
    std::u16string in;
    std::string out;
  } cases[] = {
      {u"PC-1", "PC-1"},
      {u"ИГРОВОЙ", "ИГРОВОЙ"_cp},
      {u"ΑΘΗΝΑ-7", "_____-7"},                      // Greek: none in 1251
      {u"東京", "__"},                              // no question mark, which no file name holds
      {u"Ёжик№1", "Ёжик№1"_cp},                     // letters and signs above the basic block
      {u"A\U0001F600B", "A_B"},                     // one stand-in for a pair of surrogates
      {std::u16string{u'x', 0xD800, u'y'}, "x_y"},  // a lone surrogate
      {std::u16string{0xDC00, 0xD800}, "__"},       // the wrong way round
      {u"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(launch::CompNameText(c.in), c.out) << c.out;
}

TEST(XmlStr, JoinsTheWantedPieces) {
  const std::string D = "2024.12.21", C = "PC1", E = "race";
  // Each pair of the date's and the name's marks, with the text's mark off (a text typed), on
  // with no text, and on with the text.
  struct Case {
    bool date, name;
    std::string off, empty, text;
  } cases[] = {
      {false, false, "fo_stats.xml ", "fo_stats.xml ", "race.xml "},
      {false, true, "PC1.xml ", "PC1.xml ", "PC1_race.xml "},
      {true, false, "2024.12.21.xml ", "2024.12.21.xml ", "2024.12.21_race.xml "},
      {true, true, "2024.12.21_PC1.xml ", "2024.12.21_PC1.xml ", "2024.12.21_PC1_race.xml "},
  };
  for (const auto& c : cases) {
    auto named = [&](bool text, const std::string& e) {
      return launch::XmlStr(c.date, c.name, text, e, D, C);
    };
    EXPECT_EQ(named(false, E), c.off) << c.date << c.name;
    EXPECT_EQ(named(true, ""), c.empty) << c.date << c.name;
    EXPECT_EQ(named(true, E), c.text) << c.date << c.name;
  }
  EXPECT_EQ(launch::XmlStr(false, false, true, " ", D, C), " .xml ");  // blanks are a piece
  EXPECT_EQ(launch::XmlStr(false, true, false, "", D, ""), ".xml ");  // an empty name stays a piece
}

struct Preview : testing::Test {
  GameFolder folder;
  FakeServices services;
  TForm1 form{services};
  void SetUp() override {
    GameFolder::write("patch1.bfs", "");
    form.create();
  }
  // Without a CR, find() gives npos, and npos + 1 wraps to 0, so the whole caption comes back.
  std::string secondLine() {
    const std::string& caption = form.Button9.text();
    return caption.substr(caption.find('\r') + 1);
  }
};

TEST_F(Preview, TheStartStepShowsTheDateAndTheComputersName) {
  EXPECT_EQ(form.TodayStr, "2024.12.21");
  EXPECT_EQ(form.CompStr, "PC1");
  EXPECT_EQ(form.CheckBox1.text(), "Добавить дату (2024.12.21)"_cp);
  EXPECT_EQ(form.CheckBox2.text(), "Добавить имя компьютера (PC1)"_cp);
}

TEST_F(Preview, AnEmptyComputerNameGivesEmptyBrackets) {
  // The name has to be set before create(), which reads it; the fixture's own form already holds
  // PC1.
  services.name = u"";
  TForm1 other{services};
  other.create();
  EXPECT_EQ(other.CheckBox2.text(), "Добавить имя компьютера ()"_cp);
  other.CheckBox2.click();
  other.Timer2.tick();
  EXPECT_EQ(other.XmlName, ".xml ");
}

TEST_F(Preview, TheComputersNameOutside1251ReachesTheStatsNameAsAFileName) {
  services.name = u"ΠC-Ж";
  TForm1 other{services};
  other.create();
  EXPECT_EQ(other.CompStr, "_C-Ж"_cp);
  EXPECT_EQ(other.CheckBox2.text(), "Добавить имя компьютера (_C-Ж)"_cp);
}

TEST_F(Preview, TheLaunchButtonShowsTheParameterStringUnderItsWord) {
  form.Timer2.tick();
  const std::string& caption = form.Button9.text();
  EXPECT_EQ(caption.substr(0, 8), "\xC7\xE0\xEF\xF3\xF1\xEA\x0D\x28");
  EXPECT_EQ(secondLine(), "(-profilenr=1 -join_timeout= )");
  EXPECT_EQ(form.Label2.text(), "fo_stats.xml ");
  form.RadioGroup1.choose(0);
  form.RadioGroup2.choose(0);
  form.RadioGroup3.choose(0);
  form.CheckBox1.click();
  form.CheckBox2.click();
  form.Timer2.tick();
  EXPECT_EQ(secondLine(),
            "(-lan -exportstats=2024.12.21_PC1.xml -profilenr=1 -join_timeout= -host)");
}

TEST_F(Preview, TheExtraTextFollowsItsCheckBox) {
  form.CheckBox1.click();
  form.Edit2.typed("race");  // typed while disabled does not count
  form.Timer2.tick();
  EXPECT_EQ(form.XmlName, "2024.12.21.xml ");
  // Each pass clicks the box once, so it goes on, off and on again. Edit2 keeps its text while
  // disabled; only the file name drops it.
  for (bool on : {true, false, true}) {
    form.CheckBox3.click();
    form.Timer2.tick();
    EXPECT_EQ(form.Edit2.enabled(), on);
    EXPECT_EQ(form.Edit2.text(), "race");
    EXPECT_EQ(form.XmlName, on ? "2024.12.21_race.xml " : "2024.12.21.xml ");
  }
}

// The first tick replaces the design texts, so each peer gets one update. Later ticks build the
// same strings, which reach no peer. A new time-out changes the launch parameters but not the file
// name, so only the button is updated.
TEST_F(Preview, AnIdleTickRedrawsNothing) {
  CountingPeer button, label;
  form.Button9.attach(&button);
  form.Label2.attach(&label);
  form.Timer2.tick();
  EXPECT_EQ(button.updates, 1);
  EXPECT_EQ(label.updates, 1);
  for (int i = 0; i < 10; ++i) form.Timer2.tick();
  EXPECT_EQ(button.updates, 1);
  EXPECT_EQ(label.updates, 1);
  form.Edit1.typed("30");
  form.Timer2.tick();
  EXPECT_EQ(button.updates, 2);
  EXPECT_EQ(label.updates, 1);
}

}  // namespace
