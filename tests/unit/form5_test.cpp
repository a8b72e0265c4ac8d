// The players' window, headless, against another launcher's network side on loopback: it
// opens on 127.0.0.1 and asks 127.0.0.2 as an address added by hand, so nothing is broadcast.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <map>

#include "kept_sets.h"
#include "lan_host.h"
#include "launcher.h"
#include "loopback.h"
#include "mods/modset.h"
#include "mods/setsfile.h"
#include "mods/xxh3.h"

namespace {

struct Players : testing::Test {
  Launcher app;
  std::uint16_t port = freePort();
  TForm5& players = app.players;
  std::unique_ptr<lan::Beacon> other;

  Players() {
    GameFolder::write("patch1.bfs", "bfs");
    GameFolder::write("a.bfs", "alpha");
    GameFolder::write("b.bfs", "beta");
    GameFolder::write("patch", "patch1.bfs\r\na.bfs\r\nb.bfs");
    players.Setup = {kOne, port, 50ms};
  }
  void SetUp() override { app.form.create(); }
  // No error escaped a handler or a tick.
  void TearDown() override { EXPECT_EQ(app.services.errors, std::vector<std::string>{}); }
  // The other launcher, a host with the same mods as this one (no game files in the folder).
  void startOther(lan::Mode mode = lan::Mode::Server) {
    other = std::make_unique<lan::Beacon>(lan::BeaconSetup{kTwo, port, 50ms});
    other->announce(hosting(mode, "0HGJ-95J2"));
  }
  static lan::Announcement hosting(lan::Mode mode, std::string code) {
    lan::Announcement a;
    a.mode = mode;
    a.net = lan::Net::Lan;
    a.code = std::move(code);
    a.gameDigest = lan::GameDigest({});
    a.computer = "PC2";
    a.player = "Вася"_cp;
    return a;
  }
  void openAndAsk() {
    players.show();
    players.Edit1.typed("127.0.0.2");
    players.Button3.click();
  }
  // Runs the workers' posted answers and ticks the windows' timers, as the message loop would,
  // until the check holds; bounded.
  template <class Check>
  bool tickUntil(Check check) {
    for (int i = 0; i < 4000; ++i) {
      if (check()) return true;
      app.services.runPosted();
      if (app.form.Timer4.enabled()) app.form.Timer4.tick();
      app.form.Timer3.tick();
      if (players.Timer1.enabled()) players.Timer1.tick();
      std::this_thread::sleep_for(2ms);
    }
    return check();
  }
  bool shows(const std::string& title, const std::string& text) {
    return tickUntil([&] { return players.ListView1.count() == 1 && cell(title) == text; });
  }
  // The first row's text under the column of that title, so that a new column moves no check.
  std::string cell(const std::string& title) {
    const auto& columns = players.ListView1.columns();
    for (std::size_t c = 0; c < columns.size(); ++c)
      if (columns[c].title == title) return players.ListView1.cell(0, static_cast<int>(c));
    ADD_FAILURE() << "no column " << russian_printer::shown(title);
    return "";
  }
  // Where this launcher answers the asks, once the other hears its code, and the digest of the
  // make-up it answers with; 0 for none.
  std::pair<base::Endpoint, std::uint64_t> answering() {
    startOther();
    openAndAsk();
    if (!otherHears(
            [](const auto& rows) { return rows.size() == 1 && !rows[0].last.code.empty(); }))
      return {};
    base::Endpoint at{kOne, heard[0].last.port};
    auto makeup = mods::ReadMakeup(lan::FetchMakeup(at, heard[0].last.instance).text);
    return {at, makeup ? lan::MakeupDigest(makeup->makeup) : 0};
  }
  // What the other launcher hears of this one.
  std::vector<lan::Peer> heard;
  bool otherHears(std::function<bool(const std::vector<lan::Peer>&)> check) {
    return tickUntil([&] {
      if (auto rows = other->take()) heard = *rows;
      return check(heard);
    });
  }
};

TEST_F(Players, ARowForTheOtherLauncherThatFollowsItAndTheWindowsClose) {
  startOther();
  openAndAsk();
  EXPECT_NE(players.Label1.text().find("разрешите"_cp), std::string::npos) << "the firewall";
  ASSERT_TRUE(shows("Моды"_cp, "совпадают"_cp));
  EXPECT_EQ(cell("Компьютер"_cp), "PC2");
  EXPECT_EQ(cell("Игрок"_cp), "Вася"_cp);
  EXPECT_EQ(cell("Режим"_cp), "Сервер, Lan"_cp);
  EXPECT_EQ(cell("Адреса"_cp), "127.0.0.2");
  EXPECT_EQ(players.PeerCount(), 1);

  other->announce(hosting(lan::Mode::Server, "ZZZZ-ZZZZ"));
  EXPECT_TRUE(shows("Моды"_cp, "отличаются"_cp));
  auto computing = hosting(lan::Mode::Join, "");
  computing.gameDigest = 0;
  other->announce(computing);
  EXPECT_TRUE(shows("Моды"_cp, "считаются…"_cp));
  EXPECT_EQ(cell("Режим"_cp), "Подключение, Lan"_cp);

  // This launcher as the other hears it, following the player's choice.
  app.form.RadioGroup1.choose(0);
  app.form.RadioGroup2.choose(1);
  ASSERT_TRUE(otherHears([](const auto& rows) {
    return rows.size() == 1 && rows[0].last.mode == lan::Mode::Server &&
           rows[0].last.net == lan::Net::Internet && rows[0].last.code == "0HGJ-95J2";
  }));
  EXPECT_EQ(heard[0].last.computer, "PC1");

  // Closed, it says goodbye: its row goes at once, long before the 10 s of quiet.
  ASSERT_TRUE(players.requestClose());
  EXPECT_EQ(players.ListView1.count(), 0);
  EXPECT_FALSE(players.Timer1.enabled());
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(otherHears([](const auto& rows) { return rows.empty(); }));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);

