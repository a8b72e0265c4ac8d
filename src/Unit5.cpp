#include "Unit5.h"

#include <algorithm>
#include <charconv>

#include "base/files.h"
#include "lan/addresses.h"
#include "lan/transfer.h"
#include "mods/makeup.h"

namespace {

// A row's hidden text, the first past its columns: its peer's instance, so that a row sorted
// anywhere finds its peer.
const std::string& instanceOf(const ui::ListView& list, int row) {
  return list.rows()[static_cast<std::size_t>(row)][list.columns().size()];
}

// The archives that an ask may name: those of the make-up as announced.
std::optional<lan::Shared> sharedOf(const std::string& text) {
  auto read = mods::ReadMakeup(text);
  if (!read || !read->intact) return std::nullopt;
  return lan::SharedOf(read->makeup);
}

}  // namespace

TForm5::TForm5(ui::Services& services, Commands& owner)
    : ui::Form(services, "Form5",
               {.caption = "Игроки в сети"_cp, .clientWidth = 600, .clientHeight = 402}),
      owner_(owner),
      fetcher_([this](std::function<void()> task) { post(std::move(task)); },
               [this](lan::FetchNews news) { fetchNews(news); },
               [this](lan::FetchResult result) { fetchDone(result); }) {
  onShow = on(&TForm5::FormShow);
  onClose = on(&TForm5::FormClose);
  showJoining();
}

TForm5::~TForm5() { stopFetch(); }

// Nothing is sent before the window opens.
void TForm5::FormShow(ui::Control&) {
  Label1.setText("");
  if (!firewallSaid_)
    say("Если Windows спросит, разрешить ли Zandrel доступ к сети, разрешите: иначе других "
        "игроков не будет слышно."_cp);
  firewallSaid_ = true;
  peers_.clear();
  hosts_.clear();
  keptBytes_ = 0;
  showRows();
  beacon_ = std::make_unique<lan::Beacon>(
      Setup, [this] { post([this] { beaconNews(); }); }, owner_.Swarm());
  own_ = {};
  adapters_.setActive(true);
  Timer1.setEnabled(true);
  owner_.LanOpened();
  Timer1Timer(Timer1);
  beaconNews();
}

// Closing stops both at once: the beacon says goodbye as it ends. A join under way stops as
// "Отмена" stops it.
void TForm5::FormClose(ui::Control&) {
  Button4Click(Button4);
  Timer1.setEnabled(false);
  lists_.cancel();
  adapters_.setActive(false);
  stopFetch();
  beacon_.reset();
  peers_.clear();
  hosts_.clear();
  keptBytes_ = 0;
  showRows();
  owner_.LanClosed();
}

void TForm5::Timer1Timer(ui::Timer&) {
  if (!beacon_) return;
  lan::Announcement now = announcement();
  now.shares = CheckBox1.checked() && !now.code.empty();
  if (now == own_) return;
  own_ = now;
  // What is announced is answered from the first announcement on.
  auto text = makeup_ ? mods::MakeupText(*makeup_) : "";
  share(own_.shares ? text : "");
  beacon_->setMakeup(std::move(text));
  beacon_->announce(own_);
  if (!peers_.empty()) showRows();  // the mods' column follows the own code
}

// The lists kept on file go at once; the rest follow once hashed.
void TForm5::share(const std::string& makeup) {
  shared_ = makeup.empty() ? std::nullopt : sharedOf(makeup);
  if (!shared_) {
    lists_.cancel();
    listsRequest_ = 0;
    return beacon_->share(std::nullopt);
  }
  lan::ListsRequest request;
  for (const auto& a : shared_->archives)
    if (std::find(request.files.begin(), request.files.end(), a.file) == request.files.end())
      request.files.push_back(a.file);
  request.known = owner_.KeptPieceLists();
  shared_->lists = lan::KeptListsOf(request);
  beacon_->share(shared_);
  listsRequest_ = lists_.start(std::move(request));
}

