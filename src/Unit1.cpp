#include "Unit1.h"

#include <algorithm>
#include <utility>

#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "base/files.h"
#include "base/integer.h"
#include "base/textlist.h"
#include "lan/swarm.h"
#include "launch/stats.h"
#include "mods/mods.h"
#include "mods/overlap.h"
#include "profiles/profiles.h"

namespace {

// The launch-mode enable matrix, one column per mode, in the order the handler sets them:
// GroupBox1, Button7, ListBox1, RadioGroup3, RadioGroup2.
constexpr bool kEnableMatrix[3][5] = {
    {false, false, false, true, true},    // server
    {true, true, true, false, true},      // join
    {false, false, false, false, false},  // single
};

// The players' section of the status bar.
constexpr cp1251::Text kLanClosed = "Игроки в сети…"_cp;
constexpr cp1251::Text kLanTip = "Другие игроки в локальной сети. Щелчок открывает окно"_cp;

std::vector<ui::CheckEntry> entriesOf(const std::vector<mods::Mod>& list) {
  std::vector<ui::CheckEntry> entries;
  for (const auto& mod : list) entries.push_back({mod.name, mod.checked});
  return entries;
}

}  // namespace

TForm1::TForm1(ui::Services& services)
    : ui::Form(services, "Form1", {.caption = "Zandrel", .clientWidth = 494, .clientHeight = 292}),
      session_([this](std::function<void()> task) { post(std::move(task)); }, *this) {
  onCreate = on(&TForm1::FormCreate);
  onClose = on(&TForm1::FormClose);
  onActivate = on(&TForm1::FormActivate);
  Edit2.setEnabled(false);
  StatusBar1.setSection(LanSection, kLanClosed, kLanTip);
}

std::vector<ui::MenuItem> TForm1::modSetMenu(bool giveBack) {
  std::vector<ui::MenuItem> menu = {
      {"Копировать код"_cp, on(&TForm1::CopyCodeClick)},
      {"Копировать состав модов"_cp, on(&TForm1::CopyMakeupClick)},
      {"Сравнить с составом из буфера обмена"_cp, on(&TForm1::CompareMakeupClick)},
      {"Пересчитать код"_cp, on(&TForm1::RecountCodeClick)},
      {"Наборы модов…"_cp, on(&TForm1::SetsClick)},
  };
  if (giveBack) menu.push_back({"Вернуть мои моды"_cp, on(&TForm1::GiveBackClick)});
  return menu;
}

std::vector<ui::MenuItem> TForm1::modListMenu(bool giveBack) {
  std::vector<ui::MenuItem> menu = modSetMenu(giveBack);
  menu.push_back({"Файлы мода…"_cp, on(&TForm1::ModFilesClick)});
  return menu;
}

void TForm1::followSets() {
  bool giveBack = mods::LastBeforeTheirs(sets_.sets()) != nullptr;
  StatusBar1.popupMenu = modSetMenu(giveBack);
  CheckListBox1.popupMenu = modListMenu(giveBack);
}

// Each step, and each line of the settings, stands on its own: a failure is reported and
// start-up goes on, so that one bad line costs no other setting.
void TForm1::FormCreate(ui::Control&) {
  CompStr = CompName();
  TodayStr = DateStr();
  CheckBox1.setText("Добавить дату ("_cp + TodayStr + ")");
  CheckBox2.setText("Добавить имя компьютера ("_cp + CompStr + ")");
  // The game's own archive tells a game folder.
  if (!base::fileExists(mods::kGameArchive)) {
    services().showMessage("Игра не найдена или имеет несовместимую версию"_cp);
    services().exitProcess(0);
  }
  session_.trustKeptDigests();
  session_.hold();
  guard([&] { ReadModsAgain(); });
  Timer4.setEnabled(true);
  restoreChoices();
  guard([&] {
    for (int slot = 1; slot <= 8; ++slot) ProfNames(slot);
  });
}