  // Opened again, it hears again; the firewall's note was said the first time only.
  openAndAsk();
  EXPECT_EQ(players.Label1.text(), "");
  EXPECT_TRUE(shows("Компьютер"_cp, "PC2"));
}

TEST_F(Players, TheStatusBarOpensTheWindowAndCountsTheRows) {
  auto& bar = app.form.StatusBar1;
  EXPECT_EQ(bar.text(TForm1::LanSection), "Игроки в сети…"_cp);
  EXPECT_EQ(bar.tip(TForm1::LanSection),
            "Другие игроки в локальной сети. Щелчок открывает окно"_cp);
  startOther();
  bar.click(TForm1::LanSection);
  ASSERT_TRUE(players.visible());
  EXPECT_EQ(bar.text(TForm1::LanSection), "В сети: 0"_cp);
  players.Edit1.typed("127.0.0.2");
  players.Button3.click();
  EXPECT_TRUE(tickUntil([&] { return bar.text(TForm1::LanSection) == "В сети: 1"_cp; }));
  ASSERT_TRUE(players.requestClose());
  EXPECT_EQ(bar.text(TForm1::LanSection), "Игроки в сети…"_cp);
  app.form.Button9.choosePopup(2);  // Игроки в сети… in the launch button's menu
  EXPECT_TRUE(players.visible());
}

TEST_F(Players, JoinAHostAddsItsAddressOnceAndTheLaunchJoinsIt) {
  startOther();
  openAndAsk();
  ASSERT_TRUE(shows("Компьютер"_cp, "PC2"));
  players.ListView1.select(0);
  players.Button2.click();
  EXPECT_EQ(app.form.RadioGroup1.itemIndex(), 1);
  EXPECT_EQ(app.form.RadioGroup2.itemIndex(), 0);
  EXPECT_EQ(app.form.RadioGroup4.itemIndex(), 0);
  EXPECT_EQ(GameFolder::read("ServList_cn.txt"), "127.0.0.2\r\n");
  ASSERT_NE(app.form.ListBox1.itemIndex(), -1);
  EXPECT_EQ(app.form.ListBox1.item(app.form.ListBox1.itemIndex()), "127.0.0.2");

  // A list that holds it already is not written; the entry is selected all the same.
  GameFolder::write("ServList_morg.txt", "10.0.0.9\r\n127.0.0.2\r\n");
  app.form.RadioGroup4.choose(1);
  players.ListView1.choosePopup(1);  // Подключиться
  EXPECT_EQ(GameFolder::read("ServList_morg.txt"), "10.0.0.9\r\n127.0.0.2\r\n");
  EXPECT_EQ(app.form.ListBox1.itemIndex(), 1);

  app.form.Edit1.typed("30");
  app.form.Button9.click();
  ASSERT_EQ(app.services.launches.size(), 1u);
  EXPECT_EQ(app.services.launches[0].params, "-lan -profilenr=1 -join_timeout=30 -join=127.0.0.2");

  // Only a host is joined.
  other->announce(hosting(lan::Mode::Single, "0HGJ-95J2"));
  ASSERT_TRUE(shows("Режим"_cp, "Одиночная"_cp));
  app.form.RadioGroup1.choose(2);
  players.ListView1.select(0);
  players.Button2.click();
  EXPECT_EQ(app.form.RadioGroup1.itemIndex(), 2);
}