// An answer to a request that a newer one overtook, or that came after the window closed, is
// dropped.
void TForm5::listsHashed(const lan::ListsAnswer& answer) {
  if (!beacon_ || !shared_ || answer.request != listsRequest_) return;
  owner_.KeepPieceLists(answer.lists);
  shared_->lists = answer.lists;
  beacon_->share(shared_);
}

// A news posted before the window closed finds no beacon; one posted by an earlier beacon
// takes the news of the current one, whose own post then finds none.
void TForm5::beaconNews() {
  if (!beacon_) return;
  for (const auto& line : beacon_->takeLines()) say(line);
  if (auto rows = beacon_->take()) {
    peers_ = std::move(*rows);
    for (auto host = hosts_.begin(); host != hosts_.end();)
      if (peerOf(host->first)) {
        ++host;
      } else {
        keptBytes_ -= host->second.bytes;
        host = hosts_.erase(host);
      }
    showRows();
    // A host that changes its mods stops its join: what came so far makes no list of its own.
    if (join_ && join_->phase != Join::Phase::Taking && !join_->theirs.makeup.code.empty())
      if (const lan::Peer* host = peerOf(join_->instance);
          host && !host->last.code.empty() && host->last.code != join_->theirs.makeup.code)
        stopJoin(hostChanged());
  }
  askNext();
}

// The announcements and the answers follow at once.
void TForm5::CheckBox1Click(ui::Control&) {
  if (beacon_) Timer1Timer(Timer1);
}

// A reading posted before the window closed finds no beacon.
void TForm5::adaptersRead(const std::vector<base::HostAddress>& found) {
  if (!beacon_) return;
  ownAdapters_ = found;
  beacon_->setAdapters(found);
}

void TForm5::showRows() {
  std::vector<ui::ListRow> rows;
  for (const auto& peer : peers_) {
    auto host = hosts_.find(peer.last.instance);
    bool known = host != hosts_.end() && host->second.code == peer.last.code;
    auto row = lan::PeerRow(peer, own_, known ? host->second.needs : "");
    row.resize(ListView1.columns().size());
    row.push_back(std::to_string(peer.last.instance));
    rows.push_back(std::move(row));
  }
  // A refill keeps the player's sort and selection.
  std::string chosen;
  if (int i = ListView1.itemIndex(); i >= 0) chosen = instanceOf(ListView1, i);
  int column = ListView1.sortColumn();
  bool ascending = ListView1.sortAscending();
  ListView1.setRows(std::move(rows));
  if (column >= 0) ListView1.sortBy(column, ascending);
  if (beacon_) owner_.LanCount(ListView1.count());
  for (int i = 0; i < ListView1.count() && !chosen.empty(); ++i)
    if (instanceOf(ListView1, i) == chosen) ListView1.setItemIndex(i);
}

const lan::Peer* TForm5::selected() const {
  int i = ListView1.itemIndex();
  if (i < 0) return nullptr;
  const std::string& id = instanceOf(ListView1, i);
  for (const auto& peer : peers_)
    if (std::to_string(peer.last.instance) == id) return &peer;
  return nullptr;
}

void TForm5::say(const std::string& line) {
  std::string text = Label1.text();
  // The latest two lines.
  if (auto cut = text.find("\r\n"); cut != std::string::npos) text = text.substr(cut + 2);
  Label1.setText(text.empty() ? line : text + "\r\n" + line);
}

const lan::Peer* TForm5::peerOf(std::uint64_t instance) const {
  for (const auto& peer : peers_)
    if (peer.last.instance == instance) return &peer;
  return nullptr;
}

// Сравнить моды: the player's request overtakes one that runs by itself.
void TForm5::Button1Click(ui::Control&) {
  const lan::Peer* peer = selected();
  if (!peer) return;
  stopFetch();
  ask(*peer, Purpose::Compare);
}

