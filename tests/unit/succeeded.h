// An operation that answers with the reason it failed, and with none or "" when it did not
// (Socket::sendTo, lan::FetchArchive, a fetch's fault), as an assertion: a failed
// EXPECT_TRUE(succeeded(socket.sendTo(to, bytes))) prints the reason, where EXPECT_FALSE on the
// reason itself would print only "Actual: true".
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "russian_printer.h"

inline testing::AssertionResult succeeded(const std::string& reason) {
  if (reason.empty()) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "it failed: " << russian_printer::shown(reason);
}

inline testing::AssertionResult succeeded(const std::optional<std::string>& reason) {
  if (!reason) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "it failed: " << russian_printer::shown(*reason);
}
