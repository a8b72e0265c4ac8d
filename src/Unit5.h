// TForm5, the players on the LAN: while it is open, and only then, this launcher announces
// itself and hears the others, one row each; each host's make-up is asked for by itself, once
// for each code it announces, to tell what a join needs; a row's make-up is compared, and a
// host is joined in one step, its mods fetched and the list made like its own first when the
// player wants them. It is owned by the main window, whose commands it asks for what to
// announce, the mods as shown and the list made like the host's, and tells what the player
// chose.
#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/cp1251.h"
#include "commands.h"
#include "lan/beacon.h"
#include "lan/fetchmissing.h"
#include "lan/giveback.h"
#include "lan/joinneeds.h"
#include "lan/listworker.h"
#include "lan/watch.h"
#include "mods/codeworker.h"
#include "mods/makeup.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/listview.h"
#include "ui/progressbar.h"
#include "ui/timer.h"

class TForm5 : public ui::Form {
 public:
  TForm5(ui::Services& services, Commands& owner);
  ~TForm5() override;

  // Label1: the window's news in a line or two: a port in use, a make-up that could not be
  // had, and the first time the note on the firewall.
  ui::Label Label1{*this, "Label1", {.caption = "", .bounds = {8, 8, 584, 28}, .autoSize = false}};
  // ListView1: a row per other launcher; Enter or a double click compares its mods.
  ui::ListView ListView1{*this,
                         "ListView1",
                         {.bounds = {8, 40, 584, 232},
                          .tabOrder = 0,
                          .columns = {{"Компьютер"_cp, 110},
                                      {"Игрок"_cp, 100},
                                      {"Режим"_cp, 130},
                                      {"Адреса"_cp, 130},
                                      {"Моды"_cp, 90}},
                          .onDblClick = on(&TForm5::Button1Click),
                          .onKeyDown = on(&TForm5::ListView1KeyDown),
                          .popupMenu = {
                              {"Сравнить моды"_cp, on(&TForm5::Button1Click)},
                              {"Подключиться"_cp, on(&TForm5::Button2Click)},
                          }}};
  // Button1: Сравнить моды, asks the selected launcher for its make-up and compares it.
  ui::Button Button1{*this,
                     "Button1",
                     {.caption = "Сравнить моды"_cp,
                      .bounds = {8, 280, 130, 25},
                      .tabOrder = 1,
                      .onClick = on(&TForm5::Button1Click)}};
  // Button2: Подключиться, chooses the selected host's game in the launch tab; when its mods
  // differ, first asks whether to fetch them and make the list like the host's.
  ui::Button Button2{*this,
                     "Button2",
                     {.caption = "Подключиться"_cp,
                      .bounds = {146, 280, 130, 25},
                      .tabOrder = 2,
                      .onClick = on(&TForm5::Button2Click)}};
  ui::Edit Edit1{*this,
                 "Edit1",
                 {.text = "",
                  .bounds = {312, 282, 140, 21},
                  .tabOrder = 3,
                  .onKeyDown = on(&TForm5::Edit1KeyDown)}};
  // Button3: Добавить по адресу, asks the address in Edit1 directly, for a virtual LAN that
  // carries no broadcast.
  ui::Button Button3{*this,
                     "Button3",
                     {.caption = "Добавить по адресу"_cp,
                      .bounds = {458, 280, 134, 25},
                      .tabOrder = 4,
                      .onClick = on(&TForm5::Button3Click)}};
  // CheckBox1: Раздавать мои моды, lets other launchers fetch the archives of this one's mod
  // set while the window is open; off at every start.
  ui::CheckBox CheckBox1{*this,
                         "CheckBox1",
                         {.caption = "Раздавать мои моды"_cp,
                          .bounds = {8, 313, 250, 21},
                          .tabOrder = 5,
                          .onClick = on(&TForm5::CheckBox1Click)}};
  // ProgressBar1 and Label2: how far the join with the host's mods has come, then how it ended.
  ui::ProgressBar ProgressBar1{*this, "ProgressBar1", {.bounds = {8, 344, 476, 17}}};
  // Button4: Отмена, stops the join with the host's mods and leaves everything as before it;
  // enabled while the archives are asked for and fetched.
  ui::Button Button4{*this,
                     "Button4",
                     {.caption = "Отмена"_cp,
                      .bounds = {492, 340, 100, 25},
                      .tabOrder = 6,
                      .onClick = on(&TForm5::Button4Click)}};
  ui::Label Label2{
      *this, "Label2", {.caption = "", .bounds = {8, 370, 584, 26}, .autoSize = false}};
  // Timer1 follows the main window's choices into the announcement while the window is open:
  // the main window does not tell when they change. The network's news and a fetched make-up
  // are posted to the window instead.
  ui::Timer Timer1{
      *this, "Timer1", {.intervalMs = 200, .enabled = false, .onTimer = on(&TForm5::Timer1Timer)}};

  // Where the beacon listens; the tests keep it on loopback.
  lan::BeaconSetup Setup;

  void FormShow(ui::Control& Sender);
  void FormClose(ui::Control& Sender);
  void Timer1Timer(ui::Timer& Sender);
  void Button1Click(ui::Control& Sender);
  void Button2Click(ui::Control& Sender);
  void Button3Click(ui::Control& Sender);
  void Button4Click(ui::Control& Sender);
  void CheckBox1Click(ui::Control& Sender);
  void ListView1KeyDown(ui::Control& Sender, ui::Key& Key, bool Alt);
  void Edit1KeyDown(ui::Control& Sender, ui::Key& Key, bool Alt);

