// The main window's status bar, headless: the mod-set code follows the list as shown, the
// addresses show in host mode, and a click copies.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "Unit1.h"
#include "fake_services.h"
#include "game_folder.h"
#include "mods/digestfile.h"
#include "mods/xxh3.h"

namespace {

struct StatusBar : testing::Test {
  GameFolder folder;
  FakeServices services;
  std::unique_ptr<TForm1> form;
  ui::StatusBar* bar = nullptr;

  StatusBar() {
    GameFolder::write("patch1.bfs", "bfs");
    GameFolder::write("a.bfs", "alpha");
    GameFolder::write("b.bfs", "beta");
    GameFolder::write("patch", "patch1.bfs\r\na.bfs\r\nb.bfs");
    form = std::make_unique<TForm1>(services);
    bar = &form->StatusBar1;
    form->create();
  }
  // Runs the window's events, as the message loop would, until the section shows a text;
  // bounded.
  bool shows(int section, const std::string& text) {
    return services.runUntil(*form, [&] { return bar->text(section) == text; });
  }
  bool code(const std::string& text) { return shows(0, "Моды: "_cp + text); }
};

// Codes as in modset_test.cpp, from xxhsum; "AJT9-NEXQ" is patch1.bfs and a.bfs alone.
TEST_F(StatusBar, TheCodeFollowsTheListAsShown) {
  ASSERT_TRUE(code("0HGJ-95J2"));
  EXPECT_EQ(bar->tip(0), "Код набора модов. Щелчок копирует его"_cp);
  EXPECT_FALSE(form->Timer3.enabled());  // idle once the code shows
  form->CheckListBox1.setItemIndex(0);
  form->Button2.click();  // Вниз
  ASSERT_TRUE(code("F8F1-036H *"));
  EXPECT_EQ(bar->tip(0), "Список не сохранён"_cp);
  form->Button1.click();  // Вверх, back as saved
  EXPECT_TRUE(code("0HGJ-95J2"));
  form->CheckListBox1.dragDrop(1, 0);  // dragged above
  EXPECT_TRUE(code("F8F1-036H *"));
  form->CheckListBox1.dragDrop(1, 0);
  EXPECT_TRUE(code("0HGJ-95J2"));
  form->CheckListBox1.toggle(1);  // the player's check mark
  EXPECT_TRUE(code("AJT9-NEXQ *"));
  form->Button6.click();  // Сохранить
  EXPECT_TRUE(code("AJT9-NEXQ"));
  form->Button4.click();  // uncheck all: the game's archive alone
  EXPECT_TRUE(code("G0YK-09R5 *"));
  form->Button3.click();
  EXPECT_TRUE(code("0HGJ-95J2 *"));
  form->Button5.click();  // a refresh brings the saved list back
  EXPECT_TRUE(code("AJT9-NEXQ"));
}

TEST_F(StatusBar, AClickCopiesTheCodeAlone) {
  ASSERT_TRUE(code("0HGJ-95J2"));
  bar->click(0);
  EXPECT_EQ(services.copied, std::vector<std::string>{"0HGJ-95J2"});
  std::filesystem::remove("b.bfs");
  form->Button3.click();  // b is still listed, but gone from the folder
  ASSERT_TRUE(code("нет доступа к b.bfs"_cp));
  bar->click(0);  // no code shows: nothing to copy
  EXPECT_EQ(services.copied.size(), 1u);
  EXPECT_TRUE(services.errors.empty());
}

TEST_F(StatusBar, TheModSetMenuIsOnTheCodesSectionAndOnTheModList) {
  ASSERT_TRUE(code("0HGJ-95J2"));
  EXPECT_TRUE(bar->opensMenu(0));
  EXPECT_FALSE(bar->opensMenu(1));
  auto captions = [](const std::vector<ui::MenuItem>& menu) {
    std::vector<std::string> texts;
    for (const auto& item : menu) texts.push_back(item.caption);
    return texts;
  };
  EXPECT_EQ(captions(bar->popupMenu)[0], "Копировать код"_cp);
  // The mod list's menu is the bar's, and then the selected mod's files.
  auto listMenu = captions(form->CheckListBox1.popupMenu);
  EXPECT_EQ(listMenu.back(), "Файлы мода…"_cp);
  listMenu.pop_back();
  EXPECT_EQ(listMenu, captions(bar->popupMenu));
  bar->choosePopup(0);
  form->CheckListBox1.choosePopup(0);
  EXPECT_EQ(services.copied, (std::vector<std::string>{"0HGJ-95J2", "0HGJ-95J2"}));
}

// The digests kept on file stand for archives that kept their size and last write: the next
// run shows the code without reading them, also when one changed with both put back, until
// "Пересчитать код" reads every archive again.
TEST_F(StatusBar, TheNextRunTrustsTheDigestsOnFileUntilTheCodeIsRecounted) {
  ASSERT_TRUE(code("0HGJ-95J2"));
  auto kept = mods::ReadDigests(GameFolder::read(mods::kDigestFile));
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->size(), 3u);
  auto time = std::filesystem::last_write_time("a.bfs");
  GameFolder::write("a.bfs", "alphb");
  std::filesystem::last_write_time("a.bfs", time);
  form = std::make_unique<TForm1>(services);  // the next run
  bar = &form->StatusBar1;
  form->create();
  ASSERT_TRUE(code("0HGJ-95J2"));
  auto& menu = bar->popupMenu;
  ASSERT_EQ(menu[3].caption, "Пересчитать код"_cp);
  bar->choosePopup(3);
  EXPECT_TRUE(code("CQA8-4YA5"));
  form->requestClose();
  kept = mods::ReadDigests(GameFolder::read(mods::kDigestFile));
  ASSERT_TRUE(kept);
  auto a = std::find_if(kept->begin(), kept->end(), [](auto& r) { return r.file == "a.bfs"; });
  ASSERT_NE(a, kept->end());
  EXPECT_EQ(a->digest, mods::Xxh3::of("alphb"));
}

TEST_F(StatusBar, TheAddressesShowInHostModeOnly) {
  services.setAddresses({{0x08080808, "eth0"}, {0xC0A84D05, "d0"}, {0x7F000001, "lo"}});
  EXPECT_EQ(bar->text(1), "");
  form->RadioGroup1.choose(0);  // Сервер
  ASSERT_TRUE(shows(1, "Адрес: 192.168.77.5, 8.8.8.8"_cp));
  EXPECT_EQ(bar->tip(1), "192.168.77.5 — d0\r\n8.8.8.8 — eth0"_cp);
  bar->click(1);
  EXPECT_EQ(services.copied, std::vector<std::string>{"192.168.77.5"});
  services.setAddresses({});
  form->activate();  // read again at once
  EXPECT_TRUE(shows(1, "Адрес: нет сети"_cp));
  form->RadioGroup1.choose(1);  // Подключение
  EXPECT_EQ(bar->text(1), "");
  // A reading that arrives after the watch stopped shows nothing.
  services.setAddresses({{0x0A000001, "vpn"}});
  form->RadioGroup1.choose(0);
  ASSERT_TRUE(services.waitPosted());
  form->RadioGroup1.choose(1);
  services.runPosted();
  EXPECT_EQ(bar->text(1), "");
  bar->click(1);
  EXPECT_EQ(services.copied.size(), 1u);
}

}  // namespace
