#include "Unit3.h"

#include "Unit1.h"

TForm3::TForm3(ui::Services& services)
    : ui::Form(services, "Form3",
               {.caption = "Сравнение модов"_cp, .clientWidth = 520, .clientHeight = 353}) {
  Button1.onClick = [this](ui::Control& s) { Button1Click(s); };
}

void TForm3::ShowComparison(const mods::Makeup& mine, const mods::PastedMakeup& theirs) {
  std::vector<mods::CompareRow> rows = mods::CompareMakeups(mine, theirs.makeup);
  auto place = [](int p) { return p > 0 ? std::to_string(p) : std::string(); };
  std::vector<ui::ListRow> shown;
  shown.reserve(rows.size());
  for (const auto& r : rows)
    shown.push_back({r.file, place(r.mine), place(r.theirs), mods::DifferenceText(r.difference)});
  Label1.setText("Ваш код: "_cp + mine.code + "    Код другого игрока: "_cp + theirs.makeup.code);
  Label2.setText(mods::MatchText(rows));
  Label3.setText(theirs.intact ? std::string()
                               : "Список повреждён или неполон: его код не сходится"_cp);
  ListView1.setRows(std::move(shown));
  // A cut paste would leave out the mods of its lost lines.
  Button1.setEnabled(theirs.intact);
  Theirs = theirs;
  show();
}

void TForm3::Button1Click(ui::Control&) { Form1->LikeTheirs(Theirs.makeup); }