  // The main window's latest code: one with the game's files is the make-up announced; any
  // other answer forgets it.
  void CodeAnswered(const mods::CodeState& state);

  // The main window made the list like the host's and saved it for the join under way: "" when
  // it did, else why not, when nothing of the list or "patch" has changed.
  void TheirModsTaken(const std::string& fault);

  // The number of other launchers, for the main window's status bar.
  int PeerCount() const { return static_cast<int>(peers_.size()); }

 private:
  // A make-up being asked for off the window's thread: for the comparison, for a host's row, or
  // for the join under way.
  enum class Purpose { Compare, Row, Join };
  struct Fetch {
    Purpose purpose = Purpose::Row;
    std::uint64_t instance = 0;
    std::string name, code;  // the computer, and the code it announced when asked
    mods::MakeupSource source;
    std::atomic<bool> stop{false};
    std::mutex mutex;
    std::optional<lan::Fetched> result;
    std::thread thread;
  };
  // What a host's make-up says of a join, for the code it was asked for. The make-ups are kept
  // while their texts take at most kMostKept in all; past that a row says only "отличаются".
  struct HostMakeup {
    std::string code;
    std::optional<mods::PastedMakeup> makeup;
    std::size_t bytes = 0;  // of its text
    std::string needs;      // NeedsText against this launcher's make-up, "" while not known
  };
  static constexpr std::size_t kMostKept = 8 << 20;
  // A join of a host with its mods, from "Подключиться" to its end.
  struct Join {
    enum class Phase { Asking, Fetching, Taking } phase = Phase::Asking;
    std::uint64_t instance = 0;
    std::string computer, address;
    int network = 0;
    mods::PastedMakeup theirs;
    ShownMods before;                         // the list and its make-up when it began
    std::string kept;                         // the set that list was kept as
    std::optional<lan::FetchResult> fetched;  // what the fetch did, to be undone on a fault
    std::string stopped;                      // why it stops, once it must
  };
  const lan::Peer* selected() const;
  // What is announced: the main window's mode and network, the code with the game files'
  // digest once both are known, the computer's and the player's names.
  lan::Announcement announcement() const;
  void showRows();
  void say(const std::string& line);
  void stopFetch();
  void takeFetch();
  // Starts a request for a make-up.
  void ask(const lan::Peer& peer, Purpose purpose);
  // The next host's make-up asked for, when no request runs: the join's first.
  void askNext();
  // A host's make-up as it came for the code asked, or none after a failure; bytes its text's.
  void keepMakeup(std::uint64_t instance, const std::string& code,
                  const std::optional<mods::PastedMakeup>& found, std::size_t bytes);
  const lan::Peer* peerOf(std::uint64_t instance) const;
  const mods::PastedMakeup* makeupOf(const lan::Peer& peer) const;
  std::string needsText(const mods::PastedMakeup& theirs) const;
  // The join's steps: once both make-ups are known, the question; the fetch; the list made
  // like theirs by the main window; and the end, or a stop that undoes what the join did.
  void advanceJoin();
  void askJoin();
  void startFetch(const lan::JoinNeeds& needs);
  void fetchNews(const lan::FetchNews& news);
  void fetchDone(const lan::FetchResult& result);
  void takeTheirMods();
  void stopJoin(const std::string& why);
  // Why a join stops when its host announces other mods than those it was asked for.
  std::string hostChanged() const;
  void failJoin(std::string why);
  void joinChoices(const Join& join);
  void showJoining();
  // What the beacon heard since its last news: the rows and the lines for Label1.
  void beaconNews();
  // What the beacon shares follows what is announced: the make-up's archives, in pieces once
  // their lists are known, which are hashed off the window's thread where none is kept.
  void share(const std::string& makeup);
  void listsHashed(const lan::ListsAnswer& answer);

  Commands& owner_;
  std::unique_ptr<lan::Beacon> beacon_;
  lan::AddressWatch adapters_{[this] { return services().hostAddresses(); },
                              [this](std::vector<base::HostAddress> found) {
                                post([this, found] { adaptersRead(found); });
                              }};
  void adaptersRead(const std::vector<base::HostAddress>& found);
  std::vector<base::HostAddress> ownAdapters_;
  std::vector<lan::Peer> peers_;
  lan::Announcement own_;
  std::optional<mods::Makeup> makeup_;  // the latest with the game's files
  std::uint64_t gameDigest_ = 0;
  std::unique_ptr<Fetch> fetch_;
  std::map<std::uint64_t, HostMakeup> hosts_;  // by instance
  std::size_t keptBytes_ = 0;
  std::optional<Join> join_;
  bool firewallSaid_ = false;
  lan::MissingFetcher fetcher_;
  std::optional<lan::Shared> shared_;  // as the beacon has it
  unsigned long listsRequest_ = 0;
  // Last, so that it delivers nothing once what its answers use is gone.
  lan::ListWorker lists_{[this](lan::ListsAnswer answer) {
    post([this, answer = std::move(answer)] { listsHashed(answer); });
  }};
};

// The player's name in a profile's text or item, "1 (Вася)"; the item of that slot when the
// text is its bare number; empty for none.
std::string ProfilePlayer(const std::string& text, const std::vector<std::string>& items);
// The address typed for "Добавить по адресу", a.b.c.d; none for anything else.
std::optional<std::uint32_t> TypedAddress(const std::string& text);

// The players' window, set by the entry routine once the main window exists.
extern TForm5* Form5;
