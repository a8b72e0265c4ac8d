// This computer's addresses in a section of the main window's status bar, while the player
// hosts: read off the window's thread when the watch starts, when the window is activated and
// every two seconds, shown as they arrive, and the first copied by a click.
#pragma once

#include <vector>

#include "base/hostaddress.h"
#include "lan/watch.h"
#include "ui/form.h"
#include "ui/statusbar.h"

class AddressStatus {
 public:
  AddressStatus(ui::Form& form, ui::StatusBar& bar, int section);

  // Off: no more readings, and the section empties.
  void watch(bool on);
  // A reading now, while on.
  void refresh() { watch_.refresh(); }
  // The first address shown to the clipboard; nothing while none is shown.
  void copyFirst();

 private:
  void show(const std::vector<base::HostAddress>& found);

  ui::Form& form_;
  ui::StatusBar& bar_;
  int section_;
  std::vector<base::HostAddress> shown_;
  lan::AddressWatch watch_;  // last: it stops before the rest is gone
};