TEST_F(Players, CompareAsksTheMakeupDirectlyAndSaysWhyItCouldNot) {
  startOther();
  mods::Makeup theirs{"AJT9-NEXQ", {{"patch1.bfs", 3, 1}, {"a.bfs", 5, 2}}, {}};
  other->setMakeup(mods::MakeupText(theirs));
  openAndAsk();
  ASSERT_TRUE(shows("Компьютер"_cp, "PC2"));
  players.ListView1.select(0);
  players.ListView1.keyDown(ui::Key::Enter, false);
  ASSERT_TRUE(tickUntil([&] { return app.comparison.visible(); }));
  EXPECT_NE(app.comparison.Label1.text().find("AJT9-NEXQ"), std::string::npos);
  EXPECT_TRUE(app.services.copied.empty());
  EXPECT_FALSE(app.services.clipboard) << "the clipboard is not touched";

  other->setMakeup("not a make-up");
  players.ListView1.dblClick();
  EXPECT_TRUE(tickUntil([&] {
    return players.Label1.text().find(
               "Не удалось получить состав модов от PC2: в ответе нет состава модов"_cp) !=
           std::string::npos;
  }));
}

// Off at every start; checked, the announcements say so and an archive of the make-up comes.
TEST_F(Players, SharingIsAnnouncedAndAnswersAnArchiveOfTheMakeup) {
  EXPECT_FALSE(players.CheckBox1.checked());
  startOther();
  openAndAsk();
  auto sharing = [](bool on) {
    return [on](const std::vector<lan::Peer>& rows) {
      return rows.size() == 1 && !rows[0].last.code.empty() && rows[0].last.shares == on;
    };
  };
  ASSERT_TRUE(otherHears(sharing(false)));
  auto at = base::Endpoint{kOne, heard[0].last.port};
  auto got = lan::FetchMakeup(at, heard[0].last.instance);
  auto makeup = mods::ReadMakeup(got.text);
  ASSERT_TRUE(makeup && makeup->intact) << got.fault;
  auto a = makeup->makeup.archives[1];
  ASSERT_EQ(a.file, "a.bfs");
  std::string file;
  auto fetch = [&] {
    file.clear();
    return lan::FetchArchive(
        at, {lan::MakeupDigest(makeup->makeup), a.file}, a,
        [&](std::string_view bytes) { return file += bytes, true; }, kBound);
  };
  EXPECT_EQ(fetch(), "другой игрок не раздаёт моды"_cp);

  players.CheckBox1.click();
  ASSERT_TRUE(otherHears(sharing(true)));
  EXPECT_EQ(fetch(), "");
  EXPECT_EQ(file, "alpha");

  players.CheckBox1.click();
  ASSERT_TRUE(otherHears(sharing(false)));
  EXPECT_EQ(fetch(), "другой игрок не раздаёт моды"_cp);
}

// The piece list's answer to an ask from 127.0.0.2, read whole.
lan::SwarmAnswerReader listAnswer(base::Endpoint at, std::uint64_t makeup,
                                  const std::string& name) {
  Connection c(kTwo, at);
  c.send(lan::SwarmAskBytes(lan::PieceListAsk{makeup, name}));
  lan::SwarmAnswerReader reader(lan::Asked::List, lan::kMaxPieceListBytes);
  reader.take(c.read(lan::kMaxPieceListBytes + lan::kSwarmAnswerHead));
  reader.end();
  return reader;
}

