/*
 * Drives the server lists through the launcher's two windows, with real list files in a game
 * folder. A choice in RadioGroup4 loads a provider's file into the main list and sets the caption;
 * Button7 opens the editor on that file and disables the main window. The editor changes only its
 * own list until its close writes the file, and the next tick of Timer1 reloads the main list and
 * stops the timer. Tests look at the windows, at the bytes on disk and at what was reported:
 * messages for a missing file, errors for a failed read or write.
 */
#include "servers/servers.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "faulty_files.h"
#include "launcher.h"

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

namespace {

// Provider 0 alone gets ServList_cn.txt; the other values tried, -1 for no choice among them, fall
// to ServList_morg.txt. The caption goes the same way, by the exact file name: another case, a
// trailing blank or an empty name gives the MORG caption.
TEST(Servers, FileAndCaptionOfEachProvider) {
  struct Case {
    int provider;
    std::string file;
  } files[] = {
      {0, "ServList_cn.txt"},   {1, "ServList_morg.txt"},    {-1, "ServList_morg.txt"},
      {2, "ServList_morg.txt"}, {-100, "ServList_morg.txt"},
  };
  for (const auto& c : files) EXPECT_EQ(servers::ServFile(c.provider), c.file) << c.provider;

  struct Caption {
    std::string file, caption;
  } captions[] = {
      {"ServList_cn.txt", "Сервер [CN]"_cp},    {"ServList_morg.txt", "Сервер [MORG]"_cp},
      {"servlist_cn.txt", "Сервер [MORG]"_cp},  // compared byte for byte
      {"ServList_cn.txt ", "Сервер [MORG]"_cp}, {"", "Сервер [MORG]"_cp},
  };
  for (const auto& c : captions) EXPECT_EQ(servers::ServCaption(c.file), c.caption) << c.file;
}

TEST(KeepServer, AddsTheAddressOnceAsTheLastLine) {
  struct Case {
    std::optional<std::string> before;  // none: no file
    std::string after;
  } cases[] = {
      {std::nullopt, "10.0.0.2\r\n"},
      {"1.2.3.4", "1.2.3.4\r\n10.0.0.2\r\n"},
      {"10.0.0.2\r\n1.2.3.4", "10.0.0.2\r\n1.2.3.4"},                        // untouched
      {"10.0.0.2 \r\n10.0.0.20", "10.0.0.2 \r\n10.0.0.20\r\n10.0.0.2\r\n"},  // whole lines only
  };
  for (const auto& c : cases) {
    GameFolder folder;
    if (c.before) GameFolder::write("list.txt", *c.before);
    servers::KeepServer("list.txt", "10.0.0.2");
    EXPECT_EQ(GameFolder::read("list.txt"), c.after) << c.before.value_or("(no file)");
  }
}

// Launcher is a base, so that the tests name its form, editor and services directly.
struct ServersTest : testing::Test, Launcher {
  // A regular file whose every read fails.
  static void unreadable(const std::string& name) { fs::create_symlink("/proc/self/mem", name); }

