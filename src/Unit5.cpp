#include "Unit5.h"

#include <charconv>

#include "lan/addresses.h"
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
               {.caption = "Игроки в сети"_cp, .clientWidth = 600, .clientHeight = 342}),
      owner_(owner) {
  onShow = on(&TForm5::FormShow);
  onClose = on(&TForm5::FormClose);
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
  showRows();
  beacon_ = std::make_unique<lan::Beacon>(Setup, [this] { post([this] { beaconNews(); }); });
  own_ = {};
  adapters_.setActive(true);
  Timer1.setEnabled(true);
  owner_.LanOpened();
  Timer1Timer(Timer1);
  beaconNews();
}

// Closing stops both at once: the beacon says goodbye as it ends.
void TForm5::FormClose(ui::Control&) {
  Timer1.setEnabled(false);
  adapters_.setActive(false);
  stopFetch();
  beacon_.reset();
  peers_.clear();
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
  beacon_->share(own_.shares ? sharedOf(text) : std::nullopt);
  beacon_->setMakeup(std::move(text));
  beacon_->announce(own_);
  if (!peers_.empty()) showRows();  // the mods' column follows the own code
}

// A news posted before the window closed finds no beacon; one posted by an earlier beacon
// takes the news of the current one, whose own post then finds none.
void TForm5::beaconNews() {
  if (!beacon_) return;
  for (const auto& line : beacon_->takeLines()) say(line);
  if (auto rows = beacon_->take()) {
    peers_ = std::move(*rows);
    showRows();
  }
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
    auto row = lan::PeerRow(peer, own_);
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

// Сравнить моды: one request at a time; the answer is posted to the window.
void TForm5::Button1Click(ui::Control&) {
  const lan::Peer* peer = selected();
  if (!peer) return;
  stopFetch();
  auto ip =
      lan::JoinAddress(*peer, [&](std::uint32_t a) { return lan::Heard(a, ownAdapters_, {}); });
  fetch_ = std::make_unique<Fetch>();
  fetch_->name = peer->last.computer;
  Fetch* f = fetch_.get();
  base::Endpoint at{ip, peer->last.port};
  f->source = {ip, peer->last.port, peer->last.shares};
  std::uint64_t instance = peer->last.instance;
  f->thread = std::thread([this, f, at, instance] {
    auto got = lan::FetchMakeup(at, instance, lan::kTimeOut, &f->stop);
    {
      std::lock_guard lock(f->mutex);
      f->result = std::move(got);
    }
    post([this] { takeFetch(); });
  });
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
  std::string name = fetch_->name;
  mods::MakeupSource source = fetch_->source;
  stopFetch();
  auto found = got->fault.empty() ? mods::ReadMakeup(got->text) : std::nullopt;
  if (!got->fault.empty() || !found) {
    std::string why = got->fault.empty() ? "в ответе нет состава модов"_cp : got->fault;
    return say("Не удалось получить состав модов от "_cp + name + ": " + why);
  }
  found->source = source;
  owner_.CompareMakeup(std::move(*found));
}

void TForm5::stopFetch() {
  if (!fetch_) return;
  fetch_->stop = true;
  if (fetch_->thread.joinable()) fetch_->thread.join();
  fetch_.reset();
}

// Подключиться: only a host can be joined.
void TForm5::Button2Click(ui::Control&) {
  const lan::Peer* peer = selected();
  if (!peer || peer->last.mode != lan::Mode::Server) return;
  auto ip =
      lan::JoinAddress(*peer, [&](std::uint32_t a) { return lan::Heard(a, ownAdapters_, {}); });
  owner_.JoinHost(lan::Dotted(ip), peer->last.net == lan::Net::Internet ? 1 : 0);
}

void TForm5::CodeAnswered(const mods::CodeState& state) {
  makeup_.reset();
  if (state.phase != mods::CodeState::Phase::Done || !state.withGame) return;
  makeup_ = mods::Makeup{state.code, state.archives, state.game};
  gameDigest_ = lan::GameDigest(state.game);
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