// The lists are hashed off the window's thread: an ask waits until they are there, and then they
// go into the digest file beside the archives' digests.
TEST_F(Players, SharingHashesTheListsOffTheWindowsThreadAndKeepsThemWithTheDigests) {
  auto [at, digest] = answering();
  ASSERT_NE(digest, 0u);
  players.CheckBox1.click();
  auto first = listAnswer(at, digest, "a.bfs");
  EXPECT_EQ(first.state(), lan::SwarmAnswerReader::State::Wait) << "before the worker's answer";
  ASSERT_TRUE(tickUntil([&] {
    return listAnswer(at, digest, "a.bfs").state() == lan::SwarmAnswerReader::State::Done;
  }));
  auto list = lan::ReadPieceList(listAnswer(at, digest, "a.bfs").body(), 5);
  ASSERT_TRUE(list);
  EXPECT_EQ(list->digests, std::vector{base::Sha256::of("alpha")});
  auto kept = mods::ReadDigestRecords(GameFolder::read(mods::kDigestFile));
  ASSERT_TRUE(kept);
  std::vector<std::string> listed;
  for (const auto& p : kept->pieces) listed.push_back(p.file);
  EXPECT_EQ(listed, (std::vector<std::string>{"a.bfs", "b.bfs", "patch1.bfs"}))
      << "the shared archives' lists, with their digests";
}

// A start after one that shared: a list on file, even one that no hash of the archive would
// give, is answered at once while the archive keeps its stamp, and nothing is read for it.
struct PlayersAfterSharing : Players {
  mods::PieceList kept{5, mods::kMinPiece, {base::Sha256::of("kept, not hashed")}};
  void SetUp() override {
    auto stamp = [](const std::string& name) { return *base::fileStamp(name); };
    std::vector<mods::KnownDigest> digests;
    for (std::string name : {"patch1.bfs", "a.bfs", "b.bfs"})
      digests.push_back({name, false, stamp(name), mods::Xxh3::of(GameFolder::read(name))});
    GameFolder::write(mods::kDigestFile,
                      mods::DigestText(digests, {{"a.bfs", stamp("a.bfs"), kept}}));
    Players::SetUp();
  }
};

TEST_F(PlayersAfterSharing, AListKeptWithTheDigestsIsAnsweredAtOnce) {
  auto [at, digest] = answering();
  ASSERT_NE(digest, 0u);
  players.CheckBox1.click();
  auto answer = listAnswer(at, digest, "a.bfs");
  ASSERT_EQ(answer.state(), lan::SwarmAnswerReader::State::Done) << answer.fault();
  EXPECT_EQ(lan::ReadPieceList(answer.body(), 5), kept);
}

TEST_F(Players, APortInUseAndAWrongAddressAreOneLineEach) {
  auto held = Socket::Udp({kOne, port}, false);
  players.show();
  EXPECT_TRUE(tickUntil([&] {
    return players.Label1.text().find("Порт "_cp + std::to_string(port) + " занят: "_cp) !=
           std::string::npos;
  }));
  players.Edit1.typed("10.0.0.300");
  players.Edit1.keyDown(ui::Key::Enter, false);
  EXPECT_NE(players.Label1.text().find("Не адрес: \"10.0.0.300\""_cp), std::string::npos);
  EXPECT_EQ(players.Edit1.text(), "10.0.0.300") << "kept to be corrected";
}

TEST_F(Players, AFloodPostsTheWindowOneNewsAtATime) {
  players.show();
  ASSERT_TRUE(floodThenAsk({kOne, port}, 20000));
  // The news once, and at most the adapters' first reading beside it.
  EXPECT_LE(app.services.pendingPosts(), 2u);
  app.services.runPosted();
  EXPECT_GT(players.ListView1.count(), 1) << "the flood's launchers show, with no tick";
}

// The join of a host whose mods differ, against a host of the test's own on 127.0.0.2: this
// player loads a.bfs and c.bfs and holds b.bfs unchecked; the host loads c.bfs and b.bfs, each
// with other content, and not a.bfs.
using Folder = std::map<std::string, std::string>;