// One request at a time; the answer is posted to the window.
void TForm5::ask(const lan::Peer& peer, Purpose purpose) {
  auto ip =
      lan::JoinAddress(peer, [&](std::uint32_t a) { return lan::Heard(a, ownAdapters_, {}); });
  fetch_ = std::make_unique<Fetch>();
  Fetch* f = fetch_.get();
  f->purpose = purpose;
  f->instance = peer.last.instance;
  f->name = peer.last.computer;
  f->code = peer.last.code;
  base::Endpoint at{ip, peer.last.port};
  f->source = {ip, peer.last.port, peer.last.shares};
  std::uint64_t instance = peer.last.instance;
  f->thread = std::thread([this, f, at, instance] {
    auto got = lan::FetchMakeup(at, instance, lan::kTimeOut, &f->stop);
    {
      std::lock_guard lock(f->mutex);
      f->result = std::move(got);
    }
    post([this] { takeFetch(); });
  });
}

// Each host is asked once for each code it announces that differs from this launcher's; the
// join's host first.
void TForm5::askNext() {
  if (fetch_ || !beacon_) return;
  advanceJoin();
  for (const auto& peer : peers_) {
    if (fetch_) return;
    const lan::Announcement& a = peer.last;
    if (a.mode != lan::Mode::Server || a.code.empty()) continue;
    if (a.code == own_.code && a.gameDigest == own_.gameDigest) continue;
    if (auto host = hosts_.find(a.instance); host != hosts_.end() && host->second.code == a.code)
      continue;
    ask(peer, Purpose::Row);
  }
}

// An answer posted before a newer request, or the window's close, finds no result of its own.
void TForm5::takeFetch() {
  if (!fetch_) return;
  std::optional<lan::Fetched> got;
  {
    std::lock_guard lock(fetch_->mutex);
    got = std::move(fetch_->result);
  }
  if (!got) return;
  Purpose purpose = fetch_->purpose;
  std::uint64_t instance = fetch_->instance;
  std::string name = fetch_->name;
  mods::MakeupSource source = fetch_->source;
  std::string code = fetch_->code;
  stopFetch();
  auto found = got->fault.empty() ? mods::ReadMakeup(got->text) : std::nullopt;
  if (found) found->source = source;
  std::string why = got->fault.empty() ? "в ответе нет состава модов"_cp : got->fault;
  std::string unread = "Не удалось получить состав модов от "_cp + name + ": " + why;
  keepMakeup(instance, code, found, got->text.size());
  showRows();
  if (purpose == Purpose::Compare) {
    if (!found) return say(unread);
    owner_.CompareMakeup(std::move(*found));
  } else if (purpose == Purpose::Join && join_ && join_->instance == instance &&
             join_->phase == Join::Phase::Asking) {
    if (!found) return failJoin(unread + ".");
    join_->theirs = std::move(*found);
    askJoin();
  }
  askNext();
}

// A failed request is kept too, so that the host is asked again only for another code.
void TForm5::keepMakeup(std::uint64_t instance, const std::string& code,
                        const std::optional<mods::PastedMakeup>& found, std::size_t bytes) {
  HostMakeup& host = hosts_[instance];
  keptBytes_ -= host.bytes;
  host = {code, std::nullopt, 0, ""};
  if (!found || keptBytes_ + bytes > kMostKept) return;
  host.makeup = found;
  host.bytes = bytes;
  keptBytes_ += bytes;
  host.needs = needsText(*found);
}

const mods::PastedMakeup* TForm5::makeupOf(const lan::Peer& peer) const {
  auto host = hosts_.find(peer.last.instance);
  if (host == hosts_.end() || host->second.code != peer.last.code || !host->second.makeup)
    return nullptr;
  return &*host->second.makeup;
}

std::string TForm5::needsText(const mods::PastedMakeup& theirs) const {
  return makeup_ ? lan::NeedsText(lan::NeedsOf(*makeup_, theirs, base::fileExists)) : "";
}

void TForm5::stopFetch() {
  if (!fetch_) return;
  fetch_->stop = true;
  if (fetch_->thread.joinable()) fetch_->thread.join();
  fetch_.reset();
}

