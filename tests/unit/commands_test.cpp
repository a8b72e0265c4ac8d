// The windows act on each other through named operations alone: a window's file touches no
// control of another window and calls none of its handlers, and a window the main window owns
// includes no other window's header, so that it depends on the main window's commands
// (src/commands.h) and the main window on it. Read from the sources, as the player never sees
// it; a slip is named by file and line.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "launcher.h"

namespace {

// What other windows' files must leave alone: a window's controls and handlers, as its header
// declares them (`ui::Button Button1{…}`, `void Button1Click(ui::Control& Sender)`).
struct Members {
  std::set<std::string> controls, handlers;
};

Members membersOf(const std::string& header) {
  static const std::regex control(R"(\bui::\w+\s+(\w+)\s*\{)");
  static const std::regex handler(R"(\bvoid\s+(\w+)\s*\(\s*ui::(Control|Timer)&\s*Sender\b)");
  Members m;
  for (std::sregex_iterator i(header.begin(), header.end(), control), end; i != end; ++i)
    m.controls.insert((*i)[1]);
  for (std::sregex_iterator i(header.begin(), header.end(), handler), end; i != end; ++i)
    m.handlers.insert((*i)[1]);
  return m;
}

// What the file of window `unit` (1 for the main window) reaches of the others, one line each
// as "line: what".
std::vector<std::string> reaches(int unit, const std::string& source,
                                 const std::map<int, Members>& windows) {
  static const std::regex reference(R"(\bForm(\d+)\s*->\s*(\w+))");
  static const std::regex include(R"(^\s*#\s*include\s*"Unit(\d+)\.h")");
  std::vector<std::string> found;
  std::istringstream lines(source);
  std::string line;
  for (int number = 1; std::getline(lines, line); ++number) {
    line = line.substr(0, line.find("//"));
    auto at = [&](const std::string& what) {
      found.push_back(std::to_string(number) + ": " + what);
    };
    std::smatch m;
    if (unit != 1 && std::regex_search(line, m, include) && std::stoi(m[1]) != unit)
      at("includes Unit" + std::string(m[1]) + ".h");
    for (std::sregex_iterator i(line.begin(), line.end(), reference), end; i != end; ++i) {
      int other = std::stoi((*i)[1]);
      auto members = windows.find(other);
      if (other == unit || members == windows.end()) continue;
      std::string name = "Form" + std::string((*i)[1]) + "->" + std::string((*i)[2]);
      if (members->second.controls.count((*i)[2])) at(name + ", a control of another window");
      if (members->second.handlers.count((*i)[2])) at(name + ", a handler of another window");
    }
  }
  return found;
}

std::string fileText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Commands, TheScanFindsEachReachIntoAnotherWindow) {
  const std::map<int, Members> windows = {
      {1, membersOf(R"(
        ui::RadioGroup RadioGroup1{TabSheet1,
                                   "RadioGroup1", {.onClick = on(&TForm1::RadioGroup1Click)}};
        ui::Button Button5{TabSheet2, "Button5", {}};
        void RadioGroup1Click(ui::Control& Sender);
        void Button5Click(ui::Control& Sender);
        void Timer1Timer(ui::Timer& Sender);
        void ReadModsAgain() override;
        std::string CompStr;)")},
      {3, membersOf(R"(ui::Label Label1{*this, "Label1", {}};)")},
  };
  struct Case {
    int unit;
    const char* source;
    std::vector<std::string> found;
  } cases[] = {
      {3,
       "Form1->Button5Click(Form1->Button5);",
       {"1: Form1->Button5Click, a handler of another window",
        "1: Form1->Button5, a control of another window"}},
      {5,
       "x();\n  Form1 -> RadioGroup1.setItemIndex(1);",
       {"2: Form1->RadioGroup1, a control of another window"}},
      {2,
       "Form1->Timer1Timer(Form1->Timer1);",
       {"1: Form1->Timer1Timer, a handler of another window"}},
      {5, "Form3->Label1.setText(\"\");", {"1: Form3->Label1, a control of another window"}},
      {1, "Form3->Label1.setText(\"\");", {"1: Form3->Label1, a control of another window"}},
      {5,
       "#include \"Unit1.h\"\n#include \"Unit5.h\"\n#include \"commands.h\"",
       {"1: includes Unit1.h"}},
      {5, "#include \"Unit3.h\"", {"1: includes Unit3.h"}},
      // The main window includes the windows it owns; its commands and a window's own methods
      // are no reach; nor is a comment.
      {1, "#include \"Unit3.h\"\nForm3->ShowComparison(mine, theirs);", {}},
      {3, "owner_.ReadModsAgain();\nForm1->CompStr;\nForm3->Label1.setText(\"\");", {}},
      {3, "// Form1->Button5Click(Form1->Button5) once read the list again.", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(reaches(c.unit, c.source, windows), c.found) << c.source;
}

TEST(Commands, NoWindowReachesAnothersControlsOrHandlersNorAnOwnedOneAnothersHeader) {
  auto src = std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "src";
  ASSERT_TRUE(std::filesystem::is_directory(src)) << src;
  static const std::regex unitFile(R"(Unit(\d+)\.(h|cpp))");
  std::map<int, Members> windows;
  std::map<std::string, int> files;
  for (const auto& entry : std::filesystem::directory_iterator(src)) {
    std::string name = entry.path().filename().string();
    std::smatch m;
    if (!std::regex_match(name, m, unitFile)) continue;
    files[name] = std::stoi(m[1]);
    if (m[2] == "h") windows[std::stoi(m[1])] = membersOf(fileText(entry.path()));
  }

  // The scan knows every control of each window, as the headless windows hold them.
  Launcher launcher;
  std::function<void(const ui::Control&, const Members&)> known = [&](const ui::Control& parent,
                                                                      const Members& members) {
    for (const ui::Control* c : parent.children()) {
      EXPECT_TRUE(members.controls.count(c->name())) << c->name() << " of " << parent.name();
      known(*c, members);
    }
  };
  for (const ui::Form* form : launcher.windows())
    known(*form, windows[std::stoi(form->name().substr(4))]);
  EXPECT_GT(windows[1].handlers.size(), 20u) << "the main window's handlers";

  for (const auto& [name, unit] : files)
    for (const auto& reach : reaches(unit, fileText(src / name), windows))
      ADD_FAILURE() << "src/" << name << ":" << reach
                    << ": windows act on each other through the main window's commands "
                       "(src/commands.h), never through another's controls, handlers or header";
}

}  // namespace
