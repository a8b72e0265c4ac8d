// Both windows' design as the player sees it: every control inside the part of its parent that
// the window shows, no two siblings on top of each other, the tab order as the declaration order
// and every control named after its kind. And a control declared above its parent stops the
// window's construction with its name, instead of corrupting memory.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <functional>
#include <new>
#include <numeric>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "launcher.h"

namespace {

// A rectangle as its edges, in one container's client coordinates.
struct Box {
  int left, top, right, bottom;
};

Box boxOf(ui::Rect r) { return {r.left, r.top, r.left + r.width, r.top + r.height}; }

Box shifted(Box b, int dx, int dy) {
  return {b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
}

Box common(Box a, Box b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
          std::min(a.bottom, b.bottom)};
}

bool inside(Box b, Box area) {
  return b.left >= area.left && b.top >= area.top && b.right <= area.right &&
         b.bottom <= area.bottom;
}

bool empty(Box b) { return b.right <= b.left || b.bottom <= b.top; }

// Empty boxes overlap nothing.
bool overlap(Box a, Box b) {
  if (empty(a) || empty(b)) return false;
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

std::string text(Box b) {
  return "(" + std::to_string(b.left) + ", " + std::to_string(b.top) + ") to (" +
         std::to_string(b.right) + ", " + std::to_string(b.bottom) + ")";
}

// A tab page's place in its page control at 96 dpi: a frame of 4 pixels and the tabs above it.
// Under Wine with the window's font the tabs take 22; 24 leaves room for other themes.
constexpr int kFrame = 4, kTabs = 24;

// Larger than the part of their parent that the window shows, as designed: the window shows
// the page control's top-left part, and the blank label's top.
const std::vector<std::string> kPastTheEdge = {"PageControl1", "Label3"};

bool pastTheEdge(const ui::Control& c) {
  return std::find(kPastTheEdge.begin(), kPastTheEdge.end(), c.name()) != kPastTheEdge.end();
}

using Visit = std::function<void(const ui::Control& container, Box shown)>;

// Visits a container, whose shown part is `shown` in its own client coordinates, and every
// container below it with its own shown part.
void eachContainer(const ui::Control& container, Box shown, const Visit& visit) {
  visit(container, shown);
  for (const ui::Control* c : container.children()) {
    Box box = boxOf(c->bounds());
    Box own = common(shifted(shown, -box.left, -box.top),
                     {0, 0, box.right - box.left, box.bottom - box.top});
    if (c->kind() != ui::Kind::PageControl) {
      eachContainer(*c, own, visit);
      continue;
    }
    Box page = {0, 0, box.right - box.left - 2 * kFrame, box.bottom - box.top - kTabs - kFrame};
    for (const ui::Control* sheet : c->children())
      eachContainer(*sheet, common(page, shifted(own, -kFrame, -kTabs)), visit);
  }
}

void eachContainer(const ui::Form& form, const Visit& visit) {
  eachContainer(form, boxOf(form.bounds()), visit);
}

void checkPlaces(const ui::Control& parent, Box shown) {
  for (const ui::Control* c : parent.children()) {
    Box box = boxOf(c->bounds());
    // Tab pages take their place from their page control.
    if (c->kind() == ui::Kind::TabSheet || pastTheEdge(*c)) continue;
    EXPECT_TRUE(inside(box, shown)) << c->name() << " at " << text(box) << " leaves "
                                    << parent.name() << "'s shown part, " << text(shown);
  }
}

// Of what the window shows: the status bar below the design takes no part of the page control.
void checkNoOverlap(const ui::Control& parent, Box shown) {
  const auto& all = parent.children();
  for (std::size_t i = 0; i < all.size(); ++i) {
    for (std::size_t j = i + 1; j < all.size(); ++j) {
      const ui::Control &a = *all[i], &b = *all[j];
      // The page control shows one tab page at a time, on the same place.
      if (a.kind() == ui::Kind::TabSheet || b.kind() == ui::Kind::TabSheet || !a.visible() ||
          !b.visible())
        continue;
      Box sa = common(boxOf(a.bounds()), shown), sb = common(boxOf(b.bounds()), shown);
      EXPECT_FALSE(overlap(sa, sb)) << a.name() << " at " << text(sa) << " and " << b.name()
                                    << " at " << text(sb) << " overlap in " << parent.name();
    }
  }
}

// Within each parent, the controls that take part in the tab order have 0, 1, 2, ... in the
// order of their declaration.
void checkTabOrder(const ui::Control& parent) {
  std::vector<int> orders;
  std::string names;
  for (const ui::Control* c : parent.children()) {
    checkTabOrder(*c);
    if (c->tabOrder() < 0) continue;
    orders.push_back(c->tabOrder());
    names += " " + c->name();
  }
  std::vector<int> declared(orders.size());
  std::iota(declared.begin(), declared.end(), 0);
  EXPECT_EQ(orders, declared) << "the tab order in " << parent.name() << ", declared as" << names;
}

// A control's name is its kind's and a number from 1: "CheckBox3".
void checkNames(const ui::Control& parent) {
  for (const ui::Control* c : parent.children()) {
    checkNames(*c);
    std::string_view kind = ui::kKindNames[static_cast<int>(c->kind())];
    std::string_view number =
        std::string_view(c->name()).substr(c->name().starts_with(kind) ? kind.size() : 0);
    bool numbered = c->name().starts_with(kind) && !number.empty() && number[0] != '0' &&
                    number.find_first_not_of("0123456789") == std::string_view::npos;
    EXPECT_TRUE(numbered) << c->name() << " in " << parent.name() << " is no " << kind
                          << " and a number";
  }
}

// A list view's columns at their design widths fit inside the list, beside its frame and a
// vertical scroll bar, at 96 and 144 dpi: the widths that the backend gives them from their
// texts never go below these, so a column that does not fit would cut every list.
void checkColumns(const ui::Control& parent) {
  for (const ui::Control* c : parent.children()) {
    checkColumns(*c);
    if (c->kind() != ui::Kind::ListView) continue;
    const auto& list = static_cast<const ui::ListView&>(*c);
    for (int dpi : {96, 144}) {
      auto scale = [&](int v) { return v * dpi / 96; };
      // The client edge of 2 pixels on each side, and the scroll bar of 17, at 96 dpi.
      int room = scale(list.bounds().width) - 2 * scale(2) - scale(17), columns = 0;
      std::string widths;
      for (const auto& column : list.columns()) {
        columns += scale(column.width);
        widths += " " + std::to_string(scale(column.width));
      }
      EXPECT_LE(columns, room) << list.name() << " in " << parent.name() << " at " << dpi
                               << " dpi: its columns" << widths << " in " << room << " pixels";
    }
  }
}

struct Design : testing::Test {
  Launcher launcher;
  const std::vector<const ui::Form*> windows = launcher.windows();
};

TEST_F(Design, EveryControlLiesInsideTheShownPartOfItsParent) {
  for (const ui::Form* form : windows) eachContainer(*form, checkPlaces);
}

TEST_F(Design, NoTwoSiblingsOverlap) {
  for (const ui::Form* form : windows) eachContainer(*form, checkNoOverlap);
}

TEST_F(Design, TheTabOrderIsTheDeclarationOrder) {
  for (const ui::Form* form : windows) checkTabOrder(*form);
}

TEST_F(Design, EveryControlIsNamedAfterItsKind) {
  for (const ui::Form* form : windows) checkNames(*form);
}

TEST_F(Design, ListViewColumnsFitInsideTheirListAt96And144Dpi) {
  for (const ui::Form* form : windows) checkColumns(*form);
}

// The checks themselves, on small windows with one slip each.
struct Slips : testing::Test {
  FakeServices services;
  ui::Form form{services, "Form9", {.caption = "x", .clientWidth = 200, .clientHeight = 100}};
};

TEST_F(Slips, EachCheckFindsItsSlip) {
  ui::GroupBox GroupBox1{form, "GroupBox1", {.caption = "a", .bounds = {0, 0, 100, 50}}};
  // Past the group's right edge, over its sibling, out of tab order, and misnamed.
  ui::Button Button1{
      GroupBox1, "Button1", {.caption = "", .bounds = {90, 10, 20, 10}, .tabOrder = 1}};
  ui::Button Button2{
      GroupBox1, "Button2", {.caption = "", .bounds = {95, 15, 4, 4}, .tabOrder = 0}};
  ui::CheckBox Button3{
      GroupBox1, "Button3", {.caption = "", .bounds = {10, 30, 5, 5}, .tabOrder = 2}};
  // Columns of 60 and 40 pixels in a list of 100 (no room for its frame and scroll bar).
  ui::ListView ListView1{
      form,
      "ListView1",
      {.bounds = {0, 60, 100, 30}, .tabOrder = 1, .columns = {{"a", 60}, {"b", 40}}}};
  struct Check {
    const char* what;
    std::function<void()> run;
    int failures = 1;
  } checks[] = {
      {"place", [&] { eachContainer(form, checkPlaces); }},
      {"overlap", [&] { eachContainer(form, checkNoOverlap); }},
      {"tab order", [&] { checkTabOrder(form); }},
      {"names", [&] { checkNames(form); }},
      {"columns at 96 and at 144 dpi", [&] { checkColumns(form); }, 2},
  };
  for (const auto& check : checks) {
    testing::TestPartResultArray failures;
    {
      testing::ScopedFakeTestPartResultReporter reporter(
          testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, &failures);
      check.run();
    }
    EXPECT_EQ(failures.size(), check.failures) << check.what;
  }
}

// A check box declared above its group box, as a slip in a window's class puts it.
struct Misordered : ui::Form {
  explicit Misordered(ui::Services& services) : ui::Form(services, "Form9", {}) {}
  ui::CheckBox CheckBox1{GroupBox1, "CheckBox1", {.caption = "x"}};
  ui::GroupBox GroupBox1{*this, "GroupBox1", {.caption = "box"}};
};

TEST(Construction, AControlDeclaredAboveItsParentIsNamed) {
  FakeServices services;
  // The parent's place holds whatever it held before; zeros here, any bytes in a program.
  alignas(Misordered) std::array<std::byte, sizeof(Misordered)> storage{};
  try {
    new (storage.data()) Misordered(services);
    ADD_FAILURE() << "the window was built";
  } catch (const std::logic_error& e) {
    EXPECT_STREQ(e.what(),
                 "CheckBox1 is declared above its parent: declare every control below the "
                 "control it lies in");
  }
}

}  // namespace
