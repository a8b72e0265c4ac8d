// The launcher, headless: its windows in a fresh game folder, with the program-wide window
// references set as the entry routine sets them. Starting the main window (create()) is left
// to each test, as is what the folder holds.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "Unit1.h"
#include "Unit2.h"
#include "Unit3.h"
#include "Unit4.h"
#include "Unit5.h"
#include "Unit6.h"
#include "fake_services.h"
#include "game_folder.h"

struct Launcher {
  GameFolder folder;
  FakeServices services;
  TForm1 form{services};
  TForm2 editor{services, form};
  // Runs as soon as the comparison window is gone, before the other windows and the folder:
  // what its end left behind.
  struct AtEnd {
    std::function<void()> run;
    ~AtEnd() {
      if (run) run();
    }
  } comparisonGone;
  TForm3 comparison{services, form};
  TForm4 files{services};
  TForm5 players{services, form};
  TForm6 sets{services, form};

  Launcher() {
    Form1 = &form;
    Form2 = &editor;
    Form3 = &comparison;
    Form4 = &files;
    Form5 = &players;
    Form6 = &sets;
    form.own(editor);
    form.own(comparison);
    form.own(files);
    form.own(players);
    form.own(sets);
  }
  ~Launcher() {
    Form1 = nullptr;
    Form2 = nullptr;
    Form3 = nullptr;
    Form4 = nullptr;
    Form5 = nullptr;
    Form6 = nullptr;
  }
  // Every window, the main one first: what the design's checks cover.
  std::vector<const ui::Form*> windows() const {
    return {&form, &editor, &comparison, &files, &players, &sets};
  }
  Launcher(const Launcher&) = delete;
  Launcher& operator=(const Launcher&) = delete;
};

// A test of the launcher's windows, with the main one at hand.
struct LauncherTest : testing::Test {
  Launcher app;
  TForm1& form = app.form;
  // Runs the windows' events, as the message loop would, until the condition holds; bounded.
  bool until(const std::function<bool()>& done) { return app.services.runUntil(form, done); }
};
