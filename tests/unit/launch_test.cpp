#include <gtest/gtest.h>

#include "launch/params.h"

namespace {

using launch::Choices;

// The choices with the enable matrix in force: export counts only in server mode.
Choices choices(int mode, int network, int exportStats, std::optional<std::string> server = {}) {
  Choices c;
  c.mode = mode;
  c.network = network;
  c.exportStats = exportStats;
  c.exportEnabled = mode == 0 || mode == -1;
  c.profile = "P";
  c.timeout = "T";
  c.server = std::move(server);
  c.xmlName = "X ";
  return c;
}

TEST(ParStr, ComposesEveryModeNetworkAndExport) {
  struct Case {
    Choices in;
    std::string out;
  } cases[] = {
      {choices(0, 0, 0), "-lan -exportstats=X -profilenr=P -join_timeout=T -host"},
      {choices(0, 0, 1), "-lan -profilenr=P -join_timeout=T -host"},
      {choices(0, 1, 0), "-host -exportstats=X -profilenr=P -join_timeout=T -host"},
      {choices(0, 1, 1), "-host -profilenr=P -join_timeout=T -host"},
      {choices(1, 0, 0, "S"), "-lan -profilenr=P -join_timeout=T -join=S"},
      {choices(1, 1, -1, "S"), "-host -profilenr=P -join_timeout=T -join=S"},
      {choices(2, 0, 0), "-profilenr=P "},
      {choices(2, 1, -1), "-profilenr=P "},
      {choices(2, -1, 1), "-profilenr=P "},
      // Incomplete choices still compose a string, for the preview.
      {choices(0, -1, 0), "-exportstats=X -profilenr=P -join_timeout=T -host"},
      {choices(0, 0, -1), "-lan -profilenr=P -join_timeout=T -host"},
      {choices(1, 1, 0), "-host -profilenr=P -join_timeout=T "},
      {choices(-1, -1, -1), "-profilenr=P -join_timeout=T "},
      {choices(-1, 0, 0), "-lan -exportstats=X -profilenr=P -join_timeout=T "},
      // Texts go in whole and unquoted.
      {choices(1, 1, -1, "my server 1:23"),
       "-host -profilenr=P -join_timeout=T -join=my server 1:23"},
      {choices(1, 1, -1, ""), "-host -profilenr=P -join_timeout=T -join="},
  };
  for (const auto& c : cases) EXPECT_EQ(launch::ParStr(c.in), c.out);
}

TEST(ParStr, TakesProfileTimeOutAndStatsNameWhole) {
  Choices c = choices(0, 0, 0);
  c.profile = "";
  c.timeout = "";
  c.xmlName = "fo_stats.xml ";
  EXPECT_EQ(launch::ParStr(c), "-lan -exportstats=fo_stats.xml -profilenr= -join_timeout= -host");
  c.profile = "3 (Vasya Pupkin)";
  c.timeout = "thirty";
  EXPECT_EQ(
      launch::ParStr(c),
      "-lan -exportstats=fo_stats.xml -profilenr=3 (Vasya Pupkin) -join_timeout=thirty -host");
  // Export "yes" counts while its group is enabled, and only then, whatever the mode.
  c = choices(0, 0, 0);
  c.exportEnabled = false;
  EXPECT_EQ(launch::ParStr(c), "-lan -profilenr=P -join_timeout=T -host");
  c = choices(2, 0, 0);
  EXPECT_EQ(launch::ParStr(c), "-profilenr=P ");
  c.exportEnabled = true;
  EXPECT_EQ(launch::ParStr(c), "-exportstats=X -profilenr=P ");
}

TEST(Complete, RefusesIncompleteChoices) {
  struct Case {
    Choices in;
    bool ok;
  } cases[] = {
      {choices(-1, 0, 0), false},      // no mode
      {choices(0, -1, 0), false},      // no network
      {choices(2, -1, 0), false},      // no network, even alone
      {choices(0, 0, -1), false},      // server without an export choice
      {choices(1, 0, -1), false},      // joining without a server
      {choices(1, 0, -1, "S"), true},  // export does not count when joining
      {choices(0, 1, 1), true},       {choices(2, 1, -1), true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(launch::Complete(c.in), c.ok) << launch::ParStr(c.in) << " mode " << c.in.mode;
}

}  // namespace
