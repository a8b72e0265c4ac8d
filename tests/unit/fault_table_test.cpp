// Every save of the launcher crossed with every fault of the file seam: afterwards the target
// holds its old bytes, or is still missing, no temporary file is left, and the player is told.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <set>

#include "faulty_files.h"
#include "launcher.h"

namespace {

namespace fs = std::filesystem;

const std::string kOld = "old bytes\r\n";

struct Save {
  std::string file;
  std::function<void(Launcher&)> prepare;  // the player's edits; no file is written
  std::function<void(Launcher&)> save;     // the player's action that writes the file
  std::string savedOver, savedNew;         // a good save's bytes over kOld, or with no file
};

// The editor opened from the main window for a provider, with one server added.
Save serverList(int provider, std::string file) {
  return {file,
          [provider](Launcher& l) {
            l.form.RadioGroup4.choose(provider);
            l.form.Button7.click();
            l.editor.Edit1.typed("10.0.0.9:23756");
            l.editor.Button2.click();
          },
          [](Launcher& l) { l.editor.requestClose(); }, kOld + "10.0.0.9:23756\r\n",
          "10.0.0.9:23756\r\n"};
}

const std::string kConfig =
    "-1\r\n-1\r\n-1\r\n1\r\n-1\r\nServList_morg.txt\r\n45\r\n0\r\n0\r\n0\r\n\r\n";
const std::string kPatch = "patch1.bfs\r\nalpha.bfs\r\ngamma.bfs";

std::vector<Save> saves() {
  return {
      {"config.cfg", [](Launcher& l) { l.form.Edit1.typed("45"); },
       [](Launcher& l) { l.form.requestClose(); }, kConfig, kConfig},
      {"patch",
       [](Launcher& l) {
         l.form.CheckListBox1.setEntries({{"alpha", true}, {"beta", false}, {"gamma", true}});
       },
       [](Launcher& l) { l.form.Button6.click(); }, kPatch, kPatch},
      serverList(0, "ServList_cn.txt"),
      serverList(1, "ServList_morg.txt"),
  };
}

struct FaultCase {
  std::optional<Fault> fault;  // none: the control case, a good save
  std::string reason;          // the report's reason after the path; empty for a write error
};

// Disk full at the first byte, the second, mid-file and the last one; a short write at the
// start and mid-file; and each failure of the other steps.
std::vector<FaultCase> faults(std::size_t size) {
  std::vector<FaultCase> cases = {{std::nullopt, ""}};
  for (std::size_t at : {std::size_t{0}, std::size_t{1}, size / 2, size - 1})
    cases.push_back({Fault{Fault::DiskFull, at}, ""});
  for (std::size_t at : {std::size_t{0}, size / 2})
    cases.push_back({Fault{Fault::ShortWrite, at}, ""});
  cases.push_back({Fault{Fault::FailedFlush}, ""});
  cases.push_back({Fault{Fault::FailedClose}, ""});
  cases.push_back({Fault{Fault::AccessDenied}, "Permission denied."});
  cases.push_back({Fault{Fault::SharingViolation}, "Device or resource busy."});
  cases.push_back({Fault{Fault::FailedReplace}, "Input/output error."});
  return cases;
}

std::string describe(const std::optional<Fault>& fault) {
  static const char* names[] = {"disk full",         "short write",    "access denied",
                                "sharing violation", "failed replace", "failed flush",
                                "failed close",      "name taken",     "none"};
  if (!fault) return "no fault";
  return names[fault->kind] + std::string(" at byte ") + std::to_string(fault->atByte);
}

void check(const Save& s, bool existed, const FaultCase& c) {
  Launcher launcher;
  if (existed) GameFolder::write(s.file, kOld);
  s.prepare(launcher);
  std::set<std::string> names = GameFolder::names();
  {
    std::optional<FaultyFiles> faulty;
    if (c.fault) faulty.emplace(*c.fault);
    s.save(launcher);
  }
  if (!c.fault) {
    EXPECT_EQ(GameFolder::read(s.file), existed ? s.savedOver : s.savedNew);
    EXPECT_TRUE(launcher.services.errors.empty());
    names.insert(s.file);
    EXPECT_EQ(GameFolder::names(), names);
    return;
  }
  if (existed)
    EXPECT_EQ(GameFolder::read(s.file), kOld);
  else
    EXPECT_FALSE(fs::exists(s.file));
  EXPECT_EQ(GameFolder::names(), names) << "a temporary file is left";
  std::string report =
      c.reason.empty()
          ? "Stream write error."
          : "Cannot create file \"" + (fs::current_path() / s.file).string() + "\". " + c.reason;
  EXPECT_EQ(launcher.services.errors, std::vector<std::string>{report});
}

TEST(FaultTable, EverySaveKeepsItsTargetWholeAndReportsTheFault) {
  for (const Save& s : saves()) {
    for (bool existed : {true, false}) {
      std::size_t size = (existed ? s.savedOver : s.savedNew).size();
      for (const FaultCase& c : faults(size)) {
        SCOPED_TRACE(s.file + (existed ? " over its old bytes, " : " not there yet, ") +
                     describe(c.fault));
        check(s, existed, c);
      }
    }
  }
}

}  // namespace