void TForm1::restoreChoices() {
  if (!base::fileExists(settings::kFile)) {
    services().showMessage("Файл конфигурации не найден"_cp);
    return;
  }
  base::Lines lines;
  if (!guard([&] { lines = base::loadLines(settings::kFile); })) {
    unreadChoices_ = savedChoices();
    return;
  }
  for (int number : settings::kReadOrder) {
    if (number >= static_cast<int>(lines.size())) {
      report(base::listIndexError(number).what());
      return;
    }
    guard([&] { restoreLine(number, lines[number]); });
  }
}

void TForm1::restoreLine(int number, const std::string& line) {
  // Exactly "1" checks a box; anything else leaves it as it is.
  auto check = [&](ui::CheckBox& box) {
    if (line == "1") box.setChecked(true);
  };
  // The radio groups' and the check boxes' setters run their click handlers, which enable
  // and fill the controls that depend on them.
  switch (number) {
    case settings::kMode: return RadioGroup1.setItemIndex(base::StrToInt(line));
    case settings::kNetwork: return RadioGroup2.setItemIndex(base::StrToInt(line));
    case settings::kExportStats: return RadioGroup3.setItemIndex(base::StrToInt(line));
    case settings::kProfile: return ComboBox2.setText(line);
    case settings::kProvider: return RadioGroup4.setItemIndex(line == servers::ServFile(0) ? 0 : 1);
    case settings::kTimeout: return Edit1.setText(line);
    case settings::kAddDate: return check(CheckBox1);
    case settings::kAddName: return check(CheckBox2);
    case settings::kAddText: return check(CheckBox3);
    case settings::kText: return Edit2.setText(line);
  }
}

// The launch tab's choices as choices() reads them, and what the settings keep besides.
settings::Choices TForm1::savedChoices() {
  launch::Choices now = choices();
  return {.mode = now.mode,
          .network = now.network,
          .exportStats = now.exportStats,
          .profile = std::move(now.profile),
          .server = ListBox1.itemIndex(),
          .provider = RadioGroup4.itemIndex(),
          .timeout = std::move(now.timeout),
          .addDate = CheckBox1.checked(),
          .addName = CheckBox2.checked(),
          .addText = CheckBox3.checked(),
          .text = Edit2.text()};
}

// A config.cfg that could not be read at start keeps the player's settings unless the player
// chose anew: the window's values then are only the design's.
void TForm1::FormClose(ui::Control&) {
  session_.keepDigests();
  if (unreadChoices_ && savedChoices() == *unreadChoices_) return;
  base::saveLines(settings::kFile, settings::ConfigLines(savedChoices()));
}

void TForm1::RadioGroup1Click(ui::Control&) {
  int mode = RadioGroup1.itemIndex();
  if (mode < 0 || mode > 2) return;
  ui::Control* controls[] = {&GroupBox1, &Button7, &ListBox1, &RadioGroup3, &RadioGroup2};
  for (int i = 0; i < 5; ++i) controls[i]->setEnabled(kEnableMatrix[mode][i]);
  addresses_.watch(mode == 0);
}

void TForm1::Label3Click(ui::Control&) { services().showMessage("Чо тыкаешь везде?"_cp); }

void TForm1::ListBox1KeyPress(ui::Control& Sender, char& Key) {
  if (Key == '\r') Button9Click(Sender);
}

// The choices as the controls hold them. Timer2Timer recomputes the launch button's line only
// when a control's state has changed since its last tick (the form's revision): a choice kept
// outside a control must call touch() when it changes, or the button goes on showing the old
// line.
launch::Choices TForm1::choices() {
  launch::Choices c;
  c.mode = RadioGroup1.itemIndex();
  c.network = RadioGroup2.itemIndex();
  c.exportStats = RadioGroup3.itemIndex();
  c.exportEnabled = RadioGroup3.enabled();
  c.profile = ComboBox2.text();
  c.timeout = Edit1.text();
  if (ListBox1.itemIndex() != -1) c.server = ListBox1.item(ListBox1.itemIndex());
  c.xmlName = XmlName;
  return c;
}

std::string TForm1::ParStr() { return launch::ParStr(choices()); }

void TForm1::ProfNames(int slot) {
  if (auto item = profiles::ProfEntry(slot)) ComboBox2.addItem(*item);
}

