// The archives fetched from another player's launcher into the comparison window's game folder,
// headless, from a sender of the test's own on loopback.
#include "lan/fetchmissing.h"

#include <gtest/gtest.h>

#include <map>

#include "faulty_files.h"
#include "launcher.h"
#include "loopback.h"
#include "mods/modset.h"
#include "mods/xxh3.h"
#include "piece_peer.h"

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
      g{"fo2a.bfs", 5, 5}, u{"u.bfs", 6, 6}, con{"CON.bfs", 7, 7}, dot{"a.bfs.", 8, 8},
      again{"B.BFS", 2, 2};
  mods::Makeup theirs{"", {p, a, b, h, u, con, dot, again}, {g}};
  using D = mods::Difference;
  std::vector<mods::CompareRow> rows = {
      {"A.bfs", 2, 2, D::Content},        // replaces this player's archive of its own name
      {"b.bfs", 0, 3, D::OnlyTheirs},     // missing
      {"patch1.bfs", 1, 1, D::Content},   // the game's own: never
      {"x\\y.bfs", 0, 4, D::OnlyTheirs},  // a path: never, and counted
      {"fo2a.bfs", 0, 0, D::Version, true}, {"mine.bfs", 3, 0, D::OnlyMine},
      {"e.bfs", 4, 9, D::OnlyTheirs},    // a place the make-up does not have
      {"u.bfs", 0, 5, D::OnlyTheirs},    // unchecked here, so it is on disk
      {"CON.bfs", 0, 6, D::OnlyTheirs},  // a device: never, and counted
      {"a.bfs.", 0, 7, D::OnlyTheirs},   // a name Windows would cut: never, and counted
      {"B.BFS", 0, 8, D::OnlyTheirs},    // b.bfs again: it would replace the first
  };
  auto missing = lan::MissingOf(rows, theirs, [](const std::string& n) { return n == "u.bfs"; });
  ASSERT_EQ(missing.archives.size(), 3u);
  EXPECT_EQ(missing.archives[0].facts, a);
  EXPECT_EQ(missing.archives[0].replaces, "A.bfs");
  EXPECT_EQ(missing.archives[1].facts, b);
  EXPECT_EQ(missing.archives[1].replaces, "");
  EXPECT_EQ(missing.archives[2].facts, u);
  EXPECT_EQ(missing.archives[2].replaces, "u.bfs");
  EXPECT_EQ(missing.unfit, 3);
}

// Sizes that no drive holds are refused before anything moves, however they add up.
TEST(SpaceFault, RefusesWhatTheDriveCannotHoldAndSumsWithoutWrapping) {
  constexpr std::uint64_t k63 = 1ull << 63, kGiB = 1ull << 30;
  const base::DiskSpace disk{10 * kGiB, 100 * kGiB};
  const std::string never = "Архивы такого размера не поместятся ни на один диск"_cp;
  struct Case {
    const char* what;
    std::vector<std::uint64_t> sizes;
    std::optional<base::DiskSpace> disk;
    std::string fault;
  } cases[] = {
      {"room enough", {kGiB, 2 * kGiB}, disk, ""},
      {"exactly the free space", {4 * kGiB, 6 * kGiB}, disk, ""},
      {"nothing", {}, disk, ""},
      {"more than is free",
       {6 * kGiB, 5 * kGiB},
       disk,
       "На диске не хватает места: нужно 11,0 ГБ, свободно 10,0 ГБ"_cp},
      {"one larger than the whole drive",
       {kGiB, 101 * kGiB},
       disk,
       "b.bfs не поместится на этот диск: архив 101,0 ГБ, весь диск 100,0 ГБ"_cp},
      {"2^63 twice", {k63, k63}, disk, never},
      {"the largest size and 2", {UINT64_MAX, 2}, disk, never},
      {"sizes that wrap to a small sum", {UINT64_MAX, UINT64_MAX, 3}, disk, never},
      {"2^63 twice, the drive unknown", {k63, k63}, std::nullopt, never},
      {"the sum at 2^63, the drive unknown", {k63 - 1, 1}, std::nullopt, never},
      {"just below 2^63, the drive unknown", {k63 - 2, 1}, std::nullopt, ""},
  };
  for (const auto& c : cases) {
    std::vector<lan::Missing> archives;
    for (std::size_t i = 0; i < c.sizes.size(); ++i)
      archives.push_back({{std::string(1, char('a' + i)) + ".bfs", c.sizes[i], 1}, ""});
    EXPECT_EQ(lan::SpaceFault(archives, c.disk), c.fault) << c.what;
  }
}

