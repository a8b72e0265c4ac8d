// A recording stand-in for the system services, for the headless window tests.
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "ui/form.h"
#include "ui/services.h"
#include "ui/timer.h"

// Thrown by exitProcess, so that a test sees the process end where it would.
using ui::ProcessExit;

class FakeServices : public ui::Services {
 public:
  struct Launch {
    std::string file, params;
    bool operator==(const Launch&) const = default;
  };

  std::vector<std::string> messages, errors;
  std::vector<Launch> launches;
  std::optional<std::string> launchFailure;  // the reason every start fails with, if set
  struct Shortcut {
    std::string name, file, params;
    bool operator==(const Shortcut&) const = default;
  };
  std::vector<std::string> copied, questions;
  bool answer = true;                     // to every question
  ui::Answer choice = ui::Answer::Yes;    // to every question with three answers
  std::vector<std::string> otherButtons;  // the middle button of each such question
  std::vector<std::string> desktop;       // the names of the desktop's files
  std::vector<Shortcut> shortcuts;
  std::u16string name = u"PC1";
  std::string date = "21.12.2024";

  // Runs while a message or an error shows, as the system's messages would reach the windows
  // then; raiseMessage counts in raised what such a close brought to the front.
  std::function<void()> whileShown;
  int raised = 0;
  void showMessage(const std::string& text) override {
    messages.push_back(text);
    showing();
  }
  void showError(const std::string& text) override {
    errors.push_back(text);
    showing();
  }
  bool raiseMessage() override {
    if (shown_) ++raised;
    return shown_;
  }
  std::optional<std::string> shellOpen(ui::Form&, const std::string& file,
                                       const std::string& params) override {
    launches.push_back({file, params});
    return launchFailure;
  }
  std::u16string computerName() override { return name; }
  std::string shortDate() override { return date; }
  void copyText(const std::string& text) override {
    copied.push_back(text);
    clipboard = text;
  }
  std::optional<std::string> clipboard;  // its text, none for none
  std::string clipboardFailure;          // what reading it throws, when set
  std::optional<std::string> pasteText() override {
    if (!clipboardFailure.empty()) throw std::runtime_error(clipboardFailure);
    return clipboard;
  }
  // The addresses are read on the watch's own thread.
  void setAddresses(std::vector<base::HostAddress> list) {
    std::lock_guard lock(addressLock_);
    addresses_ = std::move(list);
  }
  std::vector<base::HostAddress> hostAddresses() override {
    std::lock_guard lock(addressLock_);
    return addresses_;
  }
  bool askYesNo(const std::string& text) override {
    questions.push_back(text);
    showing();
    return answer;
  }
  ui::Answer askYesOtherCancel(const std::string& text, const std::string& other) override {
    questions.push_back(text);
    otherButtons.push_back(other);
    showing();
    return choice;
  }
  bool desktopHas(const std::string& name) override {
    return std::find(desktop.begin(), desktop.end(), name) != desktop.end();
  }
  void createShortcut(const std::string& name, const std::string& file,
                      const std::string& params) override {
    shortcuts.push_back({name, file, params});
    if (!desktopHas(name)) desktop.push_back(name);
  }
  [[noreturn]] void exitProcess(int status) override { throw ProcessExit{status}; }

  // The posted tasks wait here until a test runs them, as the message loop would.
  void post(std::function<void()> task) override {
    std::lock_guard lock(postLock_);
    posted_.push_back(std::move(task));
    postedChanged_.notify_all();
  }
  // Runs the tasks posted so far, in order, and those they post; returns how many ran.
  int runPosted() {
    int ran = 0;
    for (auto task = takePosted(); task; task = takePosted(), ++ran) task();
    return ran;
  }
  // How many posted tasks wait.
  std::size_t pendingPosts() {
    std::lock_guard lock(postLock_);
    return posted_.size();
  }
  // Waits, bounded, until a task is posted; true when one waits.
  bool waitPosted() {
    std::unique_lock lock(postLock_);
    return postedChanged_.wait_for(lock, std::chrono::seconds(10),
                                   [&] { return !posted_.empty(); });
  }
  // Runs what the message loop would until done() holds: the posted tasks, then a tick of
  // each running timer of the form, waiting a little for a task between rounds. Bounded.
  bool runUntil(ui::Form& form, const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > until) return false;
      runPosted();
      for (ui::Timer* timer : form.timers()) timer->tick();
      if (done()) break;
      std::unique_lock lock(postLock_);
      postedChanged_.wait_for(lock, std::chrono::milliseconds(1), [&] { return !posted_.empty(); });
    }
    return true;
  }

 private:
  std::function<void()> takePosted() {
    std::lock_guard lock(postLock_);
    if (posted_.empty()) return {};
    auto task = std::move(posted_.front());
    posted_.pop_front();
    return task;
  }
  std::mutex postLock_;
  std::condition_variable postedChanged_;
  std::deque<std::function<void()>> posted_;
  void showing() {
    if (!whileShown || shown_) return;
    shown_ = true;
    whileShown();
    shown_ = false;
  }
  bool shown_ = false;
  std::mutex addressLock_;
  std::vector<base::HostAddress> addresses_;
};
