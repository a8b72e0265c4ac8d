// A top-level window: the root of its controls, the owner of its timers and the place where
// an error that escapes a player's action, a tick or the creation handler is reported.
//
// Event rules:
// - create() runs onCreate once, under the error guard.
// - show() makes the form visible and brings it to the front; onShow runs before show()
//   returns when the form was hidden, and not for a form already shown.
// - requestClose() is the player closing the window: onClose runs under the guard. It returns
//   true when the close goes on, false when the handler failed (the window stays open).
//   A window other than the main one is then hidden, not destroyed.
// - activate() is the window becoming the active one: onActivate runs under the guard.
// - A shown window that this one owns is closed first, as its own close would; when that
//   fails, both stay open and onClose does not run.
// - post() runs an action later, on the window's thread, under the guard; a worker's answer
//   arrives so.
// - A close request while one of the launcher's message boxes shows (the system posts one, as
//   the task bar or a task manager does) brings that box to the front and returns false: no
//   handler runs, so the report of a failed save cannot start another save.
// - The guard reports an error's text with "." appended when its last byte comes after "."
//   and goes on; an error without a text is reported as kUnknownError.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "ui/control.h"
#include "ui/services.h"

namespace ui {

class Timer;

class Form : public Control {
 public:
  // The report's text for an error that is no exception of the standard library.
  static constexpr const char* kUnknownError = "Unknown error";

  struct Args {
    DesignText caption;
    int clientWidth = 0, clientHeight = 0;
  };
  Form(Services& services, std::string name, Args args);
  Kind kind() const override { return Kind::Form; }
  Services& services() { return services_; }

  // A handler that runs a method of this window, for the window's declarations of its
  // controls: `.onClick = on(&TForm1::Button9Click)`.
  template <class Window, class... Params>
  auto on(void (Window::*method)(Params...)) {
    static_assert(std::is_base_of_v<Form, Window>);
    return [window = static_cast<Window*>(this), method](Params... params) {
      (window->*method)(std::forward<Params>(params)...);
    };
  }

  Handler onCreate;    // fired by create()
  Handler onShow;      // fired by show() when the form was hidden; setVisible fires nothing
  Handler onClose;     // fired by requestClose(); hide() fires nothing
  Handler onActivate;  // fired by activate()

  void create();
  void show();
  void hide() { setVisible(false); }
  bool requestClose();
  void activate() {
    guard([&] {
      if (onActivate) onActivate(*this);
    });
  }
  // The main window: closing it ends the program.
  bool isMain() const { return main_; }
  void makeMain() { main_ = true; }
  // Makes another form this one's own: it stays above this one, shares its task-bar button
  // and closes before it.
  void own(Form& owned) {
    owned_.push_back(&owned);
    owned.owner_ = this;
  }
  Form* owner() const { return owner_; }

  // Counts the changes of the controls' state, so that a tick can tell whether anything
  // changed since the last one. State kept outside the controls counts only through touch().
  unsigned long revision() const { return revision_; }
  void touch() { ++revision_; }

  const std::vector<Timer*>& timers() const { return timers_; }
  void addTimer(Timer& timer) { timers_.push_back(&timer); }

  // Runs an action; an error that escapes it goes to the default error report, and nothing
  // escapes it at all. Returns false when it failed. A template, so that the window
  // procedures run every message through it without wrapping the action.
  template <class F>
  bool guard(F&& action) {
    try {
      action();
      return true;
    } catch (const ProcessExit&) {
      throw;
    } catch (const std::exception& e) {
      report(e.what());
    } catch (...) {
      report(kUnknownError);
    }
    return false;
  }
  // Runs an action later on the window's thread, under this form's guard, as a worker's
  // answer arrives: like a click, an event of its own. Any thread may post.
  void post(std::function<void()> action) {
    services_.post([this, action = std::move(action)] { guard(action); });
  }
  // Shows an error's text in the default error report.
  void report(const std::string& message);

 private:
  Services& services_;
  bool main_ = false;
  Form* owner_ = nullptr;
  std::vector<Form*> owned_;
  unsigned long revision_ = 0;
  std::vector<Timer*> timers_;
};

// The default error report's text for an error message.
std::string errorReportText(const std::string& message);

}  // namespace ui