TEST(FetchEndText, SaysWhatCameWhyTheRestDidNotWhereOldArchivesWentAndWhatWasLeftOut) {
  const std::string next = " Теперь нажмите «Сделать как у другого игрока»."_cp;
  lan::FetchResult two{{"b.bfs", "c.bfs"}, {}, ""};
  lan::FetchResult cut{{"b.bfs"}, {}, "Не удалось получить c.bfs: нет ответа за 5 с"_cp};
  lan::FetchResult stopped{{}, {}, "c.bfs: отменено"_cp, true};
  auto kept = [](lan::FetchResult r, std::vector<lan::KeptAside> k) {
    r.kept = std::move(k);
    return r;
  };
  auto dropped = [](lan::FetchResult r, std::vector<std::string> names) {
    r.dropped = std::move(names);
    return r;
  };
  struct Case {
    lan::FetchResult result;
    int unfit;
    std::string want;
  } cases[] = {
      {two, 0, "Получено архивов: 2."_cp + next},
      {cut, 0, "Получено архивов: 1. Не удалось получить c.bfs: нет ответа за 5 с."_cp},
      {{{}, {}, "Не удалось получить c.bfs: Access is denied."_cp},
       0,
       "Получено архивов: 0. Не удалось получить c.bfs: Access is denied."_cp},
      {stopped, 0, "Получено архивов: 0. Получение отменено."_cp},
      {kept(two, {{"b.bfs", "b.bfs"}}), 0, "Получено архивов: 2."_cp + next},
      {kept(two, {{"b.bfs", "b.bfs"}, {"c.bfs", "c (2).bfs"}}), 0,
       "Получено архивов: 2. Прежний c.bfs сохранён в папке «Старые моды» как c (2).bfs."_cp +
           next},
      {kept(two, {{"b.bfs", "b (3).bfs"}, {"c.bfs", "c (2).bfs"}}), 0,
       "Получено архивов: 2. Прежние архивы сохранены в папке «Старые моды» как b (3).bfs, "
       "c (2).bfs."_cp +
           next},
      {kept(stopped, {{"b.bfs", "b (2).bfs"}}), 0,
       "Получено архивов: 0. Получение отменено. Прежний b.bfs сохранён в папке «Старые моды» "
       "как b (2).bfs."_cp},
      {two, 1, "Получено архивов: 2. Пропущен 1 архив: его имя не годится для файла."_cp + next},
      {two, 3, "Получено архивов: 2. Пропущено 3 архива: их имена не годятся для файла."_cp + next},
      {two, 5,
       "Получено архивов: 2. Пропущено 5 архивов: их имена не годятся для файла."_cp + next},
      {cut, 21,
       "Получено архивов: 1. Не удалось получить c.bfs: нет ответа за 5 с. Пропущен 21 архив: их "
       "имена не годятся для файла."_cp},
      {dropped(two, {"PC3"}), 0,
       "Получено архивов: 2. Отброшен PC3: неверные части архива."_cp + next},
      {dropped(cut, {"PC3", "PC4"}), 0,
       "Получено архивов: 1. Не удалось получить c.bfs: нет ответа за 5 с. Отброшены PC3, PC4: "
       "неверные части архива."_cp},
  };
  for (const auto& c : cases) EXPECT_EQ(lan::FetchEndText(c.result, c.unfit), c.want);
}

