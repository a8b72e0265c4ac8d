// The archives fetched from another player's launcher into the comparison window's game folder,
// headless, from a sender of the test's own on loopback.
#include "lan/fetchmissing.h"

#include <gtest/gtest.h>

#include <map>

#include "launcher.h"
#include "loopback.h"
#include "mods/xxh3.h"

namespace {

using Folder = std::map<std::string, std::string>;

// The folder's files but the launcher's own record of digests, which follows what it reads.
Folder folderNow() {
  Folder now;
  for (const auto& e : std::filesystem::recursive_directory_iterator("."))
    if (e.is_regular_file() && e.path().filename() != "zandrel-digests.txt")
      now[e.path().lexically_relative(".").generic_string()] = GameFolder::read(e.path().string());
  return now;
}

TEST(MissingOf, TakesTheArchivesTheyHaveThatDifferNeverAGameFile) {
  mods::FileFacts a{"a.bfs", 1, 1}, b{"b.bfs", 2, 2}, p{"patch1.bfs", 3, 3}, h{"x\\y.bfs", 4, 4},
      g{"fo2a.bfs", 5, 5}, u{"u.bfs", 6, 6};
  mods::Makeup theirs{"", {p, a, b, h, u}, {g}};
  using D = mods::Difference;
  std::vector<mods::CompareRow> rows = {
      {"A.bfs", 2, 2, D::Content},        // replaces this player's archive of its own name
      {"b.bfs", 0, 3, D::OnlyTheirs},     // missing
      {"patch1.bfs", 1, 1, D::Content},   // the game's own: never
      {"x\\y.bfs", 0, 4, D::OnlyTheirs},  // a path: never
      {"fo2a.bfs", 0, 0, D::Version, true}, {"mine.bfs", 3, 0, D::OnlyMine},
      {"e.bfs", 4, 9, D::OnlyTheirs},  // a place the make-up does not have
      {"u.bfs", 0, 5, D::OnlyTheirs},  // unchecked here, so it is on disk
  };
  auto missing = lan::MissingOf(rows, theirs, [](const std::string& n) { return n == "u.bfs"; });
  ASSERT_EQ(missing.size(), 3u);
  EXPECT_EQ(missing[0].facts, a);
  EXPECT_EQ(missing[0].replaces, "A.bfs");
  EXPECT_EQ(missing[1].facts, b);
  EXPECT_EQ(missing[1].replaces, "");
  EXPECT_EQ(missing[2].facts, u);
  EXPECT_EQ(missing[2].replaces, "u.bfs");
}

TEST(SizeText, ShowsBytesThenTheLargestUnitWithADecimalComma) {
  EXPECT_EQ(lan::SizeText(0), "0 байт"_cp);
  EXPECT_EQ(lan::SizeText(1023), "1023 байт"_cp);
  EXPECT_EQ(lan::SizeText(1536), "1,5 КБ"_cp);
  EXPECT_EQ(lan::SizeText(5u << 20), "5,0 МБ"_cp);
  EXPECT_EQ(lan::SizeText(3ull << 30), "3,0 ГБ"_cp);
}

// A launcher of the test's own on 127.0.0.1 that answers each ask for an archive of its map,
// whole, or only its first half and then it closes (Cut) or waits until it ends (Stall).
enum class Sends { Whole, Cut, Stall };
struct Sender {
  Socket listener = Socket::Listen({kOne, 0});
  Folder files;
  Sends sends;
  std::atomic<bool> stop{false};
  std::atomic<int> asked{0};
  std::thread thread;
  explicit Sender(Folder f, Sends how = Sends::Whole) : files(std::move(f)), sends(how) {
    thread = std::thread([this] {
      while (!stop) {
        if (!listener.readable(20ms)) continue;
        auto connection = listener.accept();
        if (connection) answer(connection->first);
      }
    });
  }
  void answer(Socket& to) {
    std::string ask;
    auto end = std::chrono::steady_clock::now() + kBound;
    auto length = [&] { return lan::FileAskLength(ask); };
    while (!(length() && ask.size() >= *length()) && std::chrono::steady_clock::now() < end)
      if (to.readable(20ms))
        if (auto got = to.receive(300); got && !got->empty()) ask += *got;
    auto read = lan::ReadFileAsk(ask);
    ++asked;
    try {
      if (!read || !files.contains(read->name))
        return to.sendAll(lan::FileRefusal(lan::Refusal::NotInMakeup), end);
      const std::string& content = files[read->name];
      std::string bytes = lan::FileAnswerHead(content.size()) + content;
      if (sends != Sends::Whole) bytes.resize(bytes.size() / 2);
      to.sendAll(bytes, end);
      while (sends == Sends::Stall && !stop && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(5ms);
    } catch (const base::Error&) {
    }
  }
  ~Sender() {
    stop = true;
    thread.join();
  }
  mods::MakeupSource source(bool shares = true) const {
    return {kOne, listener.local().port, shares};
  }
};

// This player holds patch1, a and c; the other player a, b (missing here), c with other content
// and d (missing here), in another order.
struct FetchMissing : testing::Test {
  Launcher app;
  TForm1& form = app.form;
  TForm3& comparison = app.comparison;
  std::string b = std::string(3 * lan::kPiece + 7, 'b'), c = "other gamma", d = "delta";
  Folder theirFiles{{"b.bfs", b}, {"c.bfs", c}, {"d.bfs", d}};
  mods::PastedMakeup theirs;
  Folder before;

