// A recording stand-in for the system services, for the headless window tests.
#pragma once

#include <string>
#include <vector>

#include "ui/services.h"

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
  std::string name = "PC1";
  std::string date = "21.12.2024";

  void showMessage(const std::string& text) override { messages.push_back(text); }
  void showError(const std::string& text) override { errors.push_back(text); }
  std::optional<std::string> shellOpen(ui::Form&, const std::string& file,
                                       const std::string& params) override {
    launches.push_back({file, params});
    return launchFailure;
  }
  std::string computerName() override { return name; }
  std::string shortDate() override { return date; }
  [[noreturn]] void exitProcess(int status) override { throw ProcessExit{status}; }
};