std::optional<launch::Choices> TForm1::launchChoices() {
  launch::Choices c = choices();
  if (launch::Complete(c)) return c;
  services().showMessage("Проверьте все параметры запуска"_cp);
  return std::nullopt;
}

void TForm1::Button9Click(ui::Control&) {
  if (auto c = launchChoices()) startGame(launch::ParStr(*c));
}

void TForm1::CopyParamsClick(ui::Control&) { services().copyText(ParStr()); }

void TForm1::DesktopShortcutClick(ui::Control&) {
  auto c = launchChoices();
  if (!c) return;
  std::string name =
      launch::ShortcutName(c->mode, RadioGroup1.items()[c->mode], RadioGroup2.items()[c->network]);
  if (services().desktopHas(name) &&
      !services().askYesNo("На рабочем столе уже есть ярлык \""_cp + name + "\". Заменить его?"_cp))
    return;
  services().createShortcut(name, launch::kGameFile, launch::ParStr(*c));
}

void TForm1::Button8Click(ui::Control&) { startGame(launch::kSetupParams); }

void TForm1::startGame(const std::string& params) {
  if (auto reason = services().shellOpen(*this, launch::kGameFile, params))
    services().showMessage("Не удалось запустить "_cp + launch::kGameFile + ": " + *reason);
}

std::string TForm1::DateStr() { return launch::FlipDate(services().shortDate()); }

std::string TForm1::CompName() { return launch::CompNameText(services().computerName()); }

void TForm1::CheckBox3Click(ui::Control&) { Edit2.setEnabled(CheckBox3.checked()); }

// The tick only reads controls and joins short texts, and only when a control changed since
// the last one: the result is the same as long as its inputs are.
void TForm1::Timer2Timer(ui::Timer&) {
  if (revision() == previewRevision_) return;
  XmlName = launch::XmlStr(CheckBox1.checked(), CheckBox2.checked(), CheckBox3.checked(),
                           Edit2.text(), TodayStr, CompStr);
  Label2.setText(XmlName);
  Button9.setText("Запуск\r("_cp + ParStr() + ")");
  previewRevision_ = revision();
}

void TForm1::AddServ(const std::string& fileName) {
  if (!base::fileExists(fileName)) {
    services().showMessage("Файл не найден: "_cp + fileName);
    return;
  }
  ListBox1.setItems(base::loadLines(fileName));
  GroupBox1.setText(servers::ServCaption(fileName));
}

void TForm1::RadioGroup4Click(ui::Control&) { AddServ(servers::ServFile(RadioGroup4.itemIndex())); }

void TForm1::Button7Click(ui::Control&) {
  // An editor still open after a failed write keeps its file, so that its entries never
  // reach the other provider's file.
  if (!Form2->visible()) Form2->ListFile = servers::ServFile(RadioGroup4.itemIndex());
  Form2->show();
  setEnabled(false);
  Form2->Closed = false;
  Timer1.setEnabled(true);
}

// Before the editor hides, as a modal window's owner does, so that Windows gives the
// foreground to this window rather than another program's. Timer1 still ends the handshake.
void TForm1::TakeInputAgain() { setEnabled(true); }

void TForm1::Timer1Timer(ui::Timer&) {
  if (!Form2->Closed) return;
  setEnabled(true);
  // Stopped before the reload, so that a message it shows meets no further tick.
  Timer1.setEnabled(false);
  int provider = RadioGroup4.itemIndex();
  if (provider == 0 || provider == 1) AddServ(servers::ServFile(provider));
}

void TForm1::Replace(int a, int b) {
  CheckListBox1.exchange(a, b);
  CheckListBox1.setItemIndex(b);
}

void TForm1::Button1Click(ui::Control&) {
  int i = CheckListBox1.itemIndex();
  if (i <= 0) return;
  Replace(i, i - 1);
  modsChanged();
}

void TForm1::Button2Click(ui::Control&) {
  int i = CheckListBox1.itemIndex();
  if (i == -1 || i == CheckListBox1.count() - 1) return;
  Replace(i, i + 1);
  modsChanged();
}

