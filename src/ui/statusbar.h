// A status bar along the bottom of its form, in sections side by side, each with a text and a
// tooltip. The form's client area grows by the bar's height; no other control moves.
//
// Event rules:
// - setSection from code runs no handler; an unchanged section reaches no peer.
// - click(i) is the player clicking section i: onClick runs under the guard.
// - A section that the bar does not have is an error that names the bar and the section.
// - A right click on section menuSection opens the context menu (popupMenu); on any other
//   section it opens nothing.
#pragma once

#include <vector>

#include "ui/form.h"

namespace ui {

class StatusBar : public Control {
 public:
  struct Args {
    std::vector<int> widths;  // each section's, in pixels at 96 dpi; the last takes the rest
    std::function<void(Control& sender, int section)> onClick = {};
    std::vector<MenuItem> popupMenu = {};
    int menuSection = 0;
  };
  StatusBar(Form& form, std::string name, Args args);
  Kind kind() const override { return Kind::StatusBar; }

  int count() const { return static_cast<int>(sections_.size()); }
  int width(int section) const { return at(section).width; }
  const std::string& text(int section) const { return at(section).text; }
  const std::string& tip(int section) const { return at(section).tip; }
  void setSection(int section, const std::string& text, const std::string& tip);

  std::function<void(Control& sender, int section)> onClick;  // fired by click()
  void click(int section);
  int menuSection = 0;
  bool opensMenu(int section) const { return section == menuSection && !popupMenu.empty(); }

 private:
  struct Section {
    int width;
    std::string text, tip;
  };
  const Section& at(int section) const;
  std::vector<Section> sections_;
};

}  // namespace ui
