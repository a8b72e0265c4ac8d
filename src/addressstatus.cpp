#include "addressstatus.h"

#include "lan/addresses.h"

AddressStatus::AddressStatus(ui::Form& form, ui::StatusBar& bar, int section)
    : form_(form),
      bar_(bar),
      section_(section),
      watch_([this] { return form_.services().hostAddresses(); },
             [this](std::vector<base::HostAddress> found) {
               form_.post([this, found] { show(found); });
             }) {}

void AddressStatus::watch(bool on) {
  watch_.setActive(on);
  if (on) return;
  shown_.clear();
  bar_.setSection(section_, "", "");
}

void AddressStatus::copyFirst() {
  if (!shown_.empty()) form_.services().copyText(lan::Dotted(shown_.front().ip));
}

// A reading posted before the watch stopped shows nothing.
void AddressStatus::show(const std::vector<base::HostAddress>& found) {
  if (!watch_.active()) return;
  shown_ = lan::HostOrder(found);
  bar_.setSection(section_, lan::AddrText(shown_), lan::AddrTip(shown_));
}