// The archive under way and all of them, then the rate of what came (not what a partial file
// held), from how many players, and the time left; or what it waits for, and whom it dropped.
TEST(NewsText, SaysHowFarFromHowManyAndHowLongStill) {
  using namespace std::chrono_literals;
  auto news = [](std::uint64_t done, std::uint64_t came, std::size_t sources,
                 std::chrono::milliseconds spent) {
    lan::FetchNews n{"b.bfs", done, 100u << 20, spent};
    n.fileDone = done, n.fileTotal = 50u << 20, n.came = came, n.sources = sources;
    return n;
  };
  const std::string head = "b.bfs: 10,0 МБ из 50,0 МБ; всего 10,0 МБ из 100,0 МБ\r\n"_cp;
  auto waiting = news(10u << 20, 0, 1, 5s);
  waiting.waiting = true;
  auto wrong = news(10u << 20, 10u << 20, 2, 10s);
  wrong.dropped = {"PC3"};
  auto twoWrong = wrong;
  twoWrong.dropped = {"PC3", "PC4"};
  struct Case {
    lan::FetchNews news;
    std::string line;
  } cases[] = {
      {news(10u << 20, 10u << 20, 1, 100ms), head},  // too soon for a rate
      {news(10u << 20, 10u << 20, 1, 10s), head + "1,0 МБ/с от 1 игрока, осталось 1 мин 30 с"_cp},
      {news(10u << 20, 10u << 20, 3, 1s), head + "10,0 МБ/с от 3 игроков, осталось 9 с"_cp},
      {news(10u << 20, 1u << 20, 5, 1s), head + "1,0 МБ/с от 5 игроков, осталось 1 мин 30 с"_cp},
      {news(10u << 20, 1u << 10, 21, 1s), head + "1,0 КБ/с от 21 игрока, осталось 25 ч 36 мин"_cp},
      {waiting, head + "Ожидание: другие игроки заняты"_cp},
      {wrong, head + "1,0 МБ/с от 2 игроков, осталось 1 мин 30 с; отброшен PC3: неверные части"_cp},
      {twoWrong,
       head + "1,0 МБ/с от 2 игроков, осталось 1 мин 30 с; отброшены PC3, PC4: неверные части"_cp},
  };
  for (const auto& c : cases) EXPECT_EQ(lan::NewsText(c.news), c.line);
}

TEST(SizeText, ShowsBytesThenTheLargestUnitWithADecimalComma) {
  EXPECT_EQ(lan::SizeText(0), "0 байт"_cp);
  EXPECT_EQ(lan::SizeText(1023), "1023 байт"_cp);
  EXPECT_EQ(lan::SizeText(1536), "1,5 КБ"_cp);
  EXPECT_EQ(lan::SizeText(5u << 20), "5,0 МБ"_cp);
  EXPECT_EQ(lan::SizeText(3ull << 30), "3,0 ГБ"_cp);
}

// A launcher of the test's own on 127.0.0.1 that answers each ask for an archive of its map,
// whole, or only its first half and then it closes (Cut) or waits until it ends (Stall). It
// knows no pieces, as an older launcher: such an ask is closed without a word.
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
    auto other = [&] { return ask.size() >= 14 && !lan::IsFileAsk(ask); };
    while (!(length() && ask.size() >= *length()) && !other() &&
           std::chrono::steady_clock::now() < end)
      if (to.readable(20ms))
        if (auto got = to.receive(300); got && !got->empty()) ask += *got;
    if (other()) return;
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
  std::optional<Launcher> running{std::in_place};  // reset by a test that ends the launcher
  Launcher& app = *running;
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
  void fetch(const Sender& sender) {
    compare(sender.source());
    comparison.Button2.click();
    ASSERT_TRUE(until([&] { return ended(); }));
  }
  // A fetch under way from a sender that stalls midway, this player's c.bfs moved aside.
  void stallMidway(const Sender& stalling) {
    compare(stalling.source());
    comparison.Button2.click();
    ASSERT_TRUE(waitFor([&] { return stalling.asked > 0; }));
    ASSERT_TRUE(std::filesystem::exists(old("c.bfs")));
  }
  // The folder as before the first fetch, the mod list read again.
  void restore() {
    std::filesystem::remove_all(lan::OldModsFolder());
    for (const auto& [name, bytes] : folderNow())
      if (!before.contains(name)) std::filesystem::remove(name);
    for (const auto& [name, bytes] : before)
      if (GameFolder::read(name) != bytes) GameFolder::write(name, bytes);
    form.Button5.click();
  }
  static std::string old(const std::string& name) { return lan::OldModsFolder() + "/" + name; }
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
  want[old("c.bfs")] = "gamma";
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

