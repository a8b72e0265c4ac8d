#include "Unit2.h"

#include "base/files.h"
#include "base/textlist.h"

TForm2::TForm2(ui::Services& services, Commands& owner)
    : ui::Form(services, "Form2",
               {.caption = "Добавить/удалить сервер"_cp, .clientWidth = 288, .clientHeight = 232}),
      owner_(owner) {
  onShow = on(&TForm2::FormShow);
  onClose = on(&TForm2::FormClose);
}

void TForm2::FormShow(ui::Control&) {
  // A read error is reported and the editor still opens, empty and with nothing to change.
  base::Lines lines;
  listRead_ = false;
  guard([&] {
    if (base::fileExists(ListFile)) lines = base::loadLines(ListFile);
    listRead_ = true;
  });
  ListBox1.setItems(std::move(lines));
  Button1.setEnabled(listRead_);
  Button2.setEnabled(listRead_);
}

void TForm2::Button1Click(ui::Control&) {
  if (ListBox1.itemIndex() != -1) ListBox1.remove(ListBox1.itemIndex());
}

void TForm2::Button2Click(ui::Control&) {
  if (!Edit1.text().empty()) ListBox1.add(Edit1.text());
}

void TForm2::FormClose(ui::Control&) {
  if (listRead_) base::saveLines(ListFile, ListBox1.items());
  // Only a written list ends the handshake: while a failed write is reported, and after it,
  // the main window stays disabled and the editor open.
  Closed = true;
  owner_.TakeInputAgain();
}

void TForm2::Edit1KeyDown(ui::Control& Sender, ui::Key& Key, bool) {
  if (Key != ui::Key::Enter) return;
  // A list that could not be read takes no change, by key or by button.
  if (Button2.enabled()) Button2Click(Sender);
  Key = ui::Key::None;
}

void TForm2::ListBox1KeyDown(ui::Control& Sender, ui::Key& Key, bool) {
  if (Key != ui::Key::Delete) return;
  if (Button1.enabled()) Button1Click(Sender);
  Key = ui::Key::None;
}