void TForm1::CheckListBox1KeyDown(ui::Control& Sender, ui::Key& Key, bool Alt) {
  if (!Alt || (Key != ui::Key::Up && Key != ui::Key::Down)) return;
  if (Key == ui::Key::Up)
    Button1Click(Sender);
  else
    Button2Click(Sender);
  Key = ui::Key::None;
}

// The same as that many single steps up or down: the entries between shift by one place.
void TForm1::CheckListBox1DragDrop(ui::Control&, int From, int To) {
  int n = CheckListBox1.count();
  if (From < 0 || From >= n || To < 0 || To >= n) return;
  CheckListBox1.move(From, To);
  CheckListBox1.setItemIndex(To);
  modsChanged();
}

void TForm1::checkAll(bool on) {
  for (int i = 0; i < CheckListBox1.count(); ++i) CheckListBox1.setChecked(i, on);
  modsChanged();
}

void TForm1::Button3Click(ui::Control&) { checkAll(true); }

void TForm1::Button4Click(ui::Control&) { checkAll(false); }

void TForm1::Button5Click(ui::Control&) { ReadModsAgain(); }

// Cleared first: a "patch" that cannot be read is reported and leaves the list empty, and the
// code then follows the empty list.
void TForm1::ReadModsAgain() {
  CheckListBox1.clear();
  std::vector<std::string> unnamed;
  bool loaded = guard([&] { CheckListBox1.setEntries(entriesOf(mods::FolderMods(unnamed))); });
  modsChanged();
  if (loaded && !unnamed.empty()) services().showMessage(mods::UnnamedText(unnamed));
}

// The saved list is the one shown: the code loses its mark of a list not saved.
void TForm1::Button6Click(ui::Control&) {
  base::saveFile(mods::kPatchFile, mods::PatchStr(modList()));
  modsChanged();
}

std::vector<mods::Mod> TForm1::modList() const {
  std::vector<mods::Mod> list;
  for (const auto& e : CheckListBox1.entries()) list.push_back({e.text, e.checked});
  return list;
}

void TForm1::CheckListBox1ClickCheck(ui::Control&) { modsChanged(); }

void TForm1::modsChanged() {
  session_.listChanged(modList(), shownMod());
  showMarks();
}

std::string TForm1::shownMod() { return Form4 && Form4->visible() ? Form4->ModName : ""; }

// Until the headers are read anew, each mod keeps its mark while it is checked.
void TForm1::showMarks() {
  std::vector<std::string> notes;
  for (const auto& e : CheckListBox1.entries()) {
    const mods::Mark* mark = e.checked ? session_.mark(e.text) : nullptr;
    notes.push_back(!mark        ? ""
                    : mark->read ? mods::SharedNote(mark->shared)
                                 : UnreadNote(mark->error));
  }
  CheckListBox1.setNotes(notes);
}

// The sets file is read once the window shows, for the menus.
void TForm1::Timer4Timer(ui::Timer&) {
  Timer4.setEnabled(false);
  session_.release();
  followSets();
}

void TForm1::filesRead(const mods::FilesView& view) { Form4->FilesRead(view); }

void TForm1::ModFilesClick(ui::Control&) {
  int i = CheckListBox1.itemIndex();
  if (i < 0) return;
  Form4->ShowMod(CheckListBox1.itemText(i));
  Form4->show();
  session_.filesShown(modList(), shownMod());
  showMarks();
}

// The progress shows once a computation has taken 100 ms, and at most ten times a second.
void TForm1::Timer3Timer(ui::Timer&) {
  mods::CodeState progress = session_.progress();
  StatusBar1.setSection(CodeSection, mods::CodeText(progress), mods::CodeTip(progress));
}

void TForm1::codeStarted() {
  makeup_.reset();
  Timer3.setEnabled(true);
}

void TForm1::codeAnswered(const mods::CodeState& state) {
  Timer3.setEnabled(false);
  if (state.phase == mods::CodeState::Phase::Done)
    makeup_ = mods::Makeup{state.code, state.archives, state.game};
  StatusBar1.setSection(CodeSection, mods::CodeText(state), mods::CodeTip(state));
  if (Form5) Form5->CodeAnswered(state);
}