// Nothing in the old mods' folder is ever replaced: the archive moved there takes its own name
// when it is free, else the first free copy's name, which the end line tells; when its
// successor fails, that very file comes back.
TEST_F(FetchMissing, NothingInTheOldModsFolderIsEverReplaced) {
  const std::string nextStep = " Теперь нажмите «Сделать как у другого игрока»."_cp;
  struct Case {
    const char* what;
    Folder kept;  // the old mods' folder before
    Sends sends;
    Folder want;  // the old mods' folder after
    std::string line;
  } cases[] = {
      {"its own name free",
       {},
       Sends::Whole,
       {{"c.bfs", "gamma"}},
       "Получено архивов: 3."_cp + nextStep},
      {"its own name taken",
       {{"c.bfs", "older"}},
       Sends::Whole,
       {{"c.bfs", "older"}, {"c (2).bfs", "gamma"}},
       "Получено архивов: 3. Прежний c.bfs сохранён в папке «Старые моды» как c (2).bfs."_cp +
           nextStep},
      {"two names taken",
       {{"c.bfs", "older"}, {"c (2).bfs", "oldest"}},
       Sends::Whole,
       {{"c.bfs", "older"}, {"c (2).bfs", "oldest"}, {"c (3).bfs", "gamma"}},
       "Получено архивов: 3. Прежний c.bfs сохранён в папке «Старые моды» как c (3).bfs."_cp +
           nextStep},
      {"the successor cut",
       {{"c.bfs", "older"}},
       Sends::Cut,
       {{"c.bfs", "older"}},
       "Получено архивов: 0. Не удалось получить c.bfs: передача прервана: получено 0 из 11 "
       "байт."_cp},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.what);
    restore();
    std::filesystem::create_directory(lan::OldModsFolder());
    for (const auto& [name, bytes] : t.kept) GameFolder::write(old(name), bytes);
    Sender sender(theirFiles, t.sends);
    fetch(sender);
    Folder want = before;
    if (t.sends == Sends::Whole)
      for (const auto& [name, bytes] : theirFiles) want[name] = bytes;
    for (const auto& [name, bytes] : t.want) want[old(name)] = bytes;
    EXPECT_EQ(folderNow(), want);
    EXPECT_EQ(comparison.Label4.text(), t.line);
  }
}

