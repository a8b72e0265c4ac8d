// The make-up's two commands in the main window and the comparison window, headless: the menu's
// items wait for the worker's answer, which the test runs as the message loop would.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include "launcher.h"
#include "mods/makeup.h"

namespace {

// The list box and the status bar both answer to these positions, so a test may give a command
// through either.
constexpr int kCopyCode = 0, kCopyMakeup = 1, kCompare = 2;  // the mod set's menu

struct Form3Test : LauncherTest {
  TForm3& comparison = app.comparison;

  Form3Test() {
    GameFolder::write({{"patch1.bfs", "bfs"},
                       {"a.bfs", "alpha"},
                       {"b.bfs", "beta"},
                       {"c.bfs", "gamma"},
                       {"e.bfs", "epsilon"},
                       {"Flatout2.exe", "MZ exe"},
                       {"patch", "patch1.bfs\r\na.bfs\r\nb.bfs\r\nc.bfs\r\ne.bfs"}});
    form.create();
    EXPECT_TRUE(until([&] { return !form.Timer3.enabled(); }));
    app.services.messages.clear();  // that config.cfg is not there
  }
  std::string copiedMakeup() {
    app.services.copied.clear();
    form.CheckListBox1.choosePopup(kCopyMakeup);
    EXPECT_TRUE(until([&] { return !app.services.copied.empty(); }));
    return app.services.copied.empty() ? "" : app.services.copied.back();
  }
  std::vector<ui::ListRow> compared() {
    form.StatusBar1.choosePopup(kCompare);
    EXPECT_TRUE(until([&] { return comparison.visible(); }));
    return comparison.ListView1.rows();
  }
};

TEST_F(Form3Test, TheMakeupCopiedIsTheListAsShownWithTheGamesFiles) {
  // Entry 1 is b.bfs because patch1.bfs is not shown in the list, though the make-up below does
  // name it first.
  form.CheckListBox1.toggle(1);  // b.bfs unchecked, not saved
  auto read = mods::ReadMakeup(copiedMakeup());
  ASSERT_TRUE(read);
  EXPECT_TRUE(read->intact);
  std::vector<std::string> names;
  for (const auto& a : read->makeup.archives) names.push_back(a.file);
  EXPECT_EQ(names, (std::vector<std::string>{"patch1.bfs", "a.bfs", "c.bfs", "e.bfs"}));
  ASSERT_EQ(read->makeup.game.size(), 1u);
  EXPECT_EQ(read->makeup.game[0].file, "Flatout2.exe");
  // The star follows the code while the list differs from what is saved; the code itself is
  // already that of the list as shown.
  EXPECT_EQ(form.StatusBar1.text(0), "Моды: "_cp + read->makeup.code + " *");
  form.StatusBar1.choosePopup(kCopyCode);
  EXPECT_EQ(app.services.copied.back(), read->makeup.code);
}

// The command returns at once while an archive is still read; the make-up follows its code.
TEST_F(Form3Test, TheCopyWaitsForTheDigestsOnTheWorkerNotOnTheWindow) {
  // 64 << 20 is 67108864 bytes, enough that its digest takes noticeable time. No tick runs between
  // the command and the two checks after it, so nothing can have been copied yet.
  GameFolder::write("big.bfs", std::string(64 << 20, 'x'));
  GameFolder::write("patch", "patch1.bfs\r\nbig.bfs");
  form.Button5.click();
  form.CheckListBox1.choosePopup(kCopyMakeup);
  EXPECT_TRUE(app.services.copied.empty());
  EXPECT_TRUE(form.Timer3.enabled());
  ASSERT_TRUE(until([&] { return !app.services.copied.empty(); }));
  auto read = mods::ReadMakeup(app.services.copied.back());
  ASSERT_TRUE(read);
  ASSERT_EQ(read->makeup.archives.size(), 2u);
  EXPECT_EQ(read->makeup.archives[1].size, 64u << 20);
  EXPECT_EQ(form.StatusBar1.text(0), "Моды: "_cp + read->makeup.code);
}

TEST_F(Form3Test, AComparisonShowsEachDifferenceFirstWithBothCodes) {
  // Taken before the folder changes, so one launcher plays both players.
  std::string theirs = copiedMakeup();
  // Here a.bfs's content changed, b.bfs is gone, e.bfs moved to the top and d.bfs is new.
  GameFolder::write("a.bfs", "alphA");
  // The new content has the same five bytes of length, so the time is moved on by a second to make
  // sure the change can be told.
  std::filesystem::last_write_time(
      "a.bfs", std::filesystem::last_write_time("a.bfs") + std::chrono::seconds(1));
  GameFolder::write("d.bfs", "delta");
  GameFolder::write("patch", "patch1.bfs\r\ne.bfs\r\na.bfs\r\nc.bfs\r\nd.bfs");
  form.Button5.click();
  app.services.clipboard = theirs;
  auto rows = compared();
  // The columns are the file, its place here, its place there and the verdict. Places count
  // patch1.bfs as 1, so e.bfs went from 5 to 2. a.bfs moved as well, from 2 to 3, but its changed
  // content is what is said. Differences come first in this list's order, then what only the other
  // has, then the matches.
  std::vector<ui::ListRow> want = {
      {"e.bfs", "2", "5", "другое место"_cp},   {"a.bfs", "3", "2", "другое содержимое"_cp},
      {"d.bfs", "5", "", "только у вас"_cp},    {"b.bfs", "", "3", "только у другого игрока"_cp},
      {"patch1.bfs", "1", "1", "совпадает"_cp}, {"c.bfs", "4", "4", "совпадает"_cp},
      {"Flatout2.exe", "", "", "совпадает"_cp},
  };
  EXPECT_EQ(rows, want);
  auto code = [&](const std::string& text) { return mods::ReadMakeup(text)->makeup.code; };
  EXPECT_EQ(comparison.Label1.text(),
            "Ваш код: "_cp + code(copiedMakeup()) + "    Код другого игрока: "_cp + code(theirs));
  EXPECT_EQ(comparison.Label2.text(), "Совпадает: 3 из 7"_cp);
  EXPECT_EQ(comparison.Label3.text(), "");
  EXPECT_EQ(comparison.text(), "Сравнение модов"_cp);
  EXPECT_EQ(comparison.owner(), &form);
}

// Nothing is saved until "Сохранить"; the comparison follows at once and shows what still
// differs, and the code is theirs once nothing does, whether their make-up came from the
// clipboard or the network.
TEST_F(Form3Test, MadeLikeTheirsTheListTakesTheirOrderAndTheComparisonFollows) {
  std::string theirs = copiedMakeup();  // patch1, a, b, c, e
  auto code = [&](const std::string& text) { return mods::ReadMakeup(text)->makeup.code; };
  // Here a.bfs is another version, b.bfs is missing, d.bfs is new and c.bfs unchecked.
  GameFolder::write("a.bfs", "alphA");
  std::filesystem::last_write_time(
      "a.bfs", std::filesystem::last_write_time("a.bfs") + std::chrono::seconds(1));
  std::filesystem::remove("b.bfs");
  GameFolder::write("d.bfs", "delta");
  const std::string patch = "patch1.bfs\r\ne.bfs\r\na.bfs\r\nd.bfs";
  GameFolder::write("patch", patch);
  form.Button5.click();
  app.services.clipboard = theirs;
  compared();
  EXPECT_TRUE(comparison.Button1.enabled());
  comparison.Button1.click();
  const std::vector<ui::ListRow> still = {
      {"a.bfs", "2", "2", "другое содержимое"_cp}, {"b.bfs", "", "3", "только у другого игрока"_cp},
      {"patch1.bfs", "1", "1", "совпадает"_cp},    {"c.bfs", "3", "4", "совпадает"_cp},
      {"e.bfs", "4", "5", "совпадает"_cp},         {"Flatout2.exe", "", "", "совпадает"_cp},
  };
  EXPECT_TRUE(until([&] { return comparison.ListView1.rows() == still; }));
  EXPECT_EQ(comparison.ListView1.rows(), still);
  std::vector<std::pair<std::string, bool>> list,
      want = {{"a", true}, {"c", true}, {"e", true}, {"d", false}};
  for (const auto& e : form.CheckListBox1.entries()) list.emplace_back(e.text, e.checked);
  EXPECT_EQ(list, want);
  EXPECT_EQ(GameFolder::read("patch"), patch);
  EXPECT_EQ(form.StatusBar1.text(0).substr(form.StatusBar1.text(0).size() - 2), " *");

  // The same archives as theirs: the code is theirs, and "Сохранить" writes their order.
  GameFolder::write("a.bfs", "alpha");
  std::filesystem::last_write_time(
      "a.bfs", std::filesystem::last_write_time("a.bfs") + std::chrono::seconds(2));
  GameFolder::write("b.bfs", "beta");
  form.Button5.click();
  comparison.hide();
  form.CompareMakeup(*mods::ReadMakeup(theirs));  // as a make-up from the network comes
  ASSERT_TRUE(until([&] { return comparison.visible(); }));
  comparison.Button1.click();
  EXPECT_TRUE(until([&] { return comparison.Label2.text() == "Совпадает: 6 из 6"_cp; }));
  EXPECT_EQ(form.StatusBar1.text(0), "Моды: "_cp + code(theirs) + " *");
  form.Button6.click();
  EXPECT_EQ(GameFolder::read("patch"), "patch1.bfs\r\na.bfs\r\nb.bfs\r\nc.bfs\r\ne.bfs");
  EXPECT_TRUE(until([&] { return form.StatusBar1.text(0) == "Моды: "_cp + code(theirs); }));
}

TEST_F(Form3Test, ADamagedPasteIsSaidAboveWhatCouldBeRead) {
  std::string theirs = copiedMakeup();
  app.services.clipboard = theirs.substr(0, theirs.find("3 4 "));  // cut after a.bfs
  auto rows = compared();
  EXPECT_EQ(comparison.Label3.text(), "Список повреждён или неполон: его код не сходится"_cp);
  EXPECT_EQ(rows.size(), 6u);  // b, c, e and the exe only here; patch1 and a the same
  EXPECT_EQ(comparison.Label2.text(), "Совпадает: 2 из 6"_cp);
  EXPECT_FALSE(comparison.Button1.enabled());  // its lost lines would lose their mods
}

TEST_F(Form3Test, AClipboardWithoutAMakeupIsSaidAndChangesNothing) {
  const std::string message =
      "В буфере обмена нет состава модов.\r\nДругой игрок копирует его командой «Копировать "
      "состав модов» в меню списка модов или кода в строке состояния."_cp;
  // Kept to show at the end that neither the folder nor the list was touched.
  auto files = GameFolder::names();
  auto entries = form.CheckListBox1.entries();
  for (std::optional<std::string> clip :
       {std::optional<std::string>{}, std::optional<std::string>{""},
        std::optional<std::string>{"0HGJ-95J2"}}) {
    app.services.messages.clear();
    app.services.clipboard = clip;
    form.CheckListBox1.choosePopup(kCompare);
    EXPECT_EQ(app.services.messages, std::vector<std::string>{message});
    EXPECT_FALSE(comparison.visible());
    // The refusal comes before any work is handed over, so there is nothing to wait for.
    EXPECT_FALSE(form.Timer3.enabled());
  }
  app.services.clipboardFailure = "Не удалось прочитать буфер обмена. Отказано в доступе"_cp;
  form.CheckListBox1.choosePopup(kCompare);
  // A clipboard that cannot be read goes to the errors, not the messages, and gets a closing full
  // stop.
  EXPECT_EQ(app.services.errors,
            std::vector<std::string>{"Не удалось прочитать буфер обмена. Отказано в доступе."_cp});
  EXPECT_FALSE(comparison.visible());
  EXPECT_EQ(GameFolder::names(), files);
  EXPECT_EQ(form.CheckListBox1.entries(), entries);
}

TEST_F(Form3Test, AnArchiveThatCannotBeReadIsNamedInsteadOfAMakeup) {
  std::filesystem::remove("c.bfs");
  form.CheckListBox1.choosePopup(kCopyMakeup);
  EXPECT_TRUE(until([&] { return !app.services.messages.empty(); }));
  EXPECT_EQ(app.services.messages,
            std::vector<std::string>{"Состав модов не собран: нет доступа к c.bfs"_cp});
  // One missing archive stops the whole copy; no partial make-up reaches the clipboard.
  EXPECT_TRUE(app.services.copied.empty());
}

}  // namespace
