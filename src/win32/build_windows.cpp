// The tree build: a peer for a form and each of its controls, parents before children and
// siblings in their tab order, so that creation order is the tab order. A form's and a tab
// page's peers make their controls' windows at their first showing.
#include <algorithm>
#include <stdexcept>
#include <string>

#include "win32/peers_internal.h"

namespace win32 {

namespace {

PeerPtr makeAnyPeer(ui::Control& c, HWND parent, const Look& look) {
  for (const auto* peers : {&kContainerPeers, &kButtonPeers, &kTextPeers, &kListPeers,
                            &kStatusBarPeers, &kListViewPeers, &kProgressPeers})
    for (const KindPeer& peer : *peers)
      if (peer.kind == c.kind()) return peer.make(c, parent, look);
  // A kind whose peer file's list is missing from the lists above.
  throw std::logic_error(c.name() + ": no peer for its kind");
}

void build(ui::Control& c, HWND parent, const Look& look,
           std::vector<std::unique_ptr<ui::Peer>>& peers) {
  auto peer = makeAnyPeer(c, parent, look);
  // Read before the move below, which leaves peer empty.
  HWND container = peer->hwnd();
  peers.push_back(std::move(peer));
  // The descent stops at a form or tab page, whose own peer makes the children later; going on
  // here would make them twice.
  if (c.kind() != ui::Kind::Form && c.kind() != ui::Kind::TabSheet)
    buildChildren(c, container, look, peers);
}

}  // namespace

void buildChildren(ui::Control& c, HWND container, const Look& look,
                   std::vector<std::unique_ptr<ui::Peer>>& peers) {
  // A copy, so that sorting leaves the control's own child order alone.
  std::vector<ui::Control*> children = c.children();
  std::stable_sort(children.begin(), children.end(), [](ui::Control* a, ui::Control* b) {
    // A negative tab order counts as 1 << 30 and goes last; the stable sort keeps equal keys in
    // child order. Orders 2, -1, 0, -1 thus become 0, 2, -1, -1, with the two -1 controls as they
    // stood.
    auto key = [](ui::Control* x) { return x->tabOrder() < 0 ? 1 << 30 : x->tabOrder(); };
    return key(a) < key(b);
  });
  for (ui::Control* child : children) build(*child, container, look, peers);
}

// The form has no parent window, hence the nullptr. The result holds the form's peer alone,
// because build() does not descend into a form.
std::vector<std::unique_ptr<ui::Peer>> buildWindows(ui::Form& form, const Look& look) {
  std::vector<std::unique_ptr<ui::Peer>> peers;
  build(form, nullptr, look, peers);
  return peers;
}

}  // namespace win32