// A hostile sharer can give one name two contents under a code that matches: the second
// would replace the first, so the make-up is damaged, as a cut paste is. One archive loaded
// twice stays whole.
TEST_F(FetchMissing, AMakeupNamingAnArchiveTwiceWithOtherContentIsDamaged) {
  Sender sender(theirFiles);
  const mods::Makeup real = theirs.makeup;
  auto twice = [&](mods::FileFacts second) {
    mods::Makeup m = real;
    m.archives.push_back(std::move(second));
    std::vector<mods::Archive> records;
    for (const auto& a : m.archives) records.push_back({a.file, a.digest});
    m.code = mods::SetCode(mods::SetDigest(records));
    theirs = *mods::ReadMakeup(mods::MakeupText(m));
  };
  const mods::FileFacts theirC = real.archives[2];
  ASSERT_EQ(theirC.file, "c.bfs");
  twice({"C.BFS", 5, mods::Xxh3::of("gamma")});
  EXPECT_FALSE(theirs.intact);
  compare(sender.source());
  EXPECT_FALSE(comparison.Button1.enabled());
  EXPECT_FALSE(comparison.Button2.enabled());
  EXPECT_EQ(comparison.Label3.text(),
            "Список повреждён: архив C.BFS назван дважды с разным содержимым"_cp);

  twice(theirC);
  EXPECT_TRUE(theirs.intact);
  compare(sender.source());
  EXPECT_TRUE(comparison.Button2.enabled());
  EXPECT_EQ(comparison.Label3.text(), "");
  comparison.Button2.click();
  ASSERT_TRUE(until([&] { return ended(); }));
  EXPECT_EQ(sender.asked, 3) << "c.bfs once";
  EXPECT_FALSE(std::filesystem::exists(old("c (2).bfs")));
}

// Names that no file may have are not asked for, and the end line says how many.
TEST_F(FetchMissing, TheEndLineCountsTheArchivesLeftOutForTheirNames) {
  Sender sender(theirFiles);
  mods::Makeup m = theirs.makeup;
  for (const char* name : {"..\\x.bfs", "CON.bfs", "a.bfs."}) m.archives.push_back({name, 1, 1});
  std::vector<mods::Archive> records;
  for (const auto& a : m.archives) records.push_back({a.file, a.digest});
  m.code = mods::SetCode(mods::SetDigest(records));
  theirs = *mods::ReadMakeup(mods::MakeupText(m));
  ASSERT_TRUE(theirs.intact);
  fetch(sender);
  EXPECT_EQ(sender.asked, 3);
  EXPECT_EQ(comparison.Label4.text(),
            "Получено архивов: 3. Пропущено 3 архива: их имена не годятся для файла. Теперь "
            "нажмите «Сделать как у другого игрока»."_cp);
}

// After each fault the folder holds what it held, the archive moved aside back in its place
// and no temporary file left.
TEST_F(FetchMissing, AfterARefusalACutOrAFullDiskTheFolderHoldsWhatItHeld) {
  std::vector<std::unique_ptr<Sender>> senders;
  senders.push_back(std::make_unique<Sender>(Folder{}));  // refuses every ask
  senders.push_back(std::make_unique<Sender>(theirFiles, Sends::Cut));
  senders.push_back(std::make_unique<Sender>(theirFiles));  // onto a disk that fills
  for (const auto& sender : senders) {
    std::optional<FaultyFiles> full;
    if (sender == senders.back()) full.emplace(Fault{Fault::DiskFull, 3});
    fetch(*sender);
    full.reset();
    EXPECT_EQ(folderNow(), before);
    EXPECT_FALSE(std::filesystem::exists(lan::OldModsFolder()));
    EXPECT_TRUE(
        comparison.Label4.text().starts_with("Получено архивов: 0. Не удалось получить c.bfs: "_cp))
        << comparison.Label4.text();
  }
}

// Sizes that no drive holds, or that wrap round when added, are refused before anything is
// asked or moved.
TEST_F(FetchMissing, SizesNoDriveHoldsAreRefusedBeforeAnythingMoves) {
  constexpr std::uint64_t k63 = 1ull << 63;
  const std::string never = "Архивы такого размера не поместятся ни на один диск"_cp;
  struct Case {
    std::uint64_t d, b;  // the sizes their make-up gives d.bfs and b.bfs
    std::string line;
  } cases[] = {
      {1ull << 60, 1, "d.bfs не поместится на этот диск: архив 1073741824,0 ГБ"_cp},
      {k63, k63, never},
      {UINT64_MAX, 2, never},
  };
  const mods::PastedMakeup real = theirs;
  for (const auto& c : cases) {
    theirs = real;
    ASSERT_EQ(theirs.makeup.archives[1].file, "d.bfs");
    ASSERT_EQ(theirs.makeup.archives[4].file, "b.bfs");
    theirs.makeup.archives[1].size = c.d;
    theirs.makeup.archives[4].size = c.b;
    Sender sender(theirFiles);
    fetch(sender);
    EXPECT_EQ(folderNow(), before);
    EXPECT_TRUE(comparison.Label4.text().starts_with("Получено архивов: 0. "_cp + c.line))
        << comparison.Label4.text();
    EXPECT_EQ(sender.asked, 0);
  }
}

