#include "lan/peers.h"

#include <gtest/gtest.h>

#include "base/cp1251.h"

namespace {

using namespace std::chrono_literals;
using lan::Announcement;
using lan::Kind;
using lan::Mode;
using lan::Net;
using lan::PeerTable;

constexpr std::uint32_t ip(int a, int b, int c, int d) {
  return static_cast<std::uint32_t>(a) << 24 | b << 16 | c << 8 | d;
}

const lan::Clock::time_point t0{};
constexpr std::uint64_t kOwn = 99;

Announcement from(std::uint64_t instance, Kind kind = Kind::Announce) {
  Announcement a;
  a.kind = kind;
  a.instance = instance;
  a.computer = "PC" + std::to_string(instance);
  return a;
}

std::vector<std::uint64_t> instances(const PeerTable& table) {
  std::vector<std::uint64_t> ids;
  for (const auto& row : table.rows()) ids.push_back(row.last.instance);
  return ids;
}

TEST(PeerTable, ARowPerInstanceWithEveryAddressItCameFrom) {
  PeerTable table(kOwn);
  EXPECT_FALSE(table.hear(from(kOwn), ip(10, 0, 0, 1), t0)) << "its own announcement";
  EXPECT_TRUE(table.rows().empty());

  EXPECT_TRUE(table.hear(from(1), ip(10, 0, 0, 2), t0));
  EXPECT_TRUE(table.hear(from(2), ip(10, 0, 0, 2), t0)) << "two launchers on one computer";
  EXPECT_TRUE(table.hear(from(1), ip(26, 1, 2, 3), t0 + 1s)) << "a second network";
  EXPECT_FALSE(table.hear(from(1), ip(10, 0, 0, 2), t0 + 2s)) << "nothing new";
  Announcement changed = from(1);
  changed.mode = Mode::Server;
  EXPECT_TRUE(table.hear(changed, ip(10, 0, 0, 2), t0 + 2s)) << "a new mode";

  EXPECT_EQ(instances(table), (std::vector<std::uint64_t>{1, 2}));
  const auto* one = table.find(1);
  ASSERT_TRUE(one);
  EXPECT_EQ(one->last.mode, Mode::Server);
  EXPECT_EQ(lan::PeerAddresses(*one),
            (std::vector<std::uint32_t>{ip(10, 0, 0, 2), ip(26, 1, 2, 3)}));
  EXPECT_FALSE(table.find(3));
}

TEST(PeerTable, QuietAddressesAndRowsGoAfterTenSecondsAndAGoodbyeAtOnce) {
  PeerTable table(kOwn);
  table.hear(from(1), ip(10, 0, 0, 2), t0);
  table.hear(from(1), ip(26, 1, 2, 3), t0);
  table.hear(from(2), ip(10, 0, 0, 3), t0);
  table.hear(from(1), ip(10, 0, 0, 2), t0 + 5s);  // heard on one network only since

  EXPECT_FALSE(table.expire(t0 + 10s - 1ms));
  EXPECT_TRUE(table.expire(t0 + 10s));
  EXPECT_EQ(instances(table), (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(lan::PeerAddresses(*table.find(1)), (std::vector<std::uint32_t>{ip(10, 0, 0, 2)}));
  EXPECT_FALSE(table.expire(t0 + 15s - 1ms));
  EXPECT_TRUE(table.expire(t0 + 15s));
  EXPECT_TRUE(table.rows().empty());

  table.hear(from(1), ip(10, 0, 0, 2), t0 + 20s);
  EXPECT_FALSE(table.hear(from(3, Kind::Goodbye), ip(10, 0, 0, 4), t0 + 20s)) << "not listed";
  EXPECT_FALSE(table.hear(from(kOwn, Kind::Goodbye), ip(10, 0, 0, 4), t0 + 20s));
  EXPECT_EQ(instances(table), (std::vector<std::uint64_t>{1}));
  EXPECT_TRUE(table.hear(from(1, Kind::Goodbye), ip(10, 0, 0, 2), t0 + 20s));
  EXPECT_TRUE(table.rows().empty());

  EXPECT_TRUE(table.hear(from(4, Kind::Ask), ip(10, 0, 0, 5), t0 + 21s)) << "an ask lists too";
}

TEST(PeerTable, AtMost64RowsTheQuietestGoingFirst) {
  PeerTable table(kOwn);
  for (std::uint64_t id = 1; id <= lan::kMaxPeers; ++id)
    table.hear(from(id), ip(10, 0, 0, 1), t0 + std::chrono::milliseconds(id));
  table.hear(from(1), ip(10, 0, 0, 1), t0 + 1s);  // the oldest row, heard again
  EXPECT_TRUE(table.hear(from(1000), ip(10, 0, 0, 1), t0 + 2s));
  EXPECT_EQ(table.rows().size(), lan::kMaxPeers);
  EXPECT_TRUE(table.find(1));
  EXPECT_FALSE(table.find(2)) << "quiet longest";
  EXPECT_TRUE(table.find(1000));

  // A flood of new instances keeps the table at its cap.
  for (std::uint64_t id = 2000; id < 12000; ++id) table.hear(from(id), ip(10, 0, 0, 9), t0 + 3s);
  EXPECT_EQ(table.rows().size(), lan::kMaxPeers);
}

TEST(PeerAddresses, PrivateRangesFirstLoopbackLastEachInTheOrderHeard) {
  PeerTable table(kOwn);
  for (auto source :
       {ip(127, 0, 0, 1), ip(25, 3, 4, 5), ip(192, 168, 1, 7), ip(5, 6, 7, 8), ip(10, 1, 1, 1)})
    table.hear(from(1), source, t0);
  EXPECT_EQ(lan::PeerAddresses(*table.find(1)),
            (std::vector<std::uint32_t>{ip(192, 168, 1, 7), ip(10, 1, 1, 1), ip(25, 3, 4, 5),
                                        ip(5, 6, 7, 8), ip(127, 0, 0, 1)}));
  auto on25 = [](std::uint32_t a) { return a >> 24 == 25; };
  auto nowhere = [](std::uint32_t) { return false; };
  EXPECT_EQ(lan::JoinAddress(*table.find(1), on25), ip(25, 3, 4, 5));
  EXPECT_EQ(lan::JoinAddress(*table.find(1), nowhere), ip(192, 168, 1, 7));
}

TEST(PeerRow, TheWindowsColumns) {
  struct Case {
    Mode mode;
    Net net;
    std::string text;
  } modes[] = {
      {Mode::None, Net::Lan, "—"_cp},
      {Mode::Server, Net::Lan, "Сервер, Lan"_cp},
      {Mode::Server, Net::None, "Сервер"_cp},
      {Mode::Join, Net::Internet, "Подключение, Internet"_cp},
      {Mode::Single, Net::Lan, "Одиночная"_cp},
  };
  for (const auto& c : modes) EXPECT_EQ(lan::ModeText(c.mode, c.net), c.text) << c.text;

  Announcement mine = from(kOwn), same = from(1);
  mine.code = same.code = "0HGJ-95J2";
  mine.gameDigest = same.gameDigest = 5;
  Announcement otherCode = same, otherGame = same, computing = same;
  otherCode.code = "0HGJ-95J3";
  otherGame.gameDigest = 6;
  computing.code.clear(), computing.gameDigest = 0;
  struct Mods {
    const Announcement &mine, &theirs;
    std::string text;
  } mods[] = {
      {mine, same, "совпадают"_cp},       {mine, otherCode, "отличаются"_cp},
      {mine, otherGame, "отличаются"_cp}, {mine, computing, "считаются…"_cp},
      {computing, same, "считаются…"_cp},
  };
  for (const auto& c : mods) EXPECT_EQ(lan::ModsText(c.mine, c.theirs), c.text) << c.text;

  PeerTable table(kOwn);
  Announcement host = same;
  host.player = "Вася"_cp;
  host.mode = Mode::Server;
  host.net = Net::Lan;
  table.hear(host, ip(203, 0, 113, 5), t0);
  table.hear(host, ip(10, 0, 0, 2), t0);
  EXPECT_EQ(lan::PeerRow(*table.find(1), mine),
            (std::vector<std::string>{"PC1", "Вася"_cp, "Сервер, Lan"_cp, "10.0.0.2, 203.0.113.5",
                                      "совпадают"_cp}));
}

}  // namespace
