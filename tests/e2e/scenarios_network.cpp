// This computer's address in host mode, in a network of its own (own_network.sh): d0 with
// 192.168.77.5 is its only link besides loopback.
#include "driver.h"
#include "shell.h"

using namespace e2e;

namespace {

const std::wstring kAddress = L"Адрес: ";

void addressInHostMode() {
  Launcher app;
  expectEq(app.statusText(1), L"", "no mode chosen: the section is empty");
  app.click(app.radioItem("RadioGroup1", 0));  // Сервер
  waitFor([&] { return !app.statusText(1).empty(); });
  expectEq(app.statusText(1), kAddress + L"192.168.77.5", "host mode shows the address");
  expectEq(app.statusTip(1), L"192.168.77.5 — d0", "the tooltip names the adapter");
  clearClipboard();
  app.clickStatus(1);
  expect(waitFor([] { return clipboardText() == L"192.168.77.5"; }), "a click copies the address");
  for (int mode : {1, 2}) {
    app.click(app.radioItem("RadioGroup1", mode));
    expectEq(app.statusText(1), L"", "the section empties in mode " + std::to_string(mode));
  }
  expect(app.close(), "the launcher closes");
}

}  // namespace

SCENARIO(host_address_in_own_network) { addressInHostMode(); }
SCENARIO(dpi144_host_address_in_own_network) { addressInHostMode(); }