// Подключиться: only a host can be joined, and one at a time. A host whose mods are the same
// is joined at once; for another, its make-up and this launcher's code are awaited first.
void TForm5::Button2Click(ui::Control&) {
  const lan::Peer* peer = selected();
  if (!peer || peer->last.mode != lan::Mode::Server || join_) return;
  Join join;
  join.instance = peer->last.instance;
  join.computer = peer->last.computer;
  auto ip =
      lan::JoinAddress(*peer, [&](std::uint32_t a) { return lan::Heard(a, ownAdapters_, {}); });
  join.address = lan::Dotted(ip);
  join.network = peer->last.net == lan::Net::Internet ? 1 : 0;
  if (peer->last.code == own_.code && peer->last.gameDigest == own_.gameDigest &&
      !own_.code.empty())
    return joinChoices(join);
  join_ = std::move(join);
  ProgressBar1.setPosition(0);
  Label2.setText("Сравнение модов с "_cp + join_->computer + "…"_cp);
  showJoining();
  if (fetch_ && fetch_->purpose == Purpose::Row && fetch_->instance != join_->instance) stopFetch();
  askNext();
}

void TForm5::joinChoices(const Join& join) { owner_.JoinHost(join.address, join.network); }

// Waits for both codes and the host's make-up, asking for it unless a request for it runs.
void TForm5::advanceJoin() {
  if (!join_ || join_->phase != Join::Phase::Asking || fetch_) return;
  const lan::Peer* peer = peerOf(join_->instance);
  if (!peer) return failJoin(join_->computer + " больше не в сети."_cp);
  if (!makeup_ || peer->last.code.empty()) return;
  if (peer->last.code == own_.code && peer->last.gameDigest == own_.gameDigest) {
    Join join = std::move(*join_);
    join_.reset();
    Label2.setText("");
    showJoining();
    return joinChoices(join);
  }
  if (const mods::PastedMakeup* theirs = makeupOf(*peer)) {
    join_->theirs = *theirs;
    return askJoin();
  }
  ask(*peer, Purpose::Join);
}

// The question, once: Да fetches and makes the list like theirs, «Подключиться без модов»
// joins as it is, Отмена leaves everything. A host whose only difference is the game's own
// files is joined at once: no fetch brings those.
void TForm5::askJoin() {
  const lan::Peer* peer = peerOf(join_->instance);
  if (!peer || !makeup_ || join_->theirs.makeup.code != peer->last.code)
    return failJoin(hostChanged());
  lan::JoinNeeds needs = lan::NeedsOf(*makeup_, join_->theirs, base::fileExists);
  if (needs.intact && needs.fetch.empty() && !needs.order && needs.refused == 0) {
    Join join = std::move(*join_);
    join_.reset();
    showJoining();
    Label2.setText("У "_cp + join.computer + " другая версия игры: её файлы моды не заменят."_cp);
    return joinChoices(join);
  }
  ui::Answer answer = services().askYesOtherCancel(lan::JoinQuestion(join_->computer, needs),
                                                   "Подключиться без модов"_cp);
  if (!join_) return;  // stopped while the question showed
  if (answer != ui::Answer::Yes) {
    Join join = std::move(*join_);
    join_.reset();
    Label2.setText("");
    showJoining();
    if (answer == ui::Answer::Other) joinChoices(join);
    return;
  }
  peer = peerOf(join_->instance);
  if (!peer || join_->theirs.makeup.code != peer->last.code) return failJoin(hostChanged());
  if (!needs.intact)
    return failJoin("Состав модов "_cp + join_->computer + " повреждён: его моды не получить."_cp);
  if (needs.refused > 0)
    return failJoin(
        "У "_cp + join_->computer +
        " есть архивы с именами, которые не годятся для файла: его моды не получить."_cp);
  if (!needs.fetch.empty() && !peer->last.shares)
    return failJoin(join_->computer +
                    " не раздаёт моды: попросите его отметить «Раздавать мои моды»"_cp);
  join_->before = owner_.Mods();
  if (!join_->before.makeup)
    return failJoin("Код ваших модов ещё считается: нажмите «Подключиться» ещё раз."_cp);
  // Kept before anything moves: a join that cannot keep the list it leaves does not begin.
  auto keep = mods::KeepBeforeTheirs(owner_.Sets().sets, join_->computer, services().shortDate(),
                                     join_->before.list, *join_->before.makeup);
  join_->kept = keep.name;
  auto kept = owner_.KeepSets(std::move(keep));
  if (!kept.saved) return failJoin(kept.text);
  if (!kept.text.empty()) say(kept.text);
  if (needs.fetch.empty()) return takeTheirMods();
  startFetch(needs);
}