void TForm1::makeupReady(const mods::CodeState& state, const mods::PastedMakeup* theirs) {
  std::string failed = "Состав модов не собран: "_cp + mods::CodeFailure(state);
  if (state.phase == mods::CodeState::Phase::Failed && std::exchange(joining_, false))
    return Form5->TheirModsTaken(failed + ".");
  if (state.phase == mods::CodeState::Phase::Failed) return services().showMessage(failed);
  mods::Makeup mine{state.code, state.archives, state.game};
  if (theirs) return Form3->ShowComparison(mine, *theirs);
  services().copyText(mods::MakeupText(mine));
}

void TForm1::FormActivate(ui::Control&) { addresses_.refresh(); }

void TForm1::StatusBar1Click(ui::Control& Sender, int Section) {
  if (Section == CodeSection) CopyCodeClick(Sender);
  if (Section == AddressSection) addresses_.copyFirst();
  if (Section == LanSection) LanClick(Sender);
}

void TForm1::CopyCodeClick(ui::Control&) {
  if (!session_.code().empty()) services().copyText(session_.code());
}

// For a player who suspects a change that kept an archive's size and last write.
void TForm1::RecountCodeClick(ui::Control&) { session_.recount(modList()); }

void TForm1::CopyMakeupClick(ui::Control&) { session_.copyMakeup(modList()); }

// Nothing changes until a make-up is found: no file, no list.
void TForm1::CompareMakeupClick(ui::Control&) {
  std::optional<std::string> text = services().pasteText();
  std::optional<mods::PastedMakeup> found = text ? mods::ReadMakeup(*text) : std::nullopt;
  if (found) return CompareMakeup(std::move(*found));
  services().showMessage(
      "В буфере обмена нет состава модов.\r\nДругой игрок копирует его командой «Копировать "
      "состав модов» в меню списка модов или кода в строке состояния."_cp);
}

void TForm1::CompareMakeup(mods::PastedMakeup theirs) {
  session_.compareMakeup(modList(), std::move(theirs));
}

void TForm1::LanClick(ui::Control&) {
  if (Form5) Form5->show();
}

void TForm1::SetsClick(ui::Control&) {
  if (Form6) Form6->ShowSets();
}

void TForm1::GiveBackClick(ui::Control&) {
  const mods::KeptSet* set = mods::LastBeforeTheirs(sets_.sets());
  if (!set) return;
  givingBack_ = *set;
  reading_ =
      lan::ReadingFor(*set, set->name == joinedSet_ ? joinedAside_ : std::vector<lan::KeptAside>{},
                      base::fileExists);
  if (reading_.aside.empty())
    return giveBack(lan::ComebacksOf(*set, reading_, {}, base::fileExists));
  session_.digestFiles(reading_.files());
}

void TForm1::filesDigested(const mods::CodeState& state) {
  if (!givingBack_) return;
  if (state.phase != mods::CodeState::Phase::Done) {
    givingBack_.reset();
    modsChanged();
    return services().showMessage("Мои моды не возвращены: "_cp + mods::CodeFailure(state) + ".");
  }
  giveBack(lan::ComebacksOf(*givingBack_, reading_, state.archives, base::fileExists));
}

void TForm1::giveBack(const std::vector<lan::Comeback>& comebacks) {
  mods::KeptSet set = std::move(*givingBack_);
  givingBack_.reset();
  if (!comebacks.empty() && services().askYesNo(lan::ComebackQuestion(comebacks)))
    if (std::string fault = lan::BringBack(comebacks); !fault.empty())
      services().showMessage(fault);
  ReadModsAgain();
  mods::ChosenSet chosen = mods::ChooseSet(set, modList());
  CheckListBox1.setEntries(entriesOf(chosen.list));
  Button6Click(Button6);
  if (!chosen.missing.empty()) services().showMessage(mods::ChosenText(set, chosen));
}

KeptSets TForm1::Sets() { return {sets_.sets(), sets_.takeNote()}; }

mods::KeptSetsFile::Kept TForm1::KeepSets(mods::SetsChange change) {
  auto kept = sets_.keep(std::move(change));
  followSets();
  return kept;
}