  FetchMissing() {
    GameFolder::write("patch1.bfs", "bfs");
    GameFolder::write("a.bfs", "alpha");
    for (const auto& [name, content] : theirFiles) GameFolder::write(name, content);
    GameFolder::write("patch", "patch1.bfs\r\nd.bfs\r\nc.bfs\r\na.bfs\r\nb.bfs");
    form.create();
    EXPECT_TRUE(until([&] { return !form.Timer3.enabled(); }));
    theirs = *mods::ReadMakeup(copiedMakeup());
    std::filesystem::remove("b.bfs");
    std::filesystem::remove("d.bfs");
    GameFolder::write("c.bfs", "gamma");
    GameFolder::write("patch", "patch1.bfs\r\na.bfs\r\nc.bfs");
    form.Button5.click();
    before = folderNow();
    app.services.messages.clear();
  }
  bool until(const std::function<bool()>& done) { return app.services.runUntil(form, done); }
  std::string copiedMakeup() {
    app.services.copied.clear();
    form.CheckListBox1.choosePopup(1);
    EXPECT_TRUE(until([&] { return !app.services.copied.empty(); }));
    return app.services.copied.empty() ? "" : app.services.copied.back();
  }
  void compare(std::optional<mods::MakeupSource> source) {
    auto shown = theirs;
    shown.source = source;
    comparison.hide();
    form.CompareMakeup(shown);
    ASSERT_TRUE(until([&] { return comparison.visible(); }));
  }
  bool ended() { return comparison.Button2.enabled() && !comparison.Button3.enabled(); }
};

TEST_F(FetchMissing, OnlyAMakeupFromALauncherThatSharesCanBeFetched) {
  Sender sender(theirFiles);
  compare(std::nullopt);
  EXPECT_FALSE(comparison.Button2.enabled());
  compare(sender.source(false));
  EXPECT_FALSE(comparison.Button2.enabled());
  compare(sender.source());
  EXPECT_TRUE(comparison.Button2.enabled());
  EXPECT_FALSE(comparison.Button3.enabled());
  theirs = *mods::ReadMakeup(copiedMakeup());  // nothing to fetch
  compare(sender.source());
  EXPECT_FALSE(comparison.Button2.enabled());
}

// The other content replaces this player's only after one yes for all, and the old archive is
// kept aside; then the list made like theirs has their code.
TEST_F(FetchMissing, ConfirmedEveryArchiveComesAndTheListMadeLikeTheirsHasTheirCode) {
  Sender sender(theirFiles);
  compare(sender.source());
  comparison.Button2.click();
  EXPECT_TRUE(comparison.Button3.enabled());
  ASSERT_TRUE(until([&] { return ended(); }));
  EXPECT_EQ(app.services.questions.size(), 1u);
  Folder want = before;
  want["b.bfs"] = b;
  want["c.bfs"] = c;
  want["d.bfs"] = d;
  want[lan::OldModsFolder() + "/c.bfs"] = "gamma";
  EXPECT_EQ(folderNow(), want);
  EXPECT_EQ(comparison.ProgressBar1.position(), ui::ProgressBar::kWhole);
  EXPECT_EQ(comparison.Label4.text(),
            "Получено архивов: 3. Теперь нажмите «Сделать как у другого игрока»."_cp);
  EXPECT_TRUE(comparison.Button1.enabled());
  // The archives kept aside are no mods.
  ASSERT_TRUE(until([&] { return !form.Timer3.enabled(); }));
  comparison.Button1.click();
  ASSERT_TRUE(
      until([&] { return form.StatusBar1.text(0).starts_with("Моды: "_cp + theirs.makeup.code); }));
  for (const auto& entry : form.CheckListBox1.entries())
    EXPECT_EQ(entry.text.find(lan::OldModsFolder()), std::string::npos);
}

TEST_F(FetchMissing, DeclinedTheArchiveOfOtherContentStaysAndTheMissingOnesCome) {
  Sender sender(theirFiles);
  app.services.answer = false;
  compare(sender.source());
  comparison.Button2.click();
  ASSERT_TRUE(until([&] { return ended(); }));
  Folder want = before;
  want["b.bfs"] = b;
  want["d.bfs"] = d;
  EXPECT_EQ(folderNow(), want);
}

// After each fault the folder holds what it held, the archive moved aside back in its place.
TEST_F(FetchMissing, AfterARefusalACutOrAFullDiskTheFolderHoldsWhatItHeld) {
  std::vector<std::unique_ptr<Sender>> senders;
  senders.push_back(std::make_unique<Sender>(Folder{}));  // refuses every ask
  senders.push_back(std::make_unique<Sender>(theirFiles, Sends::Cut));
  for (const auto& sender : senders) {
    compare(sender->source());
    comparison.Button2.click();
    ASSERT_TRUE(until([&] { return ended(); }));
    EXPECT_EQ(folderNow(), before);
    EXPECT_FALSE(std::filesystem::exists(lan::OldModsFolder()));
    EXPECT_TRUE(
        comparison.Label4.text().starts_with("Получено архивов: 0. Не удалось получить c.bfs: "_cp))
        << comparison.Label4.text();
  }

  theirs.makeup.archives[1].size = 1ull << 60;  // more than any disk holds
  Sender sender(theirFiles);
  compare(sender.source());
  comparison.Button2.click();
  ASSERT_TRUE(until([&] { return ended(); }));
  EXPECT_EQ(folderNow(), before);
  EXPECT_NE(comparison.Label4.text().find("На диске не хватает места"_cp), std::string::npos);
  EXPECT_EQ(sender.asked, 0);
}

// The window answers at once, and the transfer under way ends without leaving anything.
TEST_F(FetchMissing, ACancelStopsAtOnceAndLeavesTheFolderAsItWas) {
  Sender stalling(theirFiles, Sends::Stall);
  compare(stalling.source());
  comparison.Button2.click();
  ASSERT_TRUE(waitFor([&] { return stalling.asked > 0; }));
  comparison.Button3.click();
  EXPECT_FALSE(comparison.Button3.enabled());
  ASSERT_TRUE(until([&] { return ended(); }));
  EXPECT_EQ(comparison.Label4.text(), "Получено архивов: 0. Получение отменено"_cp);
  EXPECT_EQ(folderNow(), before);
  EXPECT_FALSE(std::filesystem::exists(lan::OldModsFolder()));
}

}  // namespace