std::string TForm5::hostChanged() const {
  return join_->computer + " сменил моды: подключение остановлено."_cp;
}

void TForm5::startFetch(const lan::JoinNeeds& needs) {
  join_->phase = Join::Phase::Fetching;
  showJoining();
  Label2.setText("Получение архивов…"_cp);
  const mods::MakeupSource& from = *join_->theirs.source;
  fetcher_.start({from.ip, from.port}, lan::MakeupDigest(join_->theirs.makeup), needs.fetch,
                 owner_.Swarm());
}

void TForm5::fetchNews(const lan::FetchNews& news) {
  if (!join_ || join_->phase != Join::Phase::Fetching || !join_->stopped.empty()) return;
  ProgressBar1.setPosition(ui::ProgressBar::partOf(news.done, news.total));
  Label2.setText(lan::NewsText(news));
}

void TForm5::fetchDone(const lan::FetchResult& result) {
  if (!join_ || join_->phase != Join::Phase::Fetching) return;
  join_->fetched = result;
  if (!join_->stopped.empty()) return failJoin(join_->stopped);
  if (result.cancelled) return failJoin("Подключение отменено."_cp);
  if (!result.fault.empty()) return failJoin(result.fault);
  takeTheirMods();
}

void TForm5::takeTheirMods() {
  join_->phase = Join::Phase::Taking;
  showJoining();
  ProgressBar1.setPosition(ui::ProgressBar::kWhole);
  Label2.setText("Список модов становится как у "_cp + join_->computer + "…"_cp);
  owner_.TakeTheirMods({join_->theirs.makeup, join_->kept,
                        join_->fetched ? join_->fetched->kept : std::vector<lan::KeptAside>{}});
}

void TForm5::TheirModsTaken(const std::string& fault) {
  if (!join_ || join_->phase != Join::Phase::Taking) return;
  if (!fault.empty()) return failJoin(fault);
  Join join = std::move(*join_);
  join_.reset();
  showJoining();
  joinChoices(join);
  Label2.setText("Готово: моды как у "_cp + join.computer + ". Нажмите «Запуск»."_cp);
}

// Stops the join: at once while it asks, through the fetch's end while it fetches, and by the
// main window's answer once the list is being made like theirs.
void TForm5::stopJoin(const std::string& why) {
  join_->stopped = why;
  switch (join_->phase) {
    case Join::Phase::Asking:
      if (fetch_ && fetch_->purpose == Purpose::Join) stopFetch();
      return failJoin(why);
    case Join::Phase::Fetching:
      fetcher_.cancel();
      Button4.setEnabled(false);
      Label2.setText("Отмена…"_cp);
      return;
    case Join::Phase::Taking: return;
  }
}

// The folder as it was, but for the archives fetched that replace nothing; then the list.
void TForm5::failJoin(std::string why) {
  Join join = std::move(*join_);
  join_.reset();
  std::string line = lan::Sentence(std::move(why)), fault;
  if (join.fetched) fault = lan::PutBack(join.fetched->kept);
  if (join.phase == Join::Phase::Taking) owner_.ShowMods(join.before.list);
  if (!fault.empty())
    line += " " + fault;
  else if (join.phase != Join::Phase::Asking)
    line += " Моды и список модов остались как были."_cp;
  Label2.setText(line);
  showJoining();
}