std::string TForm1::ChooseSet(const mods::KeptSet& set) {
  mods::ChosenSet chosen = mods::ChooseSet(set, modList());
  CheckListBox1.setEntries(entriesOf(chosen.list));
  modsChanged();
  return mods::ChosenText(set, chosen);
}

ShownMods TForm1::Mods() const { return {modList(), makeup_}; }

MainChoices TForm1::Choices() const {
  return {.mode = RadioGroup1.itemIndex(),
          .network = RadioGroup2.itemIndex(),
          .provider = RadioGroup4.itemIndex(),
          .player = ProfilePlayer(ComboBox2.text(), ComboBox2.items()),
          .computer = CompStr};
}

void TForm1::JoinHost(const std::string& address, int network) {
  int provider = RadioGroup4.itemIndex() == 1 ? 1 : 0;
  std::string file = servers::ServFile(provider);
  servers::KeepServer(file, address);
  RadioGroup1.setItemIndex(1);
  RadioGroup2.setItemIndex(network == 1 ? 1 : 0);
  if (RadioGroup4.itemIndex() != provider)
    RadioGroup4.setItemIndex(provider);
  else
    AddServ(file);
  const auto& items = ListBox1.items();
  auto at = std::find(items.begin(), items.end(), address);
  if (at != items.end()) ListBox1.setItemIndex(static_cast<int>(at - items.begin()));
}

void TForm1::LanOpened() {
  LanCount(0);
  session_.withGame(true, modList());
}

void TForm1::LanClosed() {
  session_.withGame(false, modList());
  StatusBar1.setSection(LanSection, kLanClosed, kLanTip);
}

void TForm1::LanCount(int count) {
  StatusBar1.setSection(LanSection, "В сети: "_cp + std::to_string(count), kLanTip);
}

std::vector<mods::KnownPieces> TForm1::KeptPieceLists() const { return session_.keptPieceLists(); }

void TForm1::KeepPieceLists(const std::vector<mods::KnownPieces>& lists) {
  session_.keepPieceLists(lists);
}

// Made at the first ask, and kept for the run: what was fetched goes on being passed on.
std::shared_ptr<lan::Swarm> TForm1::Swarm() {
  if (!swarm_) swarm_ = std::make_shared<lan::Swarm>();
  return swarm_;
}

void TForm1::MakeLikeTheirs(const mods::Makeup& theirs) { session_.likeTheirs(modList(), theirs); }

void TForm1::likedTheirs(const std::vector<mods::Mod>& list) {
  CheckListBox1.setEntries(entriesOf(list));
  if (std::exchange(joining_, false)) return tookTheirs();
  modsChanged();
  if (Form3->visible()) CompareMakeup(Form3->Theirs);
}

void TForm1::TakeTheirMods(TheirMods mods) {
  joinedSet_ = std::move(mods.kept);
  joinedAside_ = std::move(mods.aside);
  ReadModsAgain();
  session_.likeTheirs(modList(), std::move(mods.theirs));
  joining_ = true;  // after: a list like theirs that it overtook was another's
}

// A list that could not be saved is not shown as the code's: the players' window puts the
// folder back first, then the list as it was.
void TForm1::tookTheirs() {
  std::string fault;
  try {
    base::saveFile(mods::kPatchFile, mods::PatchStr(modList()));
  } catch (const std::exception& e) {
    fault = "Список модов не сохранён: "_cp + e.what();
  }
  if (fault.empty()) {
    modsChanged();
    if (Form3->visible()) CompareMakeup(Form3->Theirs);
  }
  Form5->TheirModsTaken(fault);
}

void TForm1::ShowMods(const std::vector<mods::Mod>& list) {
  CheckListBox1.setEntries(entriesOf(list));
  modsChanged();
}

// A change of the list meanwhile is the player's newer word: Вернуть мои моды gives way to it.
void TForm1::overtaken() {
  givingBack_.reset();
  if (std::exchange(joining_, false))
    Form5->TheirModsTaken("Список модов изменился во время подключения."_cp);
}
