// The mod list's marks and the mod files window, headless, over archives made by the test
// writer and the game's own header.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

#include "bfs_writer.h"
#include "launcher.h"

namespace {

std::string realHeader() {
  std::ifstream in(std::string(ZANDREL_TEST_DATA) + "/fo2a-header.bin", std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Paths of the game's own fo2a.bfs.
const std::string kShadow = "data/tracks/fields/fields1/c/lighting/shadowmap_w2.dat";
const std::string kIni = "data/tracks/nascar/nascar1/b/lighting/sh_w2.ini";

struct ModFiles : LauncherTest {
  ModFiles() {
    GameFolder::write("patch1.bfs", bfs_writer::Write({{"data/patch.txt", 1}}).bytes);
    GameFolder::write("fo2a.bfs", realHeader());
    // a and b share a car's body; a replaces a file of the game, b holds one as is.
    GameFolder::write("a.bfs", bfs_writer::Write({{"data/cars/car_1/body.dds", 100, 60, 1},
                                                  {kShadow, 5, 5, 2},
                                                  {"data/cars/car_1/skin.dds", 7, 7, 3}})
                                   .bytes);
    GameFolder::write("b.bfs", bfs_writer::Write({{"data/cars/car_1/body.dds", 200, 90, 4},
                                                  {kIni, 137, 98, 0xbb586cc8},
                                                  {"data/cars/car_1/skin.dds", 7, 7, 3}})
                                   .bytes);
    GameFolder::write("c.bfs", "not an archive");
    GameFolder::write("d.bfs", bfs_writer::Write({{"data/cars/car_1/skin.dds", 8, 8, 5}}).bytes);
    GameFolder::write("patch", "patch1.bfs\r\na.bfs\r\nb.bfs\r\nc.bfs");
    form.create();
  }
  std::vector<std::string> notes() {
    std::vector<std::string> notes;
    for (const auto& e : form.CheckListBox1.entries()) notes.push_back(e.text + ": " + e.note);
    return notes;
  }
  bool read() {
    return until([&] { return form.modSet().answered(); });
  }
  void openFiles(int entry) {
    form.CheckListBox1.select(entry);
    auto& menu = form.CheckListBox1.popupMenu;
    for (int i = 0; i < static_cast<int>(menu.size()); ++i)
      if (menu[i].caption == "Файлы мода…"_cp) form.CheckListBox1.choosePopup(i);
    ASSERT_TRUE(read());
  }
};

TEST_F(ModFiles, TheMarksFollowEveryChangeOfTheList) {
  const std::string shared1 = "общие файлы: 1 мод"_cp;
  const std::string unread = "не удалось прочитать: это не архив игры"_cp;
  ASSERT_TRUE(read());
  EXPECT_EQ(notes(),
            (std::vector<std::string>{"a: " + shared1, "b: " + shared1, "c: " + unread, "d: "}));
  // A move carries the marks with their mods at once, before anything is read.
  form.CheckListBox1.setItemIndex(0);
  form.Button2.click();  // Вниз
  EXPECT_EQ(notes(),
            (std::vector<std::string>{"b: " + shared1, "a: " + shared1, "c: " + unread, "d: "}));
  form.CheckListBox1.toggle(0);  // b unchecked
  ASSERT_TRUE(read());
  EXPECT_EQ(notes(), (std::vector<std::string>{"b: ", "a: ", "c: " + unread, "d: "}));
  form.Button3.click();  // Выделить все: d's skin differs from a's and b's
  ASSERT_TRUE(read());
  EXPECT_EQ(notes(),
            (std::vector<std::string>{"b: общие файлы: 2 мода"_cp, "a: общие файлы: 2 мода"_cp,
                                      "c: " + unread, "d: общие файлы: 2 мода"_cp}));
  form.Button4.click();  // Снять выделение
  EXPECT_EQ(notes(), (std::vector<std::string>{"b: ", "a: ", "c: ", "d: "}));
  form.Button5.click();  // Обновить, from the patch file as saved
  ASSERT_TRUE(read());
  EXPECT_EQ(notes(),
            (std::vector<std::string>{"a: " + shared1, "b: " + shared1, "c: " + unread, "d: "}));
}

TEST_F(ModFiles, TheWindowListsTheFilesWithTheArchivesThatShareThem) {
  openFiles(0);
  TForm4& files = app.files;
  EXPECT_TRUE(files.visible());
  EXPECT_EQ(files.owner(), &form);
  EXPECT_EQ(files.text(), "a.bfs — файлы мода"_cp);
  EXPECT_EQ(files.Label1.text(),
            "Файлов в архиве: 3, из них заменяют файлы игры: 1.\r\n"
            "Общие файлы с другими отмеченными модами: b — 2 файла (1 из них — та же копия).\r\n"
            "Какой из архивов с общим файлом возьмёт игра, по самим архивам не узнать."_cp);
  EXPECT_EQ(files.ListView1.rows(),
            (std::vector<ui::ListRow>{
                {"data/cars/car_1/body.dds", "100", "b", "общий файл"_cp},
                {kShadow, "5", "fo2a.bfs", "общий файл"_cp},
                {"data/cars/car_1/skin.dds", "7", "b (та же копия)"_cp, "та же копия"_cp}}));
  // Sorted by size, the order stays through a change of the list.
  files.ListView1.clickHeader(1);
  form.Button3.click();  // Выделить все: d holds the skin too, other content
  ASSERT_TRUE(read());
  EXPECT_EQ(files.ListView1.rows(),
            (std::vector<ui::ListRow>{
                {kShadow, "5", "fo2a.bfs", "общий файл"_cp},
                {"data/cars/car_1/skin.dds", "7", "b (та же копия), d"_cp, "общий файл"_cp},
                {"data/cars/car_1/body.dds", "100", "b", "общий файл"_cp}}));
}

TEST_F(ModFiles, TheWindowOfAnUncheckedOrUnreadableMod) {
  openFiles(3);  // d, unchecked, against the checked mods
  TForm4& files = app.files;
  EXPECT_EQ(files.text(), "d.bfs — файлы мода"_cp);
  EXPECT_EQ(files.ListView1.rows(),
            (std::vector<ui::ListRow>{{"data/cars/car_1/skin.dds", "8", "a, b", "общий файл"_cp}}));
  openFiles(2);
  EXPECT_EQ(files.text(), "c.bfs — файлы мода"_cp);
  EXPECT_EQ(files.Label1.text(), "не удалось прочитать: это не архив игры"_cp);
  EXPECT_TRUE(files.ListView1.rows().empty());
}

}  // namespace
