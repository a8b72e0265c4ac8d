#include "Unit5.h"

#include <algorithm>
#include <charconv>

#include "Unit1.h"
#include "lan/addresses.h"
#include "mods/makeup.h"
#include "servers/servers.h"

namespace {

// The hidden last text of a row, past the columns: its instance, so that a row sorted anywhere
// finds its peer.
constexpr std::size_t kInstanceCell = 5;

const std::string& instanceOf(const ui::ListView& list, int row) {
  return list.rows()[static_cast<std::size_t>(row)][kInstanceCell];
}

// The archives that an ask may name: those of the make-up as announced.
std::optional<lan::Shared> sharedOf(const std::string& text) {
  auto read = mods::ReadMakeup(text);
  if (!read || !read->intact) return std::nullopt;
  return lan::SharedOf(read->makeup);
}

}  // namespace

TForm5::TForm5(ui::Services& services)
    : ui::Form(services, "Form5",
               {.caption = "Игроки в сети"_cp, .clientWidth = 600, .clientHeight = 342}) {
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
  if (Form1) Form1->LanOpened();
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
  if (Form1) Form1->LanClosed();
}

void TForm5::Timer1Timer(ui::Timer&) {
  if (!beacon_) return;
  if (Form1) {
    lan::Announcement now = announcement();
    now.shares = CheckBox1.checked() && !now.code.empty();
    if (!(now == own_)) {
      own_ = now;
      // What is announced is answered from the first announcement on.
      auto text = makeup_ ? mods::MakeupText(*makeup_) : "";
      beacon_->share(own_.shares ? sharedOf(text) : std::nullopt);
      beacon_->setMakeup(std::move(text));
      beacon_->announce(own_);
      if (!peers_.empty()) showRows();  // the mods' column follows the own code
    }
  }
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
  if (Form1 && beacon_) Form1->LanCount(ListView1.count());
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
  if (Form1) Form1->CompareMakeup(std::move(*found));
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
  if (!peer || peer->last.mode != lan::Mode::Server || !Form1) return;
  auto ip =
      lan::JoinAddress(*peer, [&](std::uint32_t a) { return lan::Heard(a, ownAdapters_, {}); });
  join(lan::Dotted(ip), peer->last.net);
}

void TForm5::join(const std::string& address, lan::Net net) {
  int provider = Form1->RadioGroup4.itemIndex() == 1 ? 1 : 0;
  std::string file = servers::ServFile(provider);
  servers::KeepServer(file, address);
  Form1->RadioGroup1.setItemIndex(1);
  Form1->RadioGroup2.setItemIndex(net == lan::Net::Internet ? 1 : 0);
  if (Form1->RadioGroup4.itemIndex() != provider)
    Form1->RadioGroup4.setItemIndex(provider);
  else
    Form1->AddServ(file);
  const auto& items = Form1->ListBox1.items();
  auto at = std::find(items.begin(), items.end(), address);
  if (at != items.end()) Form1->ListBox1.setItemIndex(static_cast<int>(at - items.begin()));
}

void TForm5::CodeAnswered(const mods::CodeState& state) {
  makeup_.reset();
  if (state.phase != mods::CodeState::Phase::Done || !state.withGame) return;
  makeup_ = mods::Makeup{state.code, state.archives, state.game};
  gameDigest_ = lan::GameDigest(state.game);
}

lan::Announcement TForm5::announcement() const {
  lan::Announcement a;
  int mode = Form1->RadioGroup1.itemIndex(), net = Form1->RadioGroup2.itemIndex();
  if (mode >= 0 && mode <= 2) a.mode = static_cast<lan::Mode>(mode + 1);
  if (net >= 0 && net <= 1) a.net = static_cast<lan::Net>(net + 1);
  if (makeup_) a.code = makeup_->code, a.gameDigest = gameDigest_;
  a.computer = Form1->CompStr;
  a.player = ProfilePlayer(Form1->ComboBox2.text(), Form1->ComboBox2.items());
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