// The window answers at once, and the transfer under way ends without leaving anything.
TEST_F(FetchMissing, ACancelStopsAtOnceAndLeavesTheFolderAsItWas) {
  Sender stalling(theirFiles, Sends::Stall);
  stallMidway(stalling);
  comparison.Button3.click();
  EXPECT_FALSE(comparison.Button3.enabled());
  ASSERT_TRUE(until([&] { return ended(); }));
  EXPECT_EQ(comparison.Label4.text(), "Получено архивов: 0. Получение отменено."_cp);
  EXPECT_EQ(folderNow(), before);
  EXPECT_FALSE(std::filesystem::exists(lan::OldModsFolder()));
}

// A cancel that comes while the archive is moved into place finds it there: it stays and
// counts, and its predecessor stays aside.
TEST_F(FetchMissing, ACancelDuringTheCommitKeepsTheArchiveInPlace) {
  Sender sender(theirFiles);
  compare(sender.source());
  std::atomic<bool> committing{false}, cancelled{false};
  FaultyFiles seam{{Fault::None}};
  seam.beforeReplace = [&](const std::string& target) {
    if (target != "c.bfs") return;
    committing = true;
    waitFor([&] { return cancelled.load(); });
  };
  comparison.Button2.click();
  ASSERT_TRUE(waitFor([&] { return committing.load(); }));
  comparison.Button3.click();
  cancelled = true;
  ASSERT_TRUE(until([&] { return ended(); }));
  EXPECT_EQ(comparison.Label4.text(), "Получено архивов: 1. Получение отменено."_cp);
  Folder want = before;
  want["c.bfs"] = c;
  want[old("c.bfs")] = "gamma";
  EXPECT_EQ(folderNow(), want);
}

// The window closed, or the launcher ended, during a fetch: the folder is as a cancel leaves
// it, by the time the window is gone.
TEST_F(FetchMissing, ClosedDuringAFetchTheWindowCancelsIt) {
  Sender stalling(theirFiles, Sends::Stall);
  stallMidway(stalling);
  EXPECT_TRUE(comparison.requestClose());
  ASSERT_TRUE(until([&] { return ended(); }));
  EXPECT_EQ(comparison.Label4.text(), "Получено архивов: 0. Получение отменено."_cp);
  EXPECT_EQ(folderNow(), before);
  EXPECT_FALSE(std::filesystem::exists(lan::OldModsFolder()));
  EXPECT_FALSE(comparison.visible());
}

TEST_F(FetchMissing, EndedDuringAFetchTheLauncherLeavesTheFolderAsItWas) {
  Sender stalling(theirFiles, Sends::Stall);
  stallMidway(stalling);
  std::optional<Folder> left;
  app.comparisonGone.run = [&] { left = folderNow(); };
  running.reset();
  ASSERT_TRUE(left);
  EXPECT_EQ(*left, before);
}

// The folder without the files of the launchers of the test's own.
Folder withoutPeers(Folder folder) {
  std::erase_if(folder, [](const auto& f) { return f.first.starts_with("peer"); });
  return folder;
}

