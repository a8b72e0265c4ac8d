// The mod sets' window, headless: opened from the mod set's menu, it keeps the list under a
// name, chooses a set for the list, renames, deletes and passes sets on as make-ups, through
// the main window's commands and the folder's sets file.
#include <gtest/gtest.h>

#include <functional>

#include "launcher.h"
#include "mods/keptsets.h"
#include "mods/setsfile.h"

namespace {

constexpr int kSets = 4;  // Наборы модов… in the mod set's menu

struct Form6Test : LauncherTest {
  TForm6& sets = app.sets;

  Form6Test() {
    GameFolder::write({{"patch1.bfs", "bfs"},
                       {"a.bfs", "alpha"},
                       {"b.bfs", "beta"},
                       {"c.bfs", "gamma"},
                       {"patch", "patch1.bfs\r\na.bfs\r\nb.bfs"}});
    form.create();
    EXPECT_TRUE(codeShown());
    app.services.messages.clear();  // that config.cfg is not there
  }
  void TearDown() override { EXPECT_EQ(app.services.errors, std::vector<std::string>{}); }
  bool codeShown() {
    return until([&] { return !form.Timer3.enabled() && !form.modSet().code().empty(); });
  }
  std::string code() { return form.modSet().code(); }
  std::vector<std::string> shownList() {
    std::vector<std::string> out;
    for (const auto& e : form.CheckListBox1.entries())
      out.push_back(e.text + (e.checked ? "*" : ""));
    return out;
  }
  // Keeps the list as shown under a name, through the window.
  void keepAs(const std::string& name) {
    sets.Edit1.typed(name);
    sets.Button2.click();
  }
  int rowOf(const std::string& name) {
    for (int i = 0; i < sets.ListView1.count(); ++i)
      if (sets.ListView1.cell(i, 0) == name) return i;
    return -1;
  }
  void selectSet(const std::string& name) {
    int i = rowOf(name);
    ASSERT_GE(i, 0) << russian_printer::shown(name);
    sets.ListView1.select(i);
  }
  std::vector<std::string> fileSets() {
    std::vector<std::string> names;
    for (const auto& s : mods::ReadSets(GameFolder::read(mods::kSetsFile)).sets)
      names.push_back(s.name);
    return names;
  }
};

TEST_F(Form6Test, TheListKeptUnderANameIsChosenBackInOneStepUnsaved) {
  form.StatusBar1.choosePopup(kSets);
  ASSERT_TRUE(sets.visible());
  EXPECT_EQ(sets.text(), "Наборы модов"_cp);
  EXPECT_EQ(sets.owner(), &form);
  EXPECT_EQ(sets.ListView1.count(), 0);

  keepAs("  ");
  EXPECT_EQ(sets.Label1.text(), "Введите имя набора модов."_cp);
  EXPECT_FALSE(GameFolder::names().contains(mods::kSetsFile)) << "nothing refused is written";

  form.CheckListBox1.toggle(2);  // c checked, not saved
  ASSERT_TRUE(codeShown());
  const std::string kept = code();
  keepAs("Гонки по вторникам"_cp);
  EXPECT_EQ(sets.Label1.text(), "Список модов сохранён как набор модов."_cp);
  EXPECT_EQ(sets.ListView1.rows(),
            (std::vector<ui::ListRow>{{"Гонки по вторникам"_cp, kept, "3 архива"_cp}}));
  EXPECT_EQ(fileSets(), std::vector<std::string>{"Гонки по вторникам"_cp});

  // Another order, and a mark less: chosen, the list is the set's again, and not saved.
  form.CheckListBox1.toggle(0);
  form.CheckListBox1.dragDrop(2, 0);
  ASSERT_TRUE(codeShown());
  ASSERT_NE(code(), kept);
  std::string patch = GameFolder::read("patch");
  selectSet("Гонки по вторникам"_cp);
  EXPECT_EQ(sets.Edit1.text(), "Гонки по вторникам"_cp) << "the name to rename from";
  sets.ListView1.keyDown(ui::Key::Enter, false);
  EXPECT_EQ(shownList(), (std::vector<std::string>{"a*", "b*", "c*"}));
  EXPECT_EQ(sets.Label1.text(), "Список модов как в наборе «Гонки по вторникам»."_cp);
  ASSERT_TRUE(codeShown());
  EXPECT_EQ(code(), kept);
  EXPECT_EQ(form.StatusBar1.text(TForm1::CodeSection), "Моды: "_cp + kept + " *");
  EXPECT_EQ(GameFolder::read("patch"), patch);

  // An archive the set loads that the folder lost is named.
  std::filesystem::remove("b.bfs");
  form.Button5.click();
  sets.ListView1.dblClick();
  EXPECT_EQ(shownList(), (std::vector<std::string>{"a*", "c*"}));
  EXPECT_EQ(sets.Label1.text(),
            "Список модов как в наборе «Гонки по вторникам». В папке игры нет 1 архива: b.bfs."_cp);
}

// Each change is written at once, and a refused one changes nothing, in the file or the list.
TEST_F(Form6Test, RenameDeleteAndTheMakeupBothWays) {
  form.StatusBar1.choosePopup(kSets);
  keepAs("Первый"_cp);
  form.CheckListBox1.toggle(0);
  ASSERT_TRUE(codeShown());
  keepAs("Второй"_cp);
  ASSERT_EQ(fileSets(), (std::vector<std::string>{"Первый"_cp, "Второй"_cp}));

  selectSet("Второй"_cp);
  sets.Edit1.typed("ПЕРВЫЙ"_cp);
  sets.Button3.click();
  EXPECT_EQ(sets.Label1.text(), "Набор модов «ПЕРВЫЙ» уже есть."_cp);
  sets.Edit1.typed("Только b"_cp);
  sets.Button3.click();
  EXPECT_EQ(sets.Label1.text(), "Набор модов переименован."_cp);
  EXPECT_EQ(fileSets(), (std::vector<std::string>{"Первый"_cp, "Только b"_cp}));
  EXPECT_EQ(sets.ListView1.cell(sets.ListView1.itemIndex(), 0), "Только b"_cp) << "still selected";

  // Copied, the set's make-up is text that a paste keeps as a set of its own.
  sets.Button5.click();
  ASSERT_EQ(app.services.copied.size(), 1u);
  auto copied = mods::ReadMakeup(app.services.copied.back());
  ASSERT_TRUE(copied && copied->intact);
  EXPECT_EQ(copied->makeup.archives.size(), 2u) << "patch1.bfs and b.bfs";
  sets.Edit1.typed("Из чата"_cp);
  sets.Button6.click();
  EXPECT_EQ(sets.Label1.text(), "Состав из буфера обмена сохранён как набор модов."_cp);
  int pasted = rowOf("Из чата"_cp);
  ASSERT_GE(pasted, 0);
  EXPECT_EQ(sets.ListView1.cell(pasted, 1), copied->makeup.code);

  app.services.clipboard = "no make-up here";
  sets.Edit1.typed("Пусто"_cp);
  sets.Button6.click();
  EXPECT_EQ(sets.Label1.text(), "В буфере обмена нет состава модов."_cp);

  // Deleted only once the player says so.
  selectSet("Первый"_cp);
  app.services.answer = false;
  sets.Button4.click();
  EXPECT_EQ(app.services.questions.back(), "Удалить набор модов «Первый»?"_cp);
  EXPECT_GE(rowOf("Первый"_cp), 0);
  app.services.answer = true;
  sets.Button4.click();
  EXPECT_EQ(sets.Label1.text(), "Набор модов удалён."_cp);
  EXPECT_EQ(fileSets(), (std::vector<std::string>{"Только b"_cp, "Из чата"_cp}));

  sets.ListView1.setItemIndex(-1);
  sets.Button1.click();
  EXPECT_EQ(sets.Label1.text(), "Выберите набор модов в списке."_cp);
}

// A file this launcher does not write over is said once, and every change then is refused
// with the file left byte for byte; a file another launcher wrote meanwhile is read again.
TEST_F(Form6Test, TheFileIsReadAgainWhenItChangedAndNeverWrittenOverWhenForeign) {
  const std::string foreign = "Zandrel mod sets v9\r\nend 0\r\n";
  GameFolder::write(mods::kSetsFile, foreign);
  form.StatusBar1.choosePopup(kSets);
  EXPECT_EQ(sets.Label1.text(),
            "Наборы модов не прочитаны: файл zandrel-sets.txt записан другой версией Zandrel. "
            "Новые наборы модов не сохранятся, пока он в папке игры."_cp);
  keepAs("Гонки"_cp);
  EXPECT_EQ(sets.Label1.text(),
            "Наборы модов не сохранены: файл zandrel-sets.txt записан другой версией Zandrel."_cp);
  EXPECT_EQ(GameFolder::read(mods::kSetsFile), foreign);
  EXPECT_EQ(sets.ListView1.count(), 0);

  // Moved away, the file is read again; another launcher of the folder then keeps a set, and
  // this one's next change keeps it too.
  std::filesystem::remove(mods::kSetsFile);
  keepAs("Гонки"_cp);
  ASSERT_EQ(fileSets(), std::vector<std::string>{"Гонки"_cp});
  auto read = mods::ReadSets(GameFolder::read(mods::kSetsFile));
  auto theirs = read.sets[0];
  theirs.name = "Чужой"_cp;
  GameFolder::write(mods::kSetsFile, mods::SetsText({read.sets[0], theirs}));
  keepAs("Третий"_cp);
  EXPECT_EQ(fileSets(), (std::vector<std::string>{"Гонки"_cp, "Чужой"_cp, "Третий"_cp}));
  EXPECT_EQ(sets.ListView1.count(), 3);
}

}  // namespace