struct JoinStep : testing::Test {
  Launcher app;
  TForm1& form = app.form;
  TForm5& players = app.players;
  std::uint16_t port = freePort();
  const std::string patch = "patch1.bfs\r\na.bfs\r\nc.bfs";
  LanHost::Files theirFiles{{"c.bfs", "their gamma"}, {"b.bfs", "their beta"}};
  mods::Makeup theirs = kept::makeup({{"patch1.bfs", 3, mods::Xxh3::of("bfs")},
                                      {"c.bfs", 11, mods::Xxh3::of("their gamma")},
                                      {"b.bfs", 10, mods::Xxh3::of("their beta")}});
  std::unique_ptr<LanHost> host;
  std::string mine;  // this player's code
  Folder before;

  JoinStep() {
    GameFolder::write("patch1.bfs", "bfs");
    GameFolder::write("a.bfs", "alpha");
    GameFolder::write("b.bfs", "my beta");
    GameFolder::write("c.bfs", "gamma");
    GameFolder::write("patch", patch);
    players.Setup = {kOne, port, 50ms};
    form.create();
    EXPECT_TRUE(tickUntil([&] { return !form.modSet().code().empty(); }));
    mine = form.modSet().code();
    before = folder();
    app.services.messages.clear();  // that config.cfg is not there
  }
  void TearDown() override { EXPECT_EQ(app.services.errors, std::vector<std::string>{}); }
  template <class Check>
  bool tickUntil(Check check) {
    for (int i = 0; i < 4000; ++i) {
      if (check()) return true;
      app.services.runPosted();
      for (ui::Form* window : {static_cast<ui::Form*>(&form), static_cast<ui::Form*>(&players)})
        for (ui::Timer* timer : window->timers())
          if (timer->enabled()) timer->tick();
      std::this_thread::sleep_for(2ms);
    }
    return check();
  }
  // The game folder's files, the old mods' folder's among them, but the launcher's own records
  // of digests and sets, which follow what it reads and keeps.
  static Folder folder() {
    Folder now;
    for (const auto& e : std::filesystem::recursive_directory_iterator("."))
      if (e.is_regular_file() && e.path().filename() != "zandrel-digests.txt" &&
          e.path().filename() != mods::kSetsFile)
        now[e.path().lexically_relative(".").generic_string()] =
            GameFolder::read(e.path().string());
    return now;
  }
  std::string cell(const std::string& title) {
    const auto& columns = players.ListView1.columns();
    for (std::size_t c = 0; c < columns.size() && players.ListView1.count() > 0; ++c)
      if (columns[c].title == title) return players.ListView1.cell(0, static_cast<int>(c));
    return "";
  }
  // Opens the window, asks the host directly and waits for what its row says a join needs.
  void openAndJoin(LanHost::Sends sends = LanHost::Sends::Whole, bool shares = true) {
    host.reset();
    port = freePort();  // the last host's connections may hold its port a while
    players.Setup = {kOne, port, 50ms};
    host = std::make_unique<LanHost>(port, theirs, theirFiles, sends);
    host->setShares(shares);
    players.show();
    players.Edit1.typed("127.0.0.2");
    players.Button3.click();
    ASSERT_TRUE(tickUntil([&] { return cell("Моды"_cp).starts_with("отличаются: нужно"_cp); }))
        << russian_printer::shown(cell("Моды"_cp));
    players.ListView1.select(0);
    players.Button2.click();
  }
  bool ended() {
    return tickUntil([&] { return players.Button2.enabled() && !players.Button4.enabled(); });
  }
  std::string line() { return players.Label2.text(); }
  std::vector<mods::Mod> list() {
    std::vector<mods::Mod> out;
    for (const auto& e : form.CheckListBox1.entries()) out.push_back({e.text, e.checked});
    return out;
  }
  bool joins() { return form.RadioGroup1.itemIndex() == 1; }
};

