/*
 * Checks how the launcher reads config.cfg at start and writes it back when its window closes.
 * Tests put files into the fixture's folder, start a form and drive its controls as a player
 * would, then look at the controls, the bytes on disk and what the fake services collected. The
 * services and the folder outlive a single form: settings pass from one launcher to the next
 * through the file, and errors pile up until a test clears them.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "Unit1.h"
#include "base/textlist.h"
#include "enable_matrix.h"
#include "fake_services.h"
#include "faulty_files.h"
#include "game_folder.h"

namespace {

const std::string kFirstRun =
    "-1\r\n-1\r\n-1\r\n1\r\n-1\r\nServList_morg.txt\r\n\r\n0\r\n0\r\n0\r\n\r\n";

struct Startup : testing::Test {
  GameFolder folder;
  FakeServices services;

  Startup() {
    GameFolder::write("patch1.bfs", "");
    GameFolder::write("ServList_cn.txt", "a\r\nb\r\n");
    GameFolder::write("ServList_morg.txt", "c\r\n");
  }
  // A launcher started in the folder, as the entry routine makes it.
  std::unique_ptr<TForm1> start() {
    auto form = std::make_unique<TForm1>(services);
    form->create();
    return form;
  }
};

// A directory named patch1.bfs counts as no game, just like a missing file. create() then leaves
// by ProcessExit before any config.cfg is written.
TEST_F(Startup, WithoutTheGameTheLauncherEndsAtOnce) {
  for (bool asFolder : {false, true}) {
    std::filesystem::remove("patch1.bfs");
    if (asFolder) std::filesystem::create_directory("patch1.bfs");
    TForm1 form{services};
    try {
      form.create();
      ADD_FAILURE() << "the launcher went on";
    } catch (const ProcessExit& e) {
      EXPECT_EQ(e.status, 0);
    }
    EXPECT_EQ(services.messages.back(), "Игра не найдена или имеет несовместимую версию"_cp);
    EXPECT_FALSE(std::filesystem::exists("config.cfg"));
  }
}

TEST_F(Startup, AFirstRunWritesTheDesignValues) {
  auto form = start();
  EXPECT_EQ(services.messages, std::vector<std::string>{"Файл конфигурации не найден"_cp});
  EXPECT_EQ(form->ListBox1.count(), 0);
  EXPECT_EQ(form->ComboBox2.items().size(), 9u);
  EXPECT_TRUE(form->requestClose());
  EXPECT_EQ(GameFolder::read("config.cfg"), kFirstRun);
}

TEST_F(Startup, EverySettingComesBackButTheServerSelection) {
  auto first = start();
  first->RadioGroup1.choose(0);
  first->RadioGroup2.choose(1);
  first->RadioGroup3.choose(0);
  first->ComboBox2.typed("3 (Vasya)");
  first->RadioGroup4.choose(0);
  first->ListBox1.select(1);
  first->Edit1.typed("45");
  first->CheckBox1.click();
  first->CheckBox3.click();
  first->Edit2.typed("cup");
  ASSERT_TRUE(first->requestClose());
  EXPECT_EQ(GameFolder::read("config.cfg"),
            "0\r\n1\r\n0\r\n3 (Vasya)\r\n1\r\nServList_cn.txt\r\n45\r\n1\r\n0\r\n1\r\ncup\r\n");
  auto again = start();
  EXPECT_EQ(again->RadioGroup1.itemIndex(), 0);
  EXPECT_EQ(again->RadioGroup2.itemIndex(), 1);
  EXPECT_EQ(again->RadioGroup3.itemIndex(), 0);
  EXPECT_EQ(again->ComboBox2.text(), "3 (Vasya)");
  EXPECT_EQ(again->RadioGroup4.itemIndex(), 0);
  EXPECT_EQ(again->ListBox1.items(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(again->ListBox1.itemIndex(), -1);
  EXPECT_EQ(again->Edit1.text(), "45");
  EXPECT_TRUE(again->CheckBox1.checked());
  EXPECT_FALSE(again->CheckBox2.checked());
  EXPECT_TRUE(again->CheckBox3.checked());
  EXPECT_TRUE(again->Edit2.enabled());
  EXPECT_EQ(again->Edit2.text(), "cup");
  EXPECT_EQ(matrix(*again), (std::vector<bool>{false, false, false, true, true}));
}

TEST_F(Startup, LinesAreTakenAsTheReaderSays) {
  struct Case {
    std::string file;
    int mode, provider;
    bool dateBox, editEnabled;
    std::string edit2;
  } cases[] = {
      {"7\r\n-1\r\n-1\r\n1\r\n-1\r\nServList_CN.txt\r\n\r\n1\r\n0\r\n0\r\nx\r\n", 2, 1, true, false,
       "x"},
      {"-1\n0\n1\n1\n5\nServList_cn.txt\n30\n0\n1 \n1\nlf\n", -1, 0, false, true, "lf"},
      {"$1\r0\r0\r1\r\rServList_cn.txt\r\r\r\r1\rcr", 1, 0, false, true, "cr"},
      {kFirstRun + "extra\r\nlines\r\n", -1, 1, false, false, ""},
  };
  for (const auto& c : cases) {
    GameFolder::write("config.cfg", c.file);
    auto form = start();
    EXPECT_EQ(form->RadioGroup1.itemIndex(), c.mode) << c.file;
    EXPECT_EQ(form->RadioGroup4.itemIndex(), c.provider) << c.file;
    EXPECT_EQ(form->CheckBox1.checked(), c.dateBox) << c.file;
    EXPECT_EQ(form->Edit2.enabled(), c.editEnabled) << c.file;
    EXPECT_EQ(form->Edit2.text(), c.edit2) << c.file;
    EXPECT_TRUE(services.errors.empty()) << services.errors.front();
  }
}

// A stored 7 becomes item 2, a change from -1, so the group's handler runs and the five flags turn
// false. A stored -1 changes nothing, the handler stays idle and the flags keep their design
// state.
TEST_F(Startup, TheModeLineRunsTheMatrixOnlyForAnItem) {
  GameFolder::write("config.cfg", "7\r\n-1\r\n-1\r\n1\r\n-1\r\nx\r\n\r\n0\r\n0\r\n0\r\n\r\n");
  EXPECT_EQ(matrix(*start()), std::vector<bool>(5, false));
  GameFolder::write("config.cfg", kFirstRun);
  EXPECT_EQ(matrix(*start()), std::vector<bool>(5, true));
}

// One bad line costs no other setting.
TEST_F(Startup, ABadLineIsReportedAndTheRestIsRestored) {
  GameFolder::write("config.cfg",
                    "1 \r\n1\r\nzz\r\n4\r\n-1\r\nServList_cn.txt\r\n9\r\n1\r\n1\r\n1\r\nt\r\n");
  auto form = start();
  EXPECT_EQ(services.errors, (std::vector<std::string>{"'1 ' is not a valid integer value.",
                                                       "'zz' is not a valid integer value."}));
  EXPECT_EQ(form->RadioGroup1.itemIndex(), -1);
  EXPECT_EQ(form->RadioGroup2.itemIndex(), 1);
  EXPECT_EQ(form->RadioGroup3.itemIndex(), -1);
  EXPECT_EQ(form->ComboBox2.text(), "4");
  EXPECT_EQ(form->ListBox1.count(), 2);
  EXPECT_EQ(form->Edit1.text(), "9");
  EXPECT_TRUE(form->CheckBox2.checked());
  EXPECT_EQ(form->Edit2.text(), "t");
  EXPECT_EQ(form->ComboBox2.items().size(), 9u);  // the profiles are still listed
}

// The report holds the whole line, a zero byte shown as a mark (the fuzzer's finding).
TEST_F(Startup, AZeroByteInABadLineIsShownInItsReport) {
  // The length 7 is needed: without it the string would end at the zero byte and hold only the 0.
  GameFolder::write("config.cfg", std::string("0\0\x07\n\n-1", 7));
  start();
  ASSERT_FALSE(services.errors.empty());
  EXPECT_EQ(services.errors[0], "'0\xA4\x07' is not a valid integer value.");
}

TEST_F(Startup, AShortFileReportsItsFirstMissingLineOnce) {
  base::Lines full = base::splitLines(kFirstRun);
  for (std::size_t count = 0; count <= 10; ++count) {
    services.errors.clear();
    GameFolder::write("config.cfg", base::joinLines({full.begin(), full.begin() + count}));
    auto form = start();
    std::size_t missing = count == 4 ? 5 : count;
    EXPECT_EQ(services.errors, std::vector<std::string>{"List index out of bounds (" +
                                                        std::to_string(missing) + ")"})
        << count << " lines";
    EXPECT_EQ(form->ComboBox2.items().size(), 9u);
  }
  // Without the last break, an empty line 10 is no line at all; a text there is one.
  services.errors.clear();
  GameFolder::write("config.cfg", kFirstRun.substr(0, kFirstRun.size() - 2));
  start();
  EXPECT_EQ(services.errors, std::vector<std::string>{"List index out of bounds (10)"});
  services.errors.clear();
  GameFolder::write("config.cfg", kFirstRun.substr(0, kFirstRun.size() - 2) + "last");
  EXPECT_EQ(start()->Edit2.text(), "last");
  EXPECT_TRUE(services.errors.empty());
}

// requestClose() returns false when the save fails, which keeps the window open with 99 still
// typed. The faults end with the FaultyFiles object, so after the loop the same form can save.
TEST_F(Startup, AFailedSaveKeepsTheOldFileAndTheWindow) {
  GameFolder::write("config.cfg", kFirstRun);
  auto form = start();
  form->Edit1.typed("99");
  struct Case {
    Fault fault;
    std::string report;
  } cases[] = {
      {{Fault::DiskFull, 20}, "Stream write error."},
      {{Fault::ShortWrite, 3}, "Stream write error."},
  };
  for (const auto& c : cases) {
    services.errors.clear();
    FaultyFiles faults(c.fault);
    EXPECT_FALSE(form->requestClose());
    EXPECT_EQ(services.errors, std::vector<std::string>{c.report});
    EXPECT_EQ(GameFolder::read("config.cfg"), kFirstRun);
    EXPECT_TRUE(GameFolder::temporaries().empty());
  }
  EXPECT_TRUE(form->requestClose());  // a later close tries again
  EXPECT_EQ(GameFolder::read("config.cfg"),
            "-1\r\n-1\r\n-1\r\n1\r\n-1\r\nServList_morg.txt\r\n99\r\n0\r\n0\r\n0\r\n\r\n");
}

// A config.cfg that exists but cannot be read keeps the player's settings at close, unless the
// player chose anew while the window was open.
TEST_F(Startup, AnUnreadableSettingsFileIsOverwrittenOnlyByThePlayersChoices) {
  // What counts is whether the settings at close differ from those at the start: typing 4 and
  // clearing it again is no choice.
  struct Case {
    const char* what;
    std::function<void(TForm1&)> play;
    bool written;
  } cases[] = {
      {"untouched", [](TForm1&) {}, false},
      {"a tab and a launch",
       [](TForm1& f) {
         f.PageControl1.selectTab(2);
         f.Button8.click();
       },
       false},
      {"typed and typed back",
       [](TForm1& f) {
         f.Edit1.typed("4");
         f.Edit1.typed("");
       },
       false},
      {"a new time-out", [](TForm1& f) { f.Edit1.typed("45"); }, true},
      {"a mode", [](TForm1& f) { f.RadioGroup1.choose(2); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Removes the link of the pass before, not its target; create_symlink fails on a name that
    // exists.
    std::filesystem::remove("config.cfg");
    std::filesystem::create_symlink("/proc/self/mem", "config.cfg");  // a file whose reads fail
    services.errors.clear();
    auto form = start();
    ASSERT_EQ(services.errors.size(), 1u);
    EXPECT_TRUE(services.errors[0].starts_with("Cannot open file \"")) << services.errors[0];
    c.play(*form);
    EXPECT_TRUE(form->requestClose());
    // A save puts another file in place of the link, so a link still there means nothing was
    // written.
    EXPECT_NE(std::filesystem::is_symlink("config.cfg"), c.written);
  }
}

}  // namespace
