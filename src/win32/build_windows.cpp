// The tree build: a peer for a form and each of its controls, parents before children and
// siblings in their tab order, so that creation order is the tab order. A form's and a tab
// page's peers make their controls' windows at their first showing.
#include <algorithm>

#include "ui/button.h"
#include "ui/edit.h"
#include "ui/lists.h"
#include "ui/listview.h"
#include "ui/radiogroup.h"
#include "ui/statusbar.h"
#include "win32/peers_internal.h"

namespace win32 {

namespace {

// The cast is unchecked: it holds because makeAnyPeer picks C by the control's own kind().
template <class C>
C& as(ui::Control& c) {
  return static_cast<C&>(c);
}

// The cast type selects the makePeer overload. A new kind needs its case here, since build() calls
// hwnd() on the result at once.
PeerPtr makeAnyPeer(ui::Control& c, HWND parent, const Look& look) {
  switch (c.kind()) {
    case ui::Kind::Form: return makePeer(as<ui::Form>(c), look);
    case ui::Kind::PageControl: return makePeer(as<ui::PageControl>(c), parent, look);
    case ui::Kind::TabSheet: return makePeer(as<ui::TabSheet>(c), parent, look);
    case ui::Kind::GroupBox: return makePeer(as<ui::GroupBox>(c), parent, look);
    case ui::Kind::RadioGroup: return makePeer(as<ui::RadioGroup>(c), parent, look);
    case ui::Kind::Button: return makePeer(as<ui::Button>(c), parent, look);
    case ui::Kind::CheckBox: return makePeer(as<ui::CheckBox>(c), parent, look);
    case ui::Kind::Label: return makePeer(as<ui::Label>(c), parent, look);
    case ui::Kind::Edit: return makePeer(as<ui::Edit>(c), parent, look);
    case ui::Kind::ComboBox: return makePeer(as<ui::ComboBox>(c), parent, look);
    case ui::Kind::ListBox: return makePeer(as<ui::ListBox>(c), parent, look);
    case ui::Kind::CheckListBox: return makePeer(as<ui::CheckListBox>(c), parent, look);
    case ui::Kind::StatusBar: return makePeer(as<ui::StatusBar>(c), parent, look);
    case ui::Kind::ListView: return makePeer(as<ui::ListView>(c), parent, look);
  }
  return nullptr;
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