// Да: the archives come, the old ones kept aside, the list is theirs and saved, the player's own
// kept as a set, and the launch joins the host; «Вернуть мои моды» then gives back the player's
// own code and files.
TEST_F(JoinStep, YesTakesTheHostsModsAndGiveBackReturnsThePlayersOwn) {
  EXPECT_EQ(form.StatusBar1.popupMenu.size(), 5u) << "no «Вернуть мои моды» without its set";
  openAndJoin();
  EXPECT_EQ(cell("Моды"_cp), "отличаются: нужно 2 архива, 21 байт"_cp);
  ASSERT_TRUE(ended());
  ASSERT_EQ(app.services.questions.size(), 1u);
  EXPECT_EQ(app.services.questions[0],
            "У HOST другие моды: получить 2 архива (21 байт) и сделать список как у него?"_cp);
  EXPECT_EQ(app.services.otherButtons[0], "Подключиться без модов"_cp);
  EXPECT_EQ(line(), "Готово: моды как у HOST. Нажмите «Запуск»."_cp);
  EXPECT_EQ(players.ProgressBar1.position(), ui::ProgressBar::kWhole);
  Folder want = before;
  want["b.bfs"] = "their beta";
  want["c.bfs"] = "their gamma";
  want[lan::OldModsFolder() + "/b.bfs"] = "my beta";
  want[lan::OldModsFolder() + "/c.bfs"] = "gamma";
  want["patch"] = "patch1.bfs\r\nc.bfs\r\nb.bfs";
  want["ServList_cn.txt"] = "127.0.0.2\r\n";
  EXPECT_EQ(folder(), want);
  ASSERT_TRUE(tickUntil([&] { return form.modSet().code() == theirs.code; }));
  EXPECT_EQ(form.StatusBar1.text(TForm1::CodeSection), "Моды: "_cp + theirs.code);
  auto sets = mods::ReadSets(GameFolder::read(mods::kSetsFile)).sets;
  ASSERT_EQ(sets.size(), 1u);
  EXPECT_EQ(sets[0].name, "Мои моды до HOST, 21.12.2024"_cp);
  EXPECT_TRUE(sets[0].beforeTheirs);
  EXPECT_EQ(kept::text(sets[0].list), "a* c* b");
  EXPECT_EQ(sets[0].makeup.code, mine);
  form.Edit1.typed("30");
  form.Button9.click();
  ASSERT_EQ(app.services.launches.size(), 1u);
  EXPECT_EQ(app.services.launches[0].params, "-lan -profilenr=1 -join_timeout=30 -join=127.0.0.2");

  // Вернуть мои моды, the last item of the mod set's menu while that set is kept.
  ASSERT_EQ(form.StatusBar1.popupMenu.back().caption, "Вернуть мои моды"_cp);
  form.StatusBar1.choosePopup(static_cast<int>(form.StatusBar1.popupMenu.size()) - 1);
  ASSERT_TRUE(tickUntil([&] { return app.services.questions.size() == 2; }));
  EXPECT_EQ(app.services.questions[1],
            "Вернуть из папки «Старые моды» 2 архива? Архивы, которые сейчас на их месте, будут "
            "перенесены туда."_cp);
  ASSERT_TRUE(tickUntil([&] { return form.modSet().code() == mine; }));
  EXPECT_EQ(form.StatusBar1.text(TForm1::CodeSection), "Моды: "_cp + mine);
  want = before;
  want["ServList_cn.txt"] = "127.0.0.2\r\n";
  want[lan::OldModsFolder() + "/b (2).bfs"] = "their beta";
  want[lan::OldModsFolder() + "/c (2).bfs"] = "their gamma";
  EXPECT_EQ(folder(), want);
  EXPECT_EQ(kept::text(list()), "a* c* b");
}

// «Подключиться без модов» joins as the mods are; Отмена changes nothing at all.
TEST_F(JoinStep, WithoutModsJoinsAsTheyAreAndCancelChangesNothing) {
  struct Case {
    ui::Answer answer;
    bool joins;
  } cases[] = {{ui::Answer::Other, true}, {ui::Answer::Cancel, false}};
  for (const auto& c : cases) {
    app.services.choice = c.answer;
    openAndJoin();
    ASSERT_TRUE(ended());
    EXPECT_EQ(joins(), c.joins);
    EXPECT_EQ(GameFolder::names().contains("ServList_cn.txt"), c.joins) << "the host's address";
    std::filesystem::remove("ServList_cn.txt");
    EXPECT_EQ(folder(), before);
    EXPECT_EQ(kept::text(list()), "a* c* b");
    EXPECT_EQ(host->asked(), 0);
    EXPECT_FALSE(GameFolder::names().contains(mods::kSetsFile));
    ASSERT_TRUE(players.requestClose());
    form.RadioGroup1.setItemIndex(-1);
  }
}

