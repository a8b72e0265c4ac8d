/*
 * Drives the UI controls without a real window: `FakeServices` collects reported errors and holds
 * posted actions until told to run them, and a `CountingPeer` counts the updates a control sends
 * out. The tests keep apart two paths into a control. A player's action is ignored while the
 * control or a parent is disabled, and its errors go to the report; a call from code works
 * regardless and lets errors reach the caller. Setters that change nothing run no handler and
 * reach no peer.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "base/cp1251.h"
#include "base/error.h"
#include "counting_peer.h"
#include "fake_services.h"
#include "ui/button.h"
#include "ui/edit.h"
#include "ui/form.h"
#include "ui/lists.h"
#include "ui/progressbar.h"
#include "ui/radiogroup.h"
#include "ui/statusbar.h"
#include "ui/timer.h"

namespace {

// Members are built in this order and destroyed in reverse, so the services outlive the form and
// the form outlives its group.
struct Widgets : testing::Test {
  FakeServices services;
  ui::Form form{services, "Form", {.caption = "Test", .clientWidth = 100, .clientHeight = 100}};
  ui::RadioGroup group{form, "RadioGroup1", {.text = "Mode", .items = {"a", "b", "c"}}};
  std::vector<int> seen;  // the item index each handler run saw
  void SetUp() override {
    // The handler reads the index back from the group, so `seen` also proves that the new index is
    // in place before the handler runs.
    group.onClick = [&](ui::Control&) { seen.push_back(group.itemIndex()); };
  }
};

// The steps share one group and build on each other: `seen` grows over the table, and the 7 counts
// as a change only because the step before it cleared the selection.
TEST_F(Widgets, RadioGroupSetFromCodeRunsTheHandlerOnlyWhenTheItemChanges) {
  struct Step {
    int set, index;
    std::vector<int> seen;
  } steps[] = {
      {2, 2, {2}},          // -1 -> 2 runs once
      {2, 2, {2}},          // the same again runs nothing
      {-1, -1, {2}},        // clearing runs nothing
      {7, 2, {2, 2}},       // clamps to the last item, which is new again
      {0, 0, {2, 2, 0}},    //
      {-5, -1, {2, 2, 0}},  // clears silently
  };
  for (const auto& s : steps) {
    group.setItemIndex(s.set);
    EXPECT_EQ(group.itemIndex(), s.index) << "set " << s.set;
    EXPECT_EQ(seen, s.seen) << "set " << s.set;
  }
}

TEST_F(Widgets, RadioGroupPlayerChoosingTheCurrentItemRunsNothing) {
  group.choose(1);
  group.choose(1);
  EXPECT_EQ(seen, std::vector<int>{1});
  group.setEnabled(false);
  group.setItemIndex(0);  // a disabled group still runs its handler from code
  EXPECT_EQ(seen, (std::vector<int>{1, 0}));
  EXPECT_FALSE(group.enabled());
}

// A throwing handler does not undo the choice or stop the timer. "boom" gains a dot in the report,
// while "tick failed)" does not, by the rule that `errorReportText` follows below.
TEST_F(Widgets, ErrorsOfPlayerActionsAndTicksGoToTheReportAndTheProgramGoesOn) {
  group.onClick = [](ui::Control&) { throw std::runtime_error("boom"); };
  group.choose(1);
  EXPECT_EQ(group.itemIndex(), 1);
  ui::Timer timer{form, "Timer1", {.intervalMs = 100, .enabled = true}};
  timer.onTimer = [](ui::Timer&) { throw std::runtime_error("tick failed)"); };
  // The tick is called directly, so the test does not wait for the interval.
  timer.tick();
  EXPECT_TRUE(timer.enabled());
  EXPECT_EQ(services.errors, (std::vector<std::string>{"boom.", "tick failed)"}));
  // From code, the error reaches the caller.
  EXPECT_THROW(group.setItemIndex(2), std::runtime_error);
}

TEST_F(Widgets, AnErrorThatIsNoStandardExceptionIsReportedAsWell) {
  group.onClick = [](ui::Control&) { throw 42; };
  group.choose(1);
  EXPECT_EQ(group.itemIndex(), 1);
  // `guard` returns false when its action threw, even if what was thrown is not a `std::exception`
  // and has no message to show.
  EXPECT_FALSE(form.guard([] { throw "no exception"; }));
  EXPECT_EQ(services.errors, (std::vector<std::string>{"Unknown error.", "Unknown error."}));
}

// One worker makes all three posts, so their order is fixed. The second one throws and still
// counts as run, and the third must follow it.
TEST_F(Widgets, AnActionPostedFromAnyThreadRunsLaterInOrderUnderTheGuard) {
  std::vector<int> ran;
  std::thread worker([&] {
    form.post([&] { ran.push_back(1); });
    form.post([] { throw std::runtime_error("posted failed"); });
    form.post([&] { ran.push_back(3); });
  });
  worker.join();
  EXPECT_TRUE(ran.empty());  // not before the loop gets to them
  EXPECT_EQ(services.runPosted(), 3);
  EXPECT_EQ(ran, (std::vector<int>{1, 3}));
  EXPECT_EQ(services.errors, std::vector<std::string>{"posted failed."});
}

TEST_F(Widgets, ADisabledControlTakesNoInputFromThePlayer) {
  ui::GroupBox box{form, "GroupBox1", {.caption = "box"}};
  ui::RadioGroup inner{box, "RadioGroup2", {.text = "inner", .items = {"x", "y"}}};
  ui::Button button{form, "Button1", {.caption = "b", .tabOrder = 1}};
  int clicks = 0;
  button.onClick = [&](ui::Control&) { ++clicks; };
  button.setEnabled(false);
  button.click();
  group.setEnabled(false);
  group.choose(1);
  box.setEnabled(false);
  // Enabling the box again is enough for `inner` to take input, since its own flag was never
  // touched.
  inner.choose(1);  // its own flag is set, its parent's is not
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(inner.itemIndex(), -1);
  box.setEnabled(true);
  inner.choose(1);
  EXPECT_EQ(inner.itemIndex(), 1);
}

// The two runs are the change to true and the click, which toggles back to false; setting the
// state it already has runs nothing.
TEST_F(Widgets, ACheckBoxRunsItsHandlerWhenItsStateChanges) {
  ui::CheckBox box{form, "CheckBox1", {.caption = "x"}};
  int runs = 0;
  box.onClick = [&](ui::Control&) { ++runs; };
  box.setChecked(false);
  EXPECT_EQ(runs, 0);
  box.setChecked(true);
  box.setChecked(true);
  box.click();
  EXPECT_EQ(runs, 2);
  EXPECT_FALSE(box.checked());
}

TEST_F(Widgets, AnUnchangedTextReachesNoPeer) {
  ui::Button button{form, "Button1", {.caption = "old"}};
  CountingPeer peer;
  button.attach(&peer);
  button.setText("old");
  EXPECT_EQ(peer.updates, 0);
  button.setText("new");
  button.setText("new");
  button.setEnabled(true);
  EXPECT_EQ(peer.updates, 1);
}

// A part of a total of any size, kept inside the bar; only a move reaches the peer.
TEST_F(Widgets, AProgressBarTakesPartsOfAnyTotalAndTellsOnlyAMove) {
  struct Case {
    std::uint64_t done, total;
    int position;
  };
  // Positions are thousandths, and a total of zero counts as whole. The huge pairs guard against
  // overflow: 2^62 times 1000 wraps to 0 in 64 bits, so multiplying first would give 0 instead of
  // 500.
  for (auto [done, total, position] : std::initializer_list<Case>{{0, 100, 0},
                                                                  {50, 100, 500},
                                                                  {100, 100, 1000},
                                                                  {7, 0, 1000},
                                                                  {1ull << 62, 1ull << 63, 500},
                                                                  {~0ull, ~0ull, 1000},
                                                                  {200, 100, 1000}})
    EXPECT_EQ(ui::ProgressBar::partOf(done, total), position) << done << " of " << total;
  ui::ProgressBar bar{form, "ProgressBar1", {}};
  CountingPeer peer;
  bar.attach(&peer);
  bar.setPosition(0);
  EXPECT_EQ(peer.updates, 0);
  // 2000 is clamped to `kWhole`, so setting `kWhole` next is no move. With the return to 0, that
  // makes two updates.
  bar.setPosition(2000);
  bar.setPosition(ui::ProgressBar::kWhole);
  EXPECT_EQ(bar.position(), ui::ProgressBar::kWhole);
  bar.setPosition(-5);
  EXPECT_EQ(bar.position(), 0);
  EXPECT_EQ(peer.updates, 2);
}

// The second "b" is selected, so the index has to follow the position and not the text: it goes
// from 3 to 2 when "a" is removed, and to -1 when the entry itself goes.
TEST_F(Widgets, ListBoxDeletionAndSelection) {
  ui::ListBox list{form, "ListBox1", {}};
  list.setItems({"a", "b", "c", "b"});
  list.select(3);
  list.remove(0);
  EXPECT_EQ(list.itemIndex(), 2);  // the selected entry moved up with the rest
  list.remove(2);
  EXPECT_EQ(list.itemIndex(), -1);
  EXPECT_EQ(list.items(), (std::vector<std::string>{"b", "c"}));
  list.select(5);
  EXPECT_EQ(list.itemIndex(), -1);
  try {
    list.item(2);
    // `FAIL` returns from the test by default rather than throwing, so the catch below does not
    // swallow it.
    FAIL();
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "List index out of bounds (2)");
  }
}

TEST_F(Widgets, ComboBoxCompletesFromTheFirstMatchingItem) {
  ui::ComboBox box{
      form, "ComboBox1", {.text = "1", .items = {"(none)", "1 (Ann)", "1 (Bob)", "12"}}};
  // Three items begin with "1", and the first in list order wins. An empty text completes to
  // nothing, although it is a prefix of every item.
  EXPECT_EQ(box.completion("1"), "1 (Ann)");
  EXPECT_EQ(box.completion("12"), "12");
  EXPECT_EQ(box.completion("x"), std::nullopt);
  EXPECT_EQ(box.completion(""), std::nullopt);
  // The explicit length of 9 carries the zero byte into the string; the item is cut there.
  box.addItem(std::string("3 (Ab\0cd)", 9));
  EXPECT_EQ(box.items().back(), "3 (Ab");
  EXPECT_EQ(box.text(), "1");
}

// The last byte is compared with the dot, 2E: ")" is 29 and a blank is 20, so neither gets one.
// The comparison has to be unsigned, as "л" is EB in 1251 and would be negative in a signed char.
TEST(ErrorReport, AppendsADotAfterBytesAboveTheDot) {
  struct Case {
    std::string message, shown;
  } cases[] = {
      {"List index out of bounds (10)", "List index out of bounds (10)"},  // ")" is below
      {"'1 ' is not a valid integer value", "'1 ' is not a valid integer value."},
      {"Stream write error", "Stream write error."},
      {"ends with a dot.", "ends with a dot."},      // the dot itself is not above
      {"ends with a blank ", "ends with a blank "},  // nor a blank
      {"Файл"_cp, "Файл."_cp},                       // a letter beyond ASCII, above as a byte
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ui::errorReportText(c.message), c.shown) << c.message;
}

}  // namespace

namespace {

TEST(StatusBarWidget, ASectionReachesThePeerOnlyWhenItChangesAndAClickNamesIt) {
  FakeServices services;
  ui::Form form{services, "Form", {.caption = "Test", .clientWidth = 494, .clientHeight = 292}};
  ui::StatusBar bar{form, "StatusBar1", {.widths = {250, 244}}};
  EXPECT_EQ(bar.bounds().top, 292);  // below the design
  CountingPeer peer;
  bar.attach(&peer);
  bar.setSection(1, "a", "tip");
  bar.setSection(1, "a", "tip");
  EXPECT_EQ(peer.updates, 1);
  // The tip alone is enough of a change to reach the peer.
  bar.setSection(1, "a", "other tip");
  EXPECT_EQ(peer.updates, 2);
  std::vector<int> clicked;
  bar.onClick = [&](ui::Control&, int section) { clicked.push_back(section); };
  bar.click(1);
  bar.click(0);
  form.setEnabled(false);  // a disabled window takes no click
  bar.click(1);
  EXPECT_EQ(clicked, (std::vector<int>{1, 0}));
  EXPECT_THROW(bar.setSection(2, "", ""), base::Error);
  // Sections count from 0, so 2 is the first index past the end. The call is repeated because
  // `EXPECT_THROW` checks the type but gives no access to the message.
  try {
    bar.setSection(2, "", "");
  } catch (const base::Error& e) {
    EXPECT_STREQ(e.what(), "StatusBar1 has no section 2: it has 2");
  }
}

}  // namespace
