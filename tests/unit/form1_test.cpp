/*
 * Drives the main form without a screen: a test sets its controls, fires a click, key or menu
 * item, then compares what the fake services recorded, such as launches, messages, copied strings
 * and shortcuts. The fixture is built anew for each test, so those records start fresh, but within
 * a test they pile up and the controls keep their state. Many expectations therefore depend on the
 * order of the steps and count everything done so far.
 */
#include <gtest/gtest.h>

#include "Unit1.h"
#include "enable_matrix.h"
#include "fake_services.h"

namespace {

struct Form1Test : testing::Test {
  // Declared before form, since members are built in this order and form's initializer uses it; it
  // also outlives the form.
  FakeServices services;
  TForm1 form{services};
  // The second name holds a space, which shows that the name reaches the -join= parameter whole
  // and unquoted.
  void servers() { form.ListBox1.setItems({"10.0.0.1", "my server"}); }
};

TEST_F(Form1Test, StartsWithTheDesignValues) {
  EXPECT_EQ(form.RadioGroup1.itemIndex(), -1);
  EXPECT_EQ(form.ComboBox2.text(), "1");
  EXPECT_EQ(form.ComboBox2.items(), std::vector<std::string>{"(нет)"_cp});
  EXPECT_EQ(matrix(form), std::vector<bool>(5, true));
  EXPECT_FALSE(form.Edit2.enabled());
  EXPECT_FALSE(form.Timer1.enabled());
  EXPECT_TRUE(form.Timer2.enabled());
  EXPECT_EQ(form.Button9.text(), "Запуск"_cp);
  EXPECT_EQ(form.PageControl1.activeIndex(), 0);
}

// What the windows it owns read of it: the launch tab's choices as a value, the player out of
// the profile's item, the computer's name as the stats file's name takes it.
TEST_F(Form1Test, ChoicesAreTheLaunchTabsAsAValue) {
  EXPECT_EQ(form.Choices(), MainChoices{});
  form.RadioGroup1.setItemIndex(1);
  form.RadioGroup2.setItemIndex(1);
  form.RadioGroup4.setItemIndex(1);
  form.ComboBox2.addItem("2 (Вася)"_cp);
  // The text is the number alone; the name comes from the item that begins with it, so "2" finds
  // "2 (Вася)" and gives the player Вася.
  form.ComboBox2.setText("2");
  form.CompStr = "PC_1";
  EXPECT_EQ(form.Choices(),
            (MainChoices{
                .mode = 1, .network = 1, .provider = 1, .player = "Вася"_cp, .computer = "PC_1"}));
}

TEST_F(Form1Test, TheModeSetsTheEnableMatrix) {
  using M = std::vector<bool>;
  // The steps share one form, so their order counts: mode 1 is repeated after 2 to show the flags
  // come back, and -1 follows 1 because it must leave that row as it was.
  struct Step {
    int mode;
    M flags;
  } steps[] = {
      {0, M{false, false, false, true, true}},
      {1, M{true, true, true, false, true}},
      {2, M{false, false, false, false, false}},
      {1, M{true, true, true, false, true}},   // back from single player
      {-1, M{true, true, true, false, true}},  // clearing leaves the flags
  };
  form.RadioGroup3.setItemIndex(0);
  for (const auto& s : steps) {
    form.RadioGroup1.setItemIndex(s.mode);
    EXPECT_EQ(matrix(form), s.flags) << "mode " << s.mode;
  }
  EXPECT_EQ(form.RadioGroup3.itemIndex(), 0);  // a disabled group keeps its choice
}

TEST_F(Form1Test, IncompleteChoicesShowTheMessageAndStartNothing) {
  const std::string message = "Проверьте все параметры запуска"_cp;
  servers();
  // Each row leaves out one needed choice: the mode, the network, the statistics export, the
  // server to join, and the network again for single play. The second and third fail without
  // regard to the server, which hosting does not need.
  struct Case {
    int mode, network, exportStats, server;
  } cases[] = {
      {-1, 0, 0, -1}, {0, -1, 0, -1}, {0, 0, -1, -1}, {1, 0, 0, -1}, {2, -1, 0, -1},
  };
  for (const auto& c : cases) {
    form.RadioGroup1.setItemIndex(c.mode);
    form.RadioGroup2.setItemIndex(c.network);
    form.RadioGroup3.setItemIndex(c.exportStats);
    form.ListBox1.setItemIndex(c.server);
    form.Button9.click();
  }
  // One message per row, since the list is not cleared between clicks.
  EXPECT_EQ(services.messages, std::vector<std::string>(5, message));
  EXPECT_TRUE(services.launches.empty());
}

// The network gives the first parameter, -lan for 0 and -host for 1. The mode gives the last,
// -host for 0 and -join= with the selected server for 1.
TEST_F(Form1Test, LaunchStartsTheGameWithTheParameterString) {
  form.RadioGroup1.choose(0);
  form.RadioGroup2.choose(0);
  form.RadioGroup3.choose(1);
  form.Edit1.typed("30");
  form.Button9.click();
  // The timeout of 30 carries over from the first launch.
  form.RadioGroup1.choose(1);
  form.RadioGroup2.choose(1);
  servers();
  form.ListBox1.select(1);
  form.Button9.click();
  form.Button8.click();
  EXPECT_EQ(services.launches,
            (std::vector<FakeServices::Launch>{
                {"Flatout2.exe", "-lan -profilenr=1 -join_timeout=30 -host"},
                {"Flatout2.exe", "-host -profilenr=1 -join_timeout=30 -join=my server"},
                {"Flatout2.exe", "-setup"},
            }));
  EXPECT_TRUE(services.messages.empty());
}

// RadioGroup3 stays unchosen here, as joining does not ask for it, and an empty Edit1 leaves
// -join_timeout= without a value instead of stopping the launch.
TEST_F(Form1Test, EnterAndDoubleClickInTheServerListLaunch) {
  form.RadioGroup1.choose(1);
  form.RadioGroup2.choose(0);
  servers();
  form.ListBox1.select(0);
  // Only a carriage return launches; a line feed counts as an ordinary key.
  for (char key : {'a', ' ', '\n'}) form.ListBox1.keyPress(key);
  EXPECT_TRUE(services.launches.empty());
  char enter = '\r';
  form.ListBox1.keyPress(enter);
  EXPECT_EQ(enter, '\r');  // the list still gets the key
  form.ListBox1.dblClick();
  // One launch from the key and one from the double click; the check must stop the test before the
  // first is indexed.
  ASSERT_EQ(services.launches.size(), 2u);
  EXPECT_EQ(services.launches[0].params, "-lan -profilenr=1 -join_timeout= -join=10.0.0.1");
  form.ListBox1.select(-1);
  form.ListBox1.keyPress(enter);  // no server: the same message as the button gives
  EXPECT_EQ(services.messages, std::vector<std::string>{"Проверьте все параметры запуска"_cp});
}

TEST_F(Form1Test, SetupStartsWithoutAnyChoice) {
  form.Button8.click();
  EXPECT_EQ(services.launches, (std::vector<FakeServices::Launch>{{"Flatout2.exe", "-setup"}}));
}

TEST_F(Form1Test, TheBlankAreaOfTheSettingsTabAnswersAClick) {
  form.Label3.click();
  EXPECT_EQ(services.messages, std::vector<std::string>{"Чо тыкаешь везде?"_cp});
}

// The fake records the attempt even when it fails, so both launches are counted, and each failure
// brings its own message with the reason after the program's name.
TEST_F(Form1Test, AStartThatFailsIsReported) {
  services.launchFailure = "no such file";
  form.RadioGroup2.choose(0);
  form.RadioGroup1.choose(2);
  form.Button9.click();
  form.Button8.click();
  EXPECT_EQ(services.launches.size(), 2u);
  EXPECT_EQ(services.messages,
            std::vector<std::string>(2, "Не удалось запустить Flatout2.exe: no such file"_cp));
}

TEST_F(Form1Test, TheLaunchMenuCopiesTheParameterString) {
  ASSERT_EQ(form.Button9.popupMenu.size(), 3u);
  EXPECT_EQ(form.Button9.popupMenu[0].caption, "Копировать строку запуска"_cp);
  EXPECT_EQ(form.Button9.popupMenu[1].caption, "Создать ярлык на рабочем столе"_cp);
  EXPECT_EQ(form.Button9.popupMenu[2].caption, "Игроки в сети…"_cp);
  // With neither mode nor network chosen, the string has no first or last parameter and ends in a
  // space.
  form.Button9.choosePopup(0);  // incomplete choices are copied all the same
  // Single play drops -join_timeout as well, so only the profile is left in the second string.
  form.RadioGroup1.choose(2);
  form.ComboBox2.typed("3 (Иван)"_cp);
  form.Button9.choosePopup(0);
  EXPECT_EQ(services.copied,
            (std::vector<std::string>{"-profilenr=1 -join_timeout= ", "-profilenr=3 (Иван) "_cp}));
  EXPECT_TRUE(services.messages.empty());
}

TEST_F(Form1Test, TheShortcutIsNamedByTheChoicesAndStartsTheGameWithThem) {
  servers();
  // The name joins the words for mode and network, as in "Сервер Lan". Single play has neither the
  // network's word nor its parameter, although the third row sets network 1.
  struct Case {
    int mode, network;
    std::string name, params;
  } cases[] = {
      {0, 0, "Flatout2 - Сервер Lan.lnk"_cp, "-lan -profilenr=1 -join_timeout=30 -host"},
      {1, 1, "Flatout2 - Подключение Internet.lnk"_cp,
       "-host -profilenr=1 -join_timeout=30 -join=my server"},
      {2, 1, "Flatout2 - Одиночная.lnk"_cp, "-profilenr=1 "},
  };
  // Set once before the loop, because the hosting row is incomplete without an export choice.
  form.RadioGroup3.choose(1);
  form.Edit1.typed("30");
  for (const auto& c : cases) {
    form.RadioGroup1.choose(c.mode);
    form.RadioGroup2.setItemIndex(c.network);
    // Selected for all rows, yet only the joining row puts the server in its parameters.
    form.ListBox1.select(1);
    form.Button9.choosePopup(1);
    ASSERT_FALSE(services.shortcuts.empty());
    EXPECT_EQ(services.shortcuts.back(),
              (FakeServices::Shortcut{c.name, "Flatout2.exe", c.params}));
  }
  EXPECT_EQ(services.shortcuts.size(), 3u);
  EXPECT_TRUE(services.questions.empty());
  EXPECT_TRUE(services.launches.empty());
}

TEST_F(Form1Test, AnIncompleteOrDeclinedShortcutMakesNothing) {
  form.Button9.choosePopup(1);  // no mode
  form.RadioGroup1.choose(2);
  form.Button9.choosePopup(1);  // single play, but no network
  EXPECT_EQ(services.messages, std::vector<std::string>(2, "Проверьте все параметры запуска"_cp));
  // Network and export are chosen under mode 0, and the return to mode 2 keeps them, so the
  // choices are now complete.
  form.RadioGroup1.choose(0);
  form.RadioGroup2.choose(0);
  form.RadioGroup3.choose(0);
  form.RadioGroup1.choose(2);
  // The very name single play produces, so making the shortcut first asks about it.
  services.desktop = {"Flatout2 - Одиночная.lnk"_cp};
  services.answer = false;
  form.Button9.choosePopup(1);
  ASSERT_EQ(services.questions.size(), 1u);
  EXPECT_NE(services.questions[0].find("Flatout2 - Одиночная.lnk"_cp), std::string::npos);
  EXPECT_TRUE(services.shortcuts.empty());
  // The same command asks again, and this time the yes lets the shortcut be made.
  services.answer = true;
  form.Button9.choosePopup(1);
  EXPECT_EQ(services.shortcuts.size(), 1u);
  // Still the two from the incomplete choices: declining is silent.
  EXPECT_EQ(services.messages.size(), 2u);
}

}  // namespace
