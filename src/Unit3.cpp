#include "Unit3.h"

#include <algorithm>

#include "base/files.h"

TForm3::TForm3(ui::Services& services, Commands& owner)
    : ui::Form(services, "Form3",
               {.caption = "Сравнение модов"_cp, .clientWidth = 520, .clientHeight = 457}),
      owner_(owner),
      fetcher_([this](std::function<void()> task) { post(std::move(task)); },
               [this](lan::FetchNews news) { fetchNews(news); },
               [this](lan::FetchResult result) { fetchDone(result); }) {
  onClose = on(&TForm3::FormClose);
  showFetching(false);
}

// A fetch does not go on unseen: closed, the window cancels it as "Отмена" does.
void TForm3::FormClose(ui::Control&) { Button3Click(Button3); }

void TForm3::ShowComparison(const mods::Makeup& mine, const mods::PastedMakeup& theirs) {
  std::vector<mods::CompareRow> rows = mods::CompareMakeups(mine, theirs.makeup);
  auto place = [](int p) { return p > 0 ? std::to_string(p) : std::string(); };
  std::vector<ui::ListRow> shown;
  shown.reserve(rows.size());
  for (const auto& r : rows)
    shown.push_back({r.file, place(r.mine), place(r.theirs), mods::DifferenceText(r.difference)});
  Label1.setText("Ваш код: "_cp + mine.code + "    Код другого игрока: "_cp + theirs.makeup.code);
  Label2.setText(mods::MatchText(rows));
  Label3.setText(mods::DamageText(theirs));
  ListView1.setRows(std::move(shown));
  Theirs = theirs;
  rows_ = std::move(rows);
  showFetching(fetching_);
  show();
}

void TForm3::Button1Click(ui::Control&) { owner_.MakeLikeTheirs(Theirs.makeup); }

// The archives replaced wait for the player's word, once for all of them; without it only
// the others come.
void TForm3::Button2Click(ui::Control&) {
  auto [missing, unfit] = lan::MissingOf(rows_, Theirs.makeup, base::fileExists);
  auto replaces = std::count_if(missing.begin(), missing.end(),
                                [](const lan::Missing& m) { return !m.replaces.empty(); });
  if (replaces > 0 &&
      !services().askYesNo("Заменить архивы с другим содержимым ("_cp + std::to_string(replaces) +
                           ")? Прежние будут перенесены в папку «"_cp + lan::OldModsFolder() +
                           "»."_cp))
    std::erase_if(missing, [](const lan::Missing& m) { return !m.replaces.empty(); });
  if (missing.empty() || !Theirs.source) return;
  fetching_ = true;
  unfit_ = unfit;
  showFetching(true);
  ProgressBar1.setPosition(0);
  Label4.setText("Получение архивов…"_cp);
  fetcher_.start({Theirs.source->ip, Theirs.source->port}, lan::MakeupDigest(Theirs.makeup),
                 std::move(missing), owner_.Swarm());
}

// What was put in place stays; the archive under way leaves nothing, and the answer follows.
void TForm3::Button3Click(ui::Control&) {
  if (!fetching_) return;
  fetcher_.cancel();
  Button3.setEnabled(false);
  Label4.setText("Отмена…"_cp);
}

// Deleted at the player's word, whose click is that word: they only spare a fetch to come.
void TForm3::Button4Click(ui::Control&) {
  if (fetching_) return;
  lan::RemovePartials(partials_);
  showPartials();
}

void TForm3::fetchNews(const lan::FetchNews& news) {
  if (!fetching_) return;
  ProgressBar1.setPosition(ui::ProgressBar::partOf(news.done, news.total));
  Label4.setText(lan::NewsText(news));
}

// The list is read again, so that the archives fetched are in it, and the comparison follows.
void TForm3::fetchDone(const lan::FetchResult& result) {
  if (!fetching_) return;
  fetching_ = false;
  showFetching(false);
  if (!result.cancelled && result.fault.empty()) ProgressBar1.setPosition(ui::ProgressBar::kWhole);
  Label4.setText(lan::FetchEndText(result, unfit_));
  if (!result.fetched.empty()) listAgain();
}

// A window closed meanwhile stays closed.
void TForm3::listAgain() {
  owner_.ReadModsAgain();
  if (visible()) owner_.CompareMakeup(Theirs);
}

void TForm3::showFetching(bool on) {
  // A cut paste would leave out the mods of its lost lines.
  Button1.setEnabled(Theirs.intact && !on);
  bool shares = Theirs.source && Theirs.source->shares && Theirs.intact;
  auto none = [](const std::string&) { return false; };
  Button2.setEnabled(shares && !on && !lan::MissingOf(rows_, Theirs.makeup, none).archives.empty());
  Button3.setEnabled(on);
  Label5.setText(on || Button2.enabled()
                     ? "Проверенные части архивов, пока они приходят, получают от вас и другие "
                       "игроки."_cp
                     : std::string());
  showPartials();
}

// While a fetch runs, its own partial file is no leftover.
void TForm3::showPartials() {
  partials_ = fetching_ ? std::vector<lan::PartialLeft>() : lan::PartialsLeft();
  Label6.setText(lan::PartialsText(partials_));
  Button4.setVisible(!partials_.empty());
}
