// The widget layer's base: a control is a plain object that holds its state and, when shown,
// tells its peer (the backend object that draws it) what changed.
//
// Event rules:
// - Setting text or the enabled/visible flag from code runs no handler.
// - A text is replaced only when it differs, so an unchanged text reaches no peer.
// - A control's own enabled flag reads back as it was set, whatever its parent's state.
// - Player actions enter through the controls' public "player" functions (choose, click,
//   typed, ...). They run the handlers under the form's error guard, and do nothing while the
//   control or one of its parents is disabled.
// - keyDown(key, alt) is the player pressing a key in the control: onKeyDown runs under the
//   guard and may take the key, which the control then does not see.
// - choosePopup(i) is the player choosing item i of the control's context menu: its handler
//   runs under the guard.
//
// Adding a control kind:
// 1. Its name at the end of Kind and of kKindNames: the place gives its window IDs.
// 2. A class here in ui/ with an Args aggregate, its event rules at the top of its header and
//    a note on each handler saying what fires it. The Args end with its handlers, so that a
//    window's declaration of the control names them.
// 3. Its peer in a win32/peer_*.cpp file, and its kind with makePeerAs<ItsPeer, ItsClass> in
//    that file's list of kinds (win32/peers_internal.h).
// 4. Unit tests of its rules, and an end-to-end case that drives its window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iterator>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace ui {

// A text other than a plain literal: a _cp one, a std::string.
template <class T>
concept TextView = !std::is_array_v<T> && std::is_convertible_v<const T&, std::string_view>;

// A text of a window's design, as the creation arguments take it. A plain literal compiles
// only when it is ASCII: a Russian one is written with _cp (base/cp1251.h), and without it
// would show as other letters. A text made at run time lasts until the control is made, as a
// temporary of the declaration does.
class DesignText {
 public:
  constexpr DesignText() = default;
  template <std::size_t N>
  consteval DesignText(const char (&literal)[N]) : view_(literal, N - 1) {
    for (char c : view_)
      if (static_cast<unsigned char>(c) >= 0x80) throw "a Russian literal is written with _cp";
  }
  // A _cp literal, or a text made at run time.
  template <TextView T>
  constexpr DesignText(const T& text) : view_(text) {}
  operator std::string() const { return std::string(view_); }

 private:
  std::string_view view_;
};

inline std::vector<std::string> designTexts(const std::vector<DesignText>& texts) {
  return {texts.begin(), texts.end()};
}

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

// Every control kind. A kind's place in this list is the hundreds of its controls' window IDs
// (win32/control_id.h), so a new kind goes at the end.
enum class Kind {
  Form,
  Button,
  Edit,
  ListBox,
  ComboBox,
  CheckBox,
  RadioGroup,
  GroupBox,
  Label,
  CheckListBox,
  PageControl,
  TabSheet,
  StatusBar,
  ListView,
  ProgressBar
};

// The kinds' names, in the same order: a control is named after its kind and a number.
inline constexpr std::string_view kKindNames[] = {
    "Form",        "Button",     "Edit",      "ListBox",  "ComboBox",
    "CheckBox",    "RadioGroup", "GroupBox",  "Label",    "CheckListBox",
    "PageControl", "TabSheet",   "StatusBar", "ListView", "ProgressBar"};
static_assert(std::size(kKindNames) == static_cast<std::size_t>(Kind::ProgressBar) + 1);

// What a peer is told; index names the item for Item, -1 otherwise.
enum class Change {
  Text,
  Enabled,
  Visible,
  Items,
  Item,
  ItemIndex,
  Checked,
  Shown,
  Notes,
  Position
};

class Peer {
 public:
  virtual ~Peer() = default;
  virtual void changed(Change what, int index) = 0;
};

// Creation arguments that several kinds share; each kind calls its own Args.
struct PlacedArgs {
  Rect bounds = {};
  int tabOrder = 0;
};
struct CaptionArgs {
  DesignText caption;
  Rect bounds = {};
  int tabOrder = 0;
};
// A text and the items of a design: a combo box's text and list, a radio group's caption and
// choices.
struct ItemArgs {
  DesignText text;
  Rect bounds = {};
  int tabOrder = 0;
  std::vector<DesignText> items;
};

class Form;
class Control;
using Handler = std::function<void(Control& sender)>;