// From a launcher that knows pieces every archive comes in pieces; before, the window says that
// the pieces go on to others, and nothing is left over after.
TEST_F(FetchMissing, InPiecesEveryArchiveComesAndTheWindowSaysFirstThatItsPiecesGoOn) {
  PiecePeer peer(theirFiles, kOne, freePort());
  compare(peer.source());
  EXPECT_EQ(comparison.Label5.text(),
            "Проверенные части архивов, пока они приходят, получают от вас и другие игроки."_cp);
  EXPECT_FALSE(comparison.Button4.visible());
  comparison.Button2.click();
  ASSERT_TRUE(until([&] { return ended(); }));
  EXPECT_EQ(peer.listAsks, 3);
  Folder want = before;
  want["b.bfs"] = b;
  want["c.bfs"] = c;
  want["d.bfs"] = d;
  want[old("c.bfs")] = "gamma";
  EXPECT_EQ(withoutPeers(folderNow()), want);
  EXPECT_EQ(comparison.Label4.text(),
            "Получено архивов: 3. Теперь нажмите «Сделать как у другого игрока»."_cp);
  EXPECT_EQ(comparison.Label6.text(), "");
  EXPECT_FALSE(comparison.Button4.visible());
}

// Cancelled, a fetch in pieces keeps what came in its partial file, which the mod list never
// shows; the window offers to delete it, and its button does.
TEST_F(FetchMissing, ACancelInPiecesKeepsThePartialFileWhichTheWindowOffersToDelete) {
  PiecePeer peer(theirFiles, kOne, freePort(), PiecePeer::Acts::Slow);
  compare(peer.source());
  comparison.Button2.click();
  ASSERT_TRUE(waitFor([] {
    auto stamp = base::fileStamp("b.bfs.zpart");
    return stamp && stamp->size > 0;
  }));
  comparison.Button3.click();
  ASSERT_TRUE(until([&] { return ended(); }));
  EXPECT_TRUE(comparison.Label4.text().ends_with("Получение отменено."_cp))
      << comparison.Label4.text();
  auto left = lan::PartialsLeft();
  ASSERT_EQ(left.size(), 1u);
  EXPECT_EQ(left[0].archive, "b.bfs");
  EXPECT_EQ(comparison.Label6.text(), lan::PartialsText(left));
  EXPECT_TRUE(comparison.Button4.visible());
  EXPECT_FALSE(std::filesystem::exists("b.bfs"));
  form.Button5.click();
  for (const auto& entry : form.CheckListBox1.entries())
    EXPECT_TRUE(entry.text.find("zpart") == std::string::npos &&
                entry.text.find("zrec") == std::string::npos && entry.text != "b")
        << "a partial file shows as a mod: " << entry.text;
  comparison.Button4.click();
  EXPECT_TRUE(lan::PartialsLeft().empty());
  EXPECT_FALSE(std::filesystem::exists("b.bfs.zpart") || std::filesystem::exists("b.bfs.zrec"));
  EXPECT_EQ(comparison.Label6.text(), "");
  EXPECT_FALSE(comparison.Button4.visible());
}

TEST(PartialsLeft, ListsEachArchiveOnceWithItsDataAndDeletesBoth) {
  GameFolder folder;
  GameFolder::write("a.bfs.zpart", "12345");
  GameFolder::write("a.bfs.zrec", "r");
  GameFolder::write("b.bfs.zrec", "r");  // its data gone
  GameFolder::write("c.bfs", "an archive");
  GameFolder::write("x.zpart", "no archive's");
  std::filesystem::create_directory("d.bfs.zpart");
  auto left = lan::PartialsLeft();
  std::sort(left.begin(), left.end(),
            [](const auto& x, const auto& y) { return x.archive < y.archive; });
  EXPECT_EQ(left, (std::vector<lan::PartialLeft>{{"a.bfs", 5}, {"b.bfs", 0}}));
  EXPECT_EQ(lan::PartialsText(left), "Остались части недополученных архивов: 2, 5 байт"_cp);
  EXPECT_EQ(lan::PartialsText({}), "");
  lan::RemovePartials(left);
  EXPECT_EQ(GameFolder::names(), (std::set<std::string>{"c.bfs", "d.bfs.zpart", "x.zpart"}));
}

}  // namespace