  // The flags that the handshake between the two windows moves, compared as one value so that a
  // failure shows them together. closed is the editor's Closed flag, which stays true after the
  // timer has stopped.
  struct State {
    bool editorShown, mainEnabled, closed, timer;
    bool operator==(const State&) const = default;
  };
  // The order has to be that of State's fields: all four are bool, so two swapped values would
  // still compile.
  State state() { return {editor.visible(), form.enabled(), editor.Closed, form.Timer1.enabled()}; }
};

// Stands in the namespace of ServersTest, where GoogleTest finds it through the argument's type
// and prints named flags rather than raw bytes.
std::ostream& operator<<(std::ostream& os, const ServersTest::State& s) {
  return os << "{shown " << s.editorShown << ", main " << s.mainEnabled << ", closed " << s.closed
            << ", timer " << s.timer << "}";
}

// The first file mixes its line ends: CRLF and a lone LF both end a line, the blank line stays as
// an empty entry, and "last" counts without a break, which makes four entries. The empty second
// file gives no entry at all, not one empty one.
TEST_F(ServersTest, ChoosingAProviderLoadsItsListAndCaption) {
  GameFolder::write("ServList_cn.txt", "10.0.0.1\r\n\r\nmy server\nlast");
  GameFolder::write("ServList_morg.txt", "");
  // The extra parentheses keep the macro from taking the commas inside the braces as separators of
  // its arguments.
  EXPECT_EQ(form.RadioGroup4.items(), (Lines{"НовоТелеком"_cp, "МоргНет"_cp}));

  form.RadioGroup4.choose(0);
  EXPECT_EQ(form.ListBox1.items(), (Lines{"10.0.0.1", "", "my server", "last"}));
  EXPECT_EQ(form.GroupBox1.text(), "Сервер [CN]"_cp);
  // Selected so that the -1 below shows that a load drops the selection.
  form.ListBox1.select(2);

  form.RadioGroup4.setItemIndex(1);  // from code, as start-up sets it
  EXPECT_EQ(form.ListBox1.items(), Lines{});
  EXPECT_EQ(form.ListBox1.itemIndex(), -1);
  EXPECT_EQ(form.GroupBox1.text(), "Сервер [MORG]"_cp);
  EXPECT_TRUE(services.messages.empty());
  EXPECT_TRUE(services.errors.empty());
}

// Each case loads one provider and then chooses the other, whose file is absent or, in the second
// case, a directory: both are told as not found. The list, its selected entry and the caption must
// stay together as the first provider's.
TEST_F(ServersTest, AMissingFileKeepsThePreviousProvidersList) {
  struct Case {
    int first, second;
    bool directory;
  } cases[] = {{0, 1, false}, {1, 0, true}};
  for (const auto& c : cases) {
    fs::remove_all("ServList_cn.txt");
    fs::remove_all("ServList_morg.txt");
    services.messages.clear();
    std::string previous = servers::ServFile(c.first), missing = servers::ServFile(c.second);
    GameFolder::write(previous, "a\r\nb\r\n");
    if (c.directory) fs::create_directory(missing);
    // From -1 the choice that follows is a change, whatever the case before left chosen.
    form.RadioGroup4.setItemIndex(-1);
    form.RadioGroup4.choose(c.first);
    form.ListBox1.select(1);

    form.RadioGroup4.choose(c.second);
    EXPECT_EQ(services.messages, Lines{"Файл не найден: "_cp + missing});
    EXPECT_EQ(form.ListBox1.items(), (Lines{"a", "b"}));
    EXPECT_EQ(form.ListBox1.itemIndex(), 1);
    EXPECT_EQ(form.GroupBox1.text(), servers::ServCaption(previous));
  }
}

// The link's target exists, so this is not the missing file of the test above: the failure goes to
// errors and not to messages, and the list and caption stay as they were before the choice.
TEST_F(ServersTest, AnUnreadableFileIsReportedAndTouchesNothing) {
  form.ListBox1.setItems({"kept"});
  unreadable("ServList_cn.txt");
  form.RadioGroup4.choose(0);
  // Stops the test here if nothing was reported, since errors[0] would then read past the end.
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_TRUE(services.errors[0].starts_with(
      "Cannot open file \"" + (fs::current_path() / "ServList_cn.txt").string() + "\". "));
  EXPECT_EQ(form.ListBox1.items(), Lines{"kept"});
  EXPECT_EQ(form.GroupBox1.text(), "Сервер"_cp);
  EXPECT_TRUE(services.messages.empty());
}

// The editor's close gives the main window its input back before the editor hides, so that
// Windows gives it the foreground; the tick after it ends the handshake.
TEST_F(ServersTest, TheHandshakeDisablesTheMainWindowWhileTheEditorIsOpen) {
  GameFolder::write("ServList_cn.txt", "a\r\nb\r\n");
  form.RadioGroup4.choose(0);
  form.ListBox1.select(1);
  using S = State;
  // The steps run in order on one launcher, each from the state the last one left; expected holds
  // after act has run.
  struct Step {
    const char* what;
    std::function<void()> act;
    S expected;
  } steps[] = {
      {"idle", [] {}, S{false, true, false, false}},
      {"open", [&] { form.Button7.click(); }, S{true, false, false, true}},
      {"tick while editing", [&] { form.Timer1.tick(); }, S{true, false, false, true}},
      {"add and close",
       [&] {
         // The click puts "c" in the editor's list alone. The close writes it to the file and
         // gives the main window back, with the timer still running for one more tick.
         editor.Edit1.typed("c");
         editor.Button2.click();
         editor.requestClose();
       },
       S{false, true, true, true}},
      {"tick", [&] { form.Timer1.tick(); }, S{false, true, true, false}},
      {"stopped timer", [&] { form.Timer1.tick(); }, S{false, true, true, false}},
  };
  for (const auto& s : steps) {
    s.act();
    EXPECT_EQ(state(), s.expected) << s.what;
    // While the editor is open the main list keeps its selection; the reload after the close drops
    // it, hence the -1 further down.
    if (s.expected.editorShown) {
      EXPECT_EQ(editor.ListFile, "ServList_cn.txt");
      EXPECT_EQ(form.ListBox1.itemIndex(), 1) << s.what;
    }
  }
  EXPECT_EQ(editor.ListBox1.items(), (Lines{"a", "b", "c"}));
  EXPECT_EQ(GameFolder::read("ServList_cn.txt"), "a\r\nb\r\nc\r\n");
  EXPECT_EQ(form.ListBox1.items(), (Lines{"a", "b", "c"}));
  EXPECT_EQ(form.ListBox1.itemIndex(), -1);
  EXPECT_TRUE(services.messages.empty());
  EXPECT_TRUE(services.errors.empty());
}

// With no choice the editor gets ServList_morg.txt, which does not exist here: it opens empty, and
// its close creates an empty file. The tick still ends the handshake, but leaves the main list and
// caption alone.
TEST_F(ServersTest, WithNoProviderChosenTheSecondFileIsEditedAndNothingReloaded) {
  // An entry that stands in no file, so that a reload would be seen to remove it.
  form.ListBox1.setItems({"x"});
  form.Button7.click();
  EXPECT_EQ(editor.ListFile, "ServList_morg.txt");
  EXPECT_EQ(editor.ListBox1.items(), Lines{});
  editor.requestClose();
  form.Timer1.tick();
  EXPECT_EQ(state(), (State{false, true, true, false}));
  EXPECT_TRUE(fs::is_regular_file("ServList_morg.txt"));
  EXPECT_EQ(GameFolder::read("ServList_morg.txt"), "");
  EXPECT_EQ(form.ListBox1.items(), Lines{"x"});
  EXPECT_EQ(form.GroupBox1.text(), "Сервер"_cp);
  EXPECT_TRUE(services.messages.empty());
}

// Opening splits the file into entries and closing writes each with CRLF, so an edit is not needed
// for the bytes to change. In "a\r\rb\r\n" each lone CR ends a line, which gives a, an empty entry
// and b. No entries make an empty file, without a stray line break.
TEST_F(ServersTest, ClosingTheEditorRewritesTheFileWithCrLf) {
  struct Case {
    const char* before;
    std::string after;
  } cases[] = {
      {"a\nb", "a\r\nb\r\n"},
      {"a\r\rb\r\n", "a\r\n\r\nb\r\n"},
      {"", ""},
      {nullptr, ""},  // missing: the editor starts empty and creates the file
  };
  for (const auto& c : cases) {
    fs::remove("ServList_cn.txt");
    if (c.before) GameFolder::write("ServList_cn.txt", c.before);
    editor.ListFile = "ServList_cn.txt";
    editor.show();
    ASSERT_TRUE(editor.requestClose());
    EXPECT_EQ(GameFolder::read("ServList_cn.txt"), c.after) << (c.before ? c.before : "missing");
  }
  EXPECT_TRUE(services.messages.empty());
  EXPECT_TRUE(services.errors.empty());
}

// Only the empty text is refused; a repeated entry and one of blanks alone are taken as they are.
// Adding neither clears the edit nor moves the selection. The steps share one list, so each
// expects the entries of those before it.
TEST_F(ServersTest, AddAppendsTheTextAsTyped) {
  GameFolder::write("ServList_cn.txt", "a\r\n");
  editor.ListFile = "ServList_cn.txt";
  editor.show();
  editor.ListBox1.select(0);
  struct Step {
    std::string typed;
    Lines items;
  } steps[] = {
      {"", {"a"}},
      {"srv", {"a", "srv"}},
      {"srv", {"a", "srv", "srv"}},
      {"  ", {"a", "srv", "srv", "  "}},
  };
  for (const auto& s : steps) {
    editor.Edit1.typed(s.typed);
    editor.Button2.click();
    EXPECT_EQ(editor.ListBox1.items(), s.items) << "'" << s.typed << "'";
    EXPECT_EQ(editor.Edit1.text(), s.typed);
    EXPECT_EQ(editor.ListBox1.itemIndex(), 0);
  }
}

// Without a selection the button does nothing, and a deletion clears the selection. So a second
// click cannot take the entry that moved up: once b is gone, c stands at index 1 and stays.
TEST_F(ServersTest, DeleteRemovesOnlyTheSelectedEntry) {
  GameFolder::write("ServList_cn.txt", "a\r\nb\r\nc\r\n");
  editor.ListFile = "ServList_cn.txt";
  editor.show();
  editor.Button1.click();
  EXPECT_EQ(editor.ListBox1.items(), (Lines{"a", "b", "c"}));
  editor.ListBox1.select(1);
  editor.Button1.click();
  EXPECT_EQ(editor.ListBox1.items(), (Lines{"a", "c"}));
  EXPECT_EQ(editor.ListBox1.itemIndex(), -1);
  editor.Button1.click();
  EXPECT_EQ(editor.ListBox1.items(), (Lines{"a", "c"}));
}

// keyDown gives true for Enter in the edit and Delete in the list even when there is nothing to
// add or delete, and false when the two keys are swapped. The keys lead to the same changes as the
// buttons, and the close writes them.
TEST_F(ServersTest, EnterInTheEditAddsAndDeleteInTheListDeletes) {
  GameFolder::write("ServList_cn.txt", "a\r\nb\r\n");
  editor.ListFile = "ServList_cn.txt";
  editor.show();
  EXPECT_TRUE(editor.Edit1.keyDown(ui::Key::Enter, false));  // empty: nothing added
  editor.Edit1.typed("srv");
  EXPECT_FALSE(editor.Edit1.keyDown(ui::Key::Delete, false));
  EXPECT_TRUE(editor.Edit1.keyDown(ui::Key::Enter, false));
  EXPECT_EQ(editor.ListBox1.items(), (Lines{"a", "b", "srv"}));
  EXPECT_TRUE(editor.ListBox1.keyDown(ui::Key::Delete, false));  // nothing selected
  editor.ListBox1.select(0);
  EXPECT_FALSE(editor.ListBox1.keyDown(ui::Key::Enter, false));
  EXPECT_TRUE(editor.ListBox1.keyDown(ui::Key::Delete, false));
  EXPECT_EQ(editor.ListBox1.items(), (Lines{"b", "srv"}));
  EXPECT_EQ(editor.ListBox1.itemIndex(), -1);
  EXPECT_TRUE(editor.requestClose());
  EXPECT_EQ(GameFolder::read("ServList_cn.txt"), "b\r\nsrv\r\n");
}

// After a failed read the editor's list is empty, and writing that at the close would lose the
// entries on disk. So both buttons are disabled, Enter adds nothing, and the close succeeds
// without a write.
TEST_F(ServersTest, AnUnreadableFileIsNeverReplacedByTheEditor) {
  unreadable("ServList_morg.txt");
  form.Button7.click();
  ASSERT_EQ(services.errors.size(), 1u);
  EXPECT_TRUE(services.errors[0].starts_with("Cannot open file"));
  EXPECT_EQ(state(), (State{true, false, false, true}));  // the editor opens all the same
  EXPECT_EQ(editor.ListBox1.items(), Lines{});
  EXPECT_FALSE(editor.Button2.enabled());
  EXPECT_FALSE(editor.Button1.enabled());
  editor.Edit1.typed("x");
  editor.Edit1.keyDown(ui::Key::Enter, false);  // the keys change nothing either
  EXPECT_EQ(editor.ListBox1.items(), Lines{});

  EXPECT_TRUE(editor.requestClose());
  // A write that replaced the file would leave a regular one under this name, so the link still
  // being there shows that none took place.
  EXPECT_TRUE(fs::is_symlink("ServList_morg.txt"));
  EXPECT_EQ(fs::read_symlink("ServList_morg.txt"), "/proc/self/mem");
  form.Timer1.tick();
  EXPECT_EQ(state(), (State{false, true, true, false}));

  fs::remove("ServList_morg.txt");
  GameFolder::write("ServList_morg.txt", "m\r\n");
  form.Button7.click();  // readable again: the editor works as before
  EXPECT_EQ(editor.ListBox1.items(), Lines{"m"});
  EXPECT_TRUE(editor.Button2.enabled());
  EXPECT_TRUE(editor.Button1.enabled());
  EXPECT_EQ(services.errors.size(), 1u);
}

TEST_F(ServersTest, AFailedWriteKeepsTheFileAndTheEditorAndTheNextWriteReloadsTheList) {
  GameFolder::write("ServList_cn.txt", "a\r\n");
  // The other provider's list, compared again at the end to show that no write went to the wrong
  // file.
  GameFolder::write("ServList_morg.txt", "m\r\n");
  form.RadioGroup4.choose(0);
  form.Button7.click();
  editor.Edit1.typed("new");
  editor.Button2.click();

  {
    FaultyFiles fullDisk({Fault::DiskFull, 0});  // every write fails
    // A refused close keeps the editor open with "new" still in its list, so the second close
    // below has it to write.
    EXPECT_FALSE(editor.requestClose());
    EXPECT_EQ(services.errors, Lines{"Stream write error."});
    EXPECT_EQ(GameFolder::read("ServList_cn.txt"), "a\r\n");
    EXPECT_TRUE(GameFolder::temporaries().empty());
    // The handshake goes on: the ticks, inside the report and after it, leave the main window
    // disabled, so that its close cannot run the editor's again.
    EXPECT_EQ(state(), (State{true, false, false, true}));
    form.Timer1.tick();
    EXPECT_EQ(state(), (State{true, false, false, true}));
    EXPECT_EQ(form.ListBox1.items(), Lines{"a"});
  }
  // The next write goes through, and the handshake's tick reloads the main list.
  EXPECT_TRUE(editor.requestClose());
  // The file is written, but the main list waits for the tick below: the timer is still on.
  EXPECT_EQ(state(), (State{false, true, true, true}));
  EXPECT_EQ(GameFolder::read("ServList_cn.txt"), "a\r\nnew\r\n");
  EXPECT_EQ(GameFolder::read("ServList_morg.txt"), "m\r\n");
  EXPECT_EQ(services.errors.size(), 1u);
  form.Timer1.tick();
  EXPECT_EQ(state(), (State{false, true, true, false}));
  EXPECT_EQ(form.ListBox1.items(), (Lines{"a", "new"}));
}

// A close that the system posts while the failed write's report shows (the task bar's, a task
// manager's) reaches either window from inside the report: it brings the report to the front
// and writes nothing, rather than stacking a second failed write and report.
TEST_F(ServersTest, ACloseWhileTheWriteErrorShowsRaisesTheReport) {
  GameFolder::write("ServList_cn.txt", "a\r\n");
  form.RadioGroup4.choose(0);
  form.Button7.click();
  editor.Edit1.typed("new");
  editor.Button2.click();
  {
    FaultyFiles fullDisk({Fault::DiskFull, 0});
    std::vector<bool> closes;
    // Runs while the report shows, so both closes nest inside the form.requestClose() below. A
    // braced list is evaluated from left to right: the main window is asked first, then the
    // editor.
    services.whileShown = [&] { closes = {form.requestClose(), editor.requestClose()}; };
    EXPECT_FALSE(form.requestClose());
    // The hook refers to closes, a local of this block, so it is cleared before the block ends.
    services.whileShown = nullptr;
    EXPECT_EQ(closes, (std::vector<bool>{false, false}));
    // One for each nested close, while errors still holds the single report.
    EXPECT_EQ(services.raised, 2);
    EXPECT_EQ(services.errors, Lines{"Stream write error."});
    EXPECT_TRUE(editor.visible());
    EXPECT_FALSE(fs::exists("config.cfg"));
  }
  EXPECT_TRUE(form.requestClose());  // the report gone, a close goes through
  EXPECT_EQ(GameFolder::read("ServList_cn.txt"), "a\r\nnew\r\n");
  EXPECT_EQ(services.errors.size(), 1u);
}

// The main window's close goes through the editor's, which can refuse for both: when the list
// cannot be written, neither window closes and config.cfg is not written either.
TEST_F(ServersTest, ClosingTheMainWindowClosesTheEditorFirst) {
  struct Case {
    bool diskFull;
    bool closes;
    std::string list;
    bool configWritten;
  } cases[] = {
      {false, true, "a\r\nnew\r\n", true},
      {true, false, "a\r\n", false},  // both stay open, and only the editor's error shows
  };
  for (const auto& c : cases) {
    // The first case writes config.cfg, and the second expects none.
    fs::remove("config.cfg");
    GameFolder::write("ServList_cn.txt", "a\r\n");
    services.errors.clear();
    form.RadioGroup4.setItemIndex(0);
    form.Button7.click();
    editor.Edit1.typed("new");
    editor.Button2.click();
    // Optional, so that the fault begins only after the editor is filled and ends, by the reset,
    // before the results are read.
    std::optional<FaultyFiles> fault;
    if (c.diskFull) fault.emplace(Fault{Fault::DiskFull, 0});
    EXPECT_EQ(form.requestClose(), c.closes);
    fault.reset();
    EXPECT_EQ(editor.visible(), !c.closes);
    EXPECT_EQ(GameFolder::read("ServList_cn.txt"), c.list);
    EXPECT_EQ(fs::exists("config.cfg"), c.configWritten);
    EXPECT_EQ(services.errors, c.diskFull ? Lines{"Stream write error."} : Lines{});
    // After a failed write the editor is still open. Closing it with the disk working again, then
    // ticking, leaves the launcher idle for a next case.
    if (editor.visible()) editor.requestClose();
    form.Timer1.tick();
  }
}

}  // namespace