// The keys that handlers tell apart, apart from any platform's key codes.
enum class Key { None, Other, Up, Down, Enter, Delete };
// A handler that takes the key sets it to Key::None.
using KeyDownHandler = std::function<void(Control& sender, Key& key, bool alt)>;

struct MenuItem {
  std::string caption;
  Handler onClick;
};

class Control {
 public:
  // tabOrder -1: the control takes no part in the tab order. A parent that does not exist yet
  // (a control declared above its parent in its window's class) is a std::logic_error that
  // names the control.
  Control(Control* parent, std::string name, Rect bounds, int tabOrder, std::string text = {});
  virtual ~Control();
  Control(const Control&) = delete;
  Control& operator=(const Control&) = delete;

  virtual Kind kind() const = 0;
  const std::string& name() const { return name_; }
  Control* parent() const { return parent_; }
  const std::vector<Control*>& children() const { return children_; }
  Form& form();
  Rect bounds() const { return bounds_; }
  int tabOrder() const { return tabOrder_; }

  const std::string& text() const { return text_; }
  void setText(const std::string& text);
  bool enabled() const { return enabled_; }
  void setEnabled(bool on);
  bool visible() const { return visible_; }
  void setVisible(bool on);

  Peer* peer() const { return peer_; }
  void attach(Peer* peer) { peer_ = peer; }

  KeyDownHandler onKeyDown;
  // True when the handler took the key.
  bool keyDown(Key key, bool alt);
  // The context menu; empty for none.
  std::vector<MenuItem> popupMenu;
  void choosePopup(int index);

 protected:
  Control(Control& parent, std::string name, PlacedArgs a)
      : Control(&parent, std::move(name), a.bounds, a.tabOrder) {}
  Control(Control& parent, std::string name, CaptionArgs a)
      : Control(&parent, std::move(name), a.bounds, a.tabOrder, std::move(a.caption)) {}
  // Tells the form and the peer that the state changed.
  void notify(Change what, int index = -1);
  // Stores a text that the player typed: the peer already shows it.
  void storeTyped(const std::string& text);
  // Runs a player's action under the form's error guard.
  void asPlayer(const std::function<void()>& action);
  // The player's action that only runs a handler, if one is set, with this control first.
  template <class Handler, class... Params>
  void fire(const Handler& handler, Params&... params) {
    asPlayer([&] {
      if (handler) handler(*this, params...);
    });
  }

 private:
  // Set while the control exists. A child reads its parent's before it joins it: a member
  // declared above its parent would otherwise join a list not built yet, and corrupt memory.
  static constexpr std::uint64_t kAlive = 0x5a414e4452454c31;  // "ZANDREL1"
  std::uint64_t alive_ = kAlive;
  Control* parent_;
  std::vector<Control*> children_;
  std::string name_;
  Rect bounds_;
  int tabOrder_;
  std::string text_;
  bool enabled_ = true;
  bool visible_ = true;
  Peer* peer_ = nullptr;
};

// A control whose items come with its design.
class ItemsControl : public Control {
 public:
  const std::vector<std::string>& items() const { return items_; }

 protected:
  ItemsControl(Control& parent, std::string name, ItemArgs args)
      : Control(&parent, std::move(name), args.bounds, args.tabOrder, std::move(args.text)),
        items_(designTexts(args.items)) {}
  std::vector<std::string> items_;
};

// Containers: they only hold children and a caption.
class GroupBox : public Control {
 public:
  using Args = CaptionArgs;
  GroupBox(Control& parent, std::string name, Args args)
      : Control(parent, std::move(name), std::move(args)) {}
  Kind kind() const override { return Kind::GroupBox; }
};

class PageControl;

class TabSheet : public Control {
 public:
  // A sheet takes its place from its page control and no part in the tab order.
  struct Args {
    DesignText caption;
  };
  TabSheet(PageControl& parent, std::string name, Args args);
  Kind kind() const override { return Kind::TabSheet; }
};

// A page control with its tab sheets as children; the active page is shown.
// selectTab (the player's choice) runs no handler.
class PageControl : public Control {
 public:
  using Args = PlacedArgs;
  PageControl(Control& parent, std::string name, Args args)
      : Control(parent, std::move(name), args) {}
  Kind kind() const override { return Kind::PageControl; }
  int activeIndex() const { return active_; }
  void setActiveIndex(int index);
  void selectTab(int index) { setActiveIndex(index); }

 private:
  int active_ = 0;
};

}  // namespace ui
