#include "Unit6.h"

#include <algorithm>

#include "mods/modset.h"

TForm6::TForm6(ui::Services& services, Commands& owner)
    : ui::Form(services, "Form6",
               {.caption = "Наборы модов"_cp, .clientWidth = 520, .clientHeight = 330}),
      owner_(owner) {}

void TForm6::ShowSets() {
  Label1.setText("");
  showSets("");
  show();
}

void TForm6::showSets(const std::string& selected) {
  KeptSets now = owner_.Sets();
  if (!now.note.empty()) Label1.setText(now.note);
  sets_ = std::move(now.sets);
  std::vector<ui::ListRow> rows;
  for (const auto& set : sets_)
    rows.push_back({set.name, set.makeup.code, mods::SetArchivesText(set)});
  ListView1.setRows(std::move(rows));
  for (int i = 0; i < ListView1.count(); ++i)
    if (mods::FoldCase(ListView1.cell(i, 0)) == mods::FoldCase(selected)) ListView1.setItemIndex(i);
}

// A row is found by its set's name, which no other set has: the rows may be sorted.
const mods::KeptSet* TForm6::selected() {
  int i = ListView1.itemIndex();
  if (i >= 0)
    for (const auto& set : sets_)
      if (set.name == ListView1.cell(i, 0)) return &set;
  Label1.setText("Выберите набор модов в списке."_cp);
  return nullptr;
}

// The selected set's name goes into the field, to be renamed from there.
void TForm6::ListView1Select(ui::Control&) {
  int i = ListView1.itemIndex();
  if (i >= 0) Edit1.setText(ListView1.cell(i, 0));
}

void TForm6::ListView1KeyDown(ui::Control& Sender, ui::Key& Key, bool) {
  if (Key != ui::Key::Enter) return;
  Button1Click(Sender);
  Key = ui::Key::None;
}

// The set changed is selected after, or after a refusal the one selected before.
void TForm6::keep(mods::SetsChange change, const std::string& done) {
  int i = ListView1.itemIndex();
  std::string name = change.name, before = i >= 0 ? ListView1.cell(i, 0) : "";
  auto kept = owner_.KeepSets(std::move(change));
  Label1.setText(kept.saved && kept.text.empty() ? done : kept.text);
  showSets(kept.saved ? name : before);
}

void TForm6::Button1Click(ui::Control&) {
  if (const mods::KeptSet* set = selected()) Label1.setText(owner_.ChooseSet(*set));
}

// Only a list whose code is known is kept: the set carries the make-up it had.
void TForm6::Button2Click(ui::Control&) {
  ShownMods shown = owner_.Mods();
  keep(mods::KeepSet(owner_.Sets().sets, Edit1.text(), shown.list,
                     shown.makeup.value_or(mods::Makeup{})),
       "Список модов сохранён как набор модов."_cp);
}

void TForm6::Button3Click(ui::Control&) {
  if (const mods::KeptSet* set = selected())
    keep(mods::RenameSet(owner_.Sets().sets, set->name, Edit1.text()),
         "Набор модов переименован."_cp);
}

void TForm6::Button4Click(ui::Control&) {
  const mods::KeptSet* set = selected();
  if (!set || !services().askYesNo("Удалить набор модов «"_cp + set->name + "»?"_cp)) return;
  keep(mods::DeleteSet(owner_.Sets().sets, set->name), "Набор модов удалён."_cp);
}

void TForm6::Button5Click(ui::Control&) {
  if (const mods::KeptSet* set = selected()) {
    services().copyText(mods::SetMakeupText(*set));
    Label1.setText("Состав набора модов «"_cp + set->name + "» скопирован в буфер обмена."_cp);
  }
}

void TForm6::Button6Click(ui::Control&) {
  std::optional<std::string> text = services().pasteText();
  keep(mods::KeepMakeup(owner_.Sets().sets, Edit1.text(), text.value_or("")),
       "Состав из буфера обмена сохранён как набор модов."_cp);
}