// Every way the join stops before its end leaves the list, "patch" and the folder as they were,
// says why in one line, and joins nothing.
TEST_F(JoinStep, AStopOrAFaultMidwayLeavesTheListPatchAndFolderAsTheyWere) {
  struct Case {
    const char* what;
    LanHost::Sends sends;
    std::function<void(JoinStep&)> meanwhile;  // while the fetch stalls, if it does
    std::string line;
  } cases[] = {
      {"a host that does not share",
       LanHost::Sends::Whole,
       {},
       "HOST не раздаёт моды: попросите его отметить «Раздавать мои моды»"_cp},
      {"the second archive refused", LanHost::Sends::Once, {}, "Не удалось получить "_cp},
      {"a sets file not to write over",
       LanHost::Sends::Whole,
       {},
       "Наборы модов не сохранены: файл zandrel-sets.txt записан другой версией Zandrel."_cp},
      {"a patch that cannot be written",
       LanHost::Sends::Whole,
       {},
       "Список модов не сохранён: "_cp},
      {"Отмена", LanHost::Sends::Stall, [](JoinStep& t) { t.players.Button4.click(); },
       "Подключение отменено. Моды и список модов остались как были."_cp},
      {"a host that changes its mods", LanHost::Sends::Stall,
       [](JoinStep& t) { t.host->setMakeup(kept::loading("patch1 b")); },
       "HOST сменил моды: подключение остановлено. Моды и список модов остались как были."_cp},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string what = c.what;
    if (what == "a sets file not to write over")
      GameFolder::write(mods::kSetsFile, "Zandrel mod sets v9\r\nend 0\r\n");
    if (what == "a patch that cannot be written") chmod("patch", 0444);
    openAndJoin(c.sends, what != "a host that does not share");
    if (c.meanwhile) {
      ASSERT_TRUE(tickUntil([&] { return players.ProgressBar1.position() > 0; }));
      c.meanwhile(*this);
    }
    ASSERT_TRUE(ended());
    EXPECT_TRUE(line().starts_with(c.line)) << russian_printer::shown(line());
    EXPECT_FALSE(joins());
    EXPECT_EQ(folder(), before);
    EXPECT_FALSE(std::filesystem::exists(lan::OldModsFolder()));
    EXPECT_EQ(kept::text(list()), "a* c* b");
    ASSERT_TRUE(tickUntil([&] { return form.modSet().code() == mine; }));
    // The player's list is kept as a set before anything moves, and only then.
    bool began = what != "a host that does not share" && what != "a sets file not to write over";
    EXPECT_EQ(mods::ReadSets(GameFolder::read(mods::kSetsFile)).sets.size(), began ? 1u : 0u);
    ASSERT_TRUE(players.requestClose());
    chmod("patch", 0644);
    std::filesystem::remove(mods::kSetsFile);
    host.reset();
    app.services.questions.clear();
  }
}

TEST(TypedAddress, FourDecimalPartsOfAUnicastAddress) {
  struct Case {
    const char* text;
    std::optional<std::uint32_t> ip;
  } cases[] = {
      {"192.168.1.10", 0xC0A8010A},      {"10.0.0.5", 0x0A000005},
      {" 10.0.0.5 ", 0x0A000005},        {"26.1.2.3", 0x1A010203},
      {"223.255.255.254", 0xDFFFFFFE},   {"", std::nullopt},
      {"10.0.0", std::nullopt},          {"10.0.0.5.", std::nullopt},
      {"10.0.0.256", std::nullopt},      {"10..0.5", std::nullopt},
      {"10.0.0.5:23756", std::nullopt},  {"0.0.0.0", std::nullopt},
      {"255.255.255.255", std::nullopt}, {"224.0.0.1", std::nullopt},
      {"-1.0.0.5", std::nullopt},        {"+1.0.0.5", std::nullopt},
      {"0010.0.0.5", std::nullopt},      {"host.lan", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(TypedAddress(c.text), c.ip) << c.text;
}

TEST(ProfilePlayer, TheNameInTheProfilesItem) {
  std::vector<std::string> items = {"(нет)"_cp, "1 (Вася)"_cp, "2", "3 (Иван (2))"_cp};
  struct Case {
    std::string text, player;
  } cases[] = {
      {"1 (Вася)"_cp, "Вася"_cp}, {"1", "Вася"_cp}, {"2", ""},
      {"3", "Иван (2)"_cp},       {"4", ""},        {"", ""},
      {"(нет)"_cp, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ProfilePlayer(c.text, items), c.player) << c.text;
}

}  // namespace