void TForm5::Button4Click(ui::Control&) {
  if (join_) stopJoin("Подключение отменено."_cp);
}

void TForm5::showJoining() {
  bool on = join_.has_value();
  Button2.setEnabled(!on);
  Button4.setEnabled(on && join_->phase != Join::Phase::Taking && join_->stopped.empty());
}

// What each host's make-up means for a join follows this launcher's.
void TForm5::CodeAnswered(const mods::CodeState& state) {
  makeup_.reset();
  if (state.phase == mods::CodeState::Phase::Done && state.withGame) {
    makeup_ = mods::Makeup{state.code, state.archives, state.game};
    gameDigest_ = lan::GameDigest(state.game);
  }
  for (auto& [instance, host] : hosts_) host.needs = host.makeup ? needsText(*host.makeup) : "";
  if (join_ && join_->phase == Join::Phase::Asking && state.phase == mods::CodeState::Phase::Failed)
    failJoin("Состав ваших модов не собран: "_cp + mods::CodeFailure(state));
  if (!beacon_) return;
  Timer1Timer(Timer1);
  showRows();
  askNext();
}

lan::Announcement TForm5::announcement() const {
  MainChoices chosen = owner_.Choices();
  lan::Announcement a;
  if (chosen.mode >= 0 && chosen.mode <= 2) a.mode = static_cast<lan::Mode>(chosen.mode + 1);
  if (chosen.network >= 0 && chosen.network <= 1) a.net = static_cast<lan::Net>(chosen.network + 1);
  if (makeup_) a.code = makeup_->code, a.gameDigest = gameDigest_;
  a.computer = std::move(chosen.computer);
  a.player = std::move(chosen.player);
  return a;
}

void TForm5::Button3Click(ui::Control&) {
  auto ip = TypedAddress(Edit1.text());
  if (!ip) return say("Не адрес: \""_cp + Edit1.text() + "\". Введите его как 192.168.1.10."_cp);
  if (beacon_) beacon_->add(*ip);
  Edit1.setText("");
}

void TForm5::ListView1KeyDown(ui::Control& Sender, ui::Key& Key, bool) {
  if (Key != ui::Key::Enter) return;
  Button1Click(Sender);
  Key = ui::Key::None;
}

void TForm5::Edit1KeyDown(ui::Control& Sender, ui::Key& Key, bool) {
  if (Key != ui::Key::Enter) return;
  Button3Click(Sender);
  Key = ui::Key::None;
}

std::string ProfilePlayer(const std::string& text, const std::vector<std::string>& items) {
  auto inBrackets = [](const std::string& item) -> std::optional<std::string> {
    auto open = item.find(" (");
    if (open == std::string::npos || item.size() < open + 3 || item.back() != ')')
      return std::nullopt;
    return item.substr(open + 2, item.size() - open - 3);
  };
  if (auto name = inBrackets(text)) return *name;
  for (const auto& item : items)
    if (item.rfind(text + " (", 0) == 0)
      if (auto name = inBrackets(item)) return *name;
  return "";
}

std::optional<std::uint32_t> TypedAddress(const std::string& typed) {
  auto first = typed.find_first_not_of(' '), last = typed.find_last_not_of(' ');
  std::string text = first == std::string::npos ? "" : typed.substr(first, last - first + 1);
  std::uint32_t ip = 0;
  const char* p = text.data();
  const char* end = text.data() + text.size();
  for (int part = 0; part < 4; ++part) {
    if (part > 0 && (p == end || *p++ != '.')) return std::nullopt;
    unsigned value = 256;
    auto [next, error] = std::from_chars(p, end, value);
    if (error != std::errc() || value > 255 || next - p > 3) return std::nullopt;
    p = next;
    ip = ip << 8 | value;
  }
  if (p != end || ip == 0 || ip == 0xFFFFFFFF || ip >> 28 >= 14) return std::nullopt;
  return ip;
}
