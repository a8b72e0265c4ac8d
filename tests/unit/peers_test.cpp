/*
 * Feeds a PeerTable with made-up announcements, addresses and times, and checks who is listed, for
 * how long and on whose word a row changes. The time is an argument of hear and expire, so ten
 * seconds pass without waiting. Both return whether the list changed, and many checks rest on that
 * answer. Rows are kept by instance id, and each holds the addresses it was heard from, which
 * decide about goodbyes, expiry and the limits. The last tests turn rows into the order of
 * addresses and the text of the columns.
 */
#include "lan/peers.h"

#include <gtest/gtest.h>

#include "base/cp1251.h"
#include "wire_cases.h"

namespace {

using namespace std::chrono_literals;
using lan::Announcement;
using lan::Kind;
using lan::Mode;
using lan::Net;
using lan::PeerTable;

// The first octet goes highest: 1, 2, 3 and 4 give 0x01020304. It is cast before the shift because
// 255 << 24 does not fit an int.
constexpr std::uint32_t ip(int a, int b, int c, int d) {
  return static_cast<std::uint32_t>(a) << 24 | b << 16 | c << 8 | d;
}

const lan::Clock::time_point t0{};
constexpr std::uint64_t kOwn = 99;

// The same id always gives an equal announcement, so hearing it again from a known address is no
// change.
Announcement from(std::uint64_t instance, Kind kind = Kind::Announce) {
  Announcement a;
  a.kind = kind;
  a.instance = instance;
  a.computer = "PC" + std::to_string(instance);
  return a;
}

// The ids come in the order of the table's rows, which the tests compare too.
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
  // The id makes the row, not the address, so a shared address does not merge two launchers.
  EXPECT_TRUE(table.hear(from(2), ip(10, 0, 0, 2), t0)) << "two launchers on one computer";
  // The announcement is the same as before. The new address alone counts as a change.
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
  // Only this address gets a later time. Row 1's other address and row 2 stay at t0, so they run
  // out first.
  table.hear(from(1), ip(10, 0, 0, 2), t0 + 5s);  // heard on one network only since

  EXPECT_FALSE(table.expire(t0 + 10s - 1ms));
  // Ten full seconds are already too long: a millisecond earlier nothing goes, and now both row 2
  // and the second address of row 1 do.
  EXPECT_TRUE(table.expire(t0 + 10s));
  EXPECT_EQ(instances(table), (std::vector<std::uint64_t>{1}));
  EXPECT_EQ(lan::PeerAddresses(*table.find(1)), (std::vector<std::uint32_t>{ip(10, 0, 0, 2)}));
  // The remaining address was last heard at 5 s, so it lasts until 15 s.
  EXPECT_FALSE(table.expire(t0 + 15s - 1ms));
  EXPECT_TRUE(table.expire(t0 + 15s));
  EXPECT_TRUE(table.rows().empty());

  table.hear(from(1), ip(10, 0, 0, 2), t0 + 20s);
  // A goodbye must not create a row for the launcher that is leaving.
  EXPECT_FALSE(table.hear(from(3, Kind::Goodbye), ip(10, 0, 0, 4), t0 + 20s)) << "not listed";
  EXPECT_FALSE(table.hear(from(kOwn, Kind::Goodbye), ip(10, 0, 0, 4), t0 + 20s));
  EXPECT_EQ(instances(table), (std::vector<std::uint64_t>{1}));
  EXPECT_TRUE(table.hear(from(1, Kind::Goodbye), ip(10, 0, 0, 2), t0 + 20s));
  EXPECT_TRUE(table.rows().empty());

  EXPECT_TRUE(table.hear(from(4, Kind::Ask), ip(10, 0, 0, 5), t0 + 21s)) << "an ask lists too";
}

// An unknown id gives an empty list, so a lost row shows up as a failed comparison and not as a
// null pointer.
std::vector<std::uint32_t> addresses(const PeerTable& table, std::uint64_t instance) {
  const auto* row = table.find(instance);
  return row ? lan::PeerAddresses(*row) : std::vector<std::uint32_t>{};
}

// The README's limits: 64 rows, 4 of them for one address; when the table is full a new row
// takes the place of the quietest row heard only once, never of one heard again.
TEST(PeerTable, AtMost64RowsAndFourForOneAddressTheQuietestHeardOnceGoingFirst) {
  PeerTable table(kOwn);
  for (std::uint64_t id = 1; id <= 4; ++id) EXPECT_TRUE(table.hear(from(id), ip(10, 0, 0, 1), t0));
  EXPECT_FALSE(table.hear(from(5), ip(10, 0, 0, 1), t0)) << "a fifth for one address";
  // The limit for an address holds back new rows only. The answer is false because nothing
  // changed, though the row counts as heard.
  EXPECT_FALSE(table.hear(from(4), ip(10, 0, 0, 1), t0 + 1s)) << "its own rows still heard";
  EXPECT_TRUE(table.hear(from(1, Kind::Goodbye), ip(10, 0, 0, 1), t0 + 1s));
  EXPECT_TRUE(table.hear(from(5), ip(10, 0, 0, 1), t0 + 1s)) << "once one of them went";

  table = PeerTable(kOwn);
  // Row id is heard at id milliseconds, so row 1 is the quietest. Each has an address of its own,
  // which keeps the limit of four out of play.
  for (std::uint64_t id = 1; id <= 64; ++id)
    table.hear(from(id), ip(10, 1, 0, static_cast<int>(id)), t0 + std::chrono::milliseconds(id));
  for (std::uint64_t id = 1; id <= 10; ++id)  // the oldest rows, heard again
    table.hear(from(id), ip(10, 1, 0, static_cast<int>(id)), t0 + 1s);
  // Rows 1 to 10 were heard twice by now, so the place comes from row 11, the earliest of those
  // heard once.
  EXPECT_TRUE(table.hear(from(1000), ip(10, 2, 0, 1), t0 + 2s));
  EXPECT_EQ(table.rows().size(), 64u);
  EXPECT_TRUE(table.find(1));
  EXPECT_FALSE(table.find(11)) << "the quietest heard once";
  EXPECT_TRUE(table.find(1000));

  // A flood of new launchers from every address of a subnet leaves each row heard again.
  for (std::uint64_t id = 2000; id < 12000; ++id)
    table.hear(from(id), ip(10, 3, static_cast<int>(id / 250 % 250), static_cast<int>(id % 250)),
               t0 + 3s);
  // The 10,000 new ids can only take places from rows heard once, so the size stays at 64 and rows
  // 1 to 10 remain.
  EXPECT_EQ(table.rows().size(), 64u);
  for (std::uint64_t id = 1; id <= 10; ++id) EXPECT_TRUE(table.find(id)) << id;

  // Once every row has been heard again, a new one waits for a place.
  for (const auto& row : std::vector<lan::Peer>(table.rows()))
    table.hear(row.last, row.sources.front().ip, t0 + 4s);
  // The loop above walks a copy of the rows, since hear works on the table's own while it runs.
  // After it no row is left that was heard only once, so the newcomer is refused.
  EXPECT_FALSE(table.hear(from(20000), ip(10, 4, 0, 1), t0 + 4s));
  EXPECT_FALSE(table.find(20000));
}

// A goodbye is broadcast under the id every announcement names: it removes only the addresses
// it came from.
TEST(PeerTable, AGoodbyeRemovesOnlyTheAddressesItCameFrom) {
  PeerTable table(kOwn);
  table.hear(from(1), ip(10, 0, 0, 2), t0);
  table.hear(from(1), ip(26, 1, 2, 3), t0);  // the same launcher on a second network
  // The row does not have this address, so there is nothing for the goodbye to remove.
  EXPECT_FALSE(table.hear(from(1, Kind::Goodbye), ip(10, 0, 0, 66), t0 + 1s)) << "another's";
  EXPECT_EQ(addresses(table, 1), (std::vector<std::uint32_t>{ip(10, 0, 0, 2), ip(26, 1, 2, 3)}));
  EXPECT_TRUE(table.hear(from(1, Kind::Goodbye), ip(10, 0, 0, 2), t0 + 1s));
  EXPECT_EQ(addresses(table, 1), std::vector<std::uint32_t>{ip(26, 1, 2, 3)});
  // The row goes together with its last address.
  EXPECT_TRUE(table.hear(from(1, Kind::Goodbye), ip(26, 1, 2, 3), t0 + 1s));
  EXPECT_TRUE(table.rows().empty());
}

// An id proves nothing: a datagram under a row's id from an address the row lacks joins the
// row only when it says the same, and only the address the row was first heard from changes
// what it says, so that whoever copies an announcement to join cannot change the row after.
TEST(PeerTable, ADatagramUnderARowsIdChangesTheRowOnlyFromItsFirstAddress) {
  Announcement real = from(1);
  real.mode = Mode::Server;
  real.code = "0HGJ-95J2";
  real.gameDigest = 5;
  real.player = "Вася"_cp;
  // Each case differs from real in one field, so a field left out of the comparison would fail
  // under its own name.
  auto with = [&](auto change) { return changed(real, change); };
  struct Case {
    const char* what;
    Announcement says;
  } cases[] = {
      {"another computer", with([](Announcement& a) { a.computer = "EVIL"; })},
      {"another player", with([](Announcement& a) { a.player = "Петя"_cp; })},
      {"another port", with([](Announcement& a) { a.port = 33757; })},
      {"sharing", with([](Announcement& a) { a.shares = true; })},
      {"another mode", with([](Announcement& a) { a.mode = Mode::Join; })},
      {"another code", with([](Announcement& a) { a.code = "0HGJ-95J3"; })},
  };
  // The row is first heard from first, second joins it later by saying the same, and hostile never
  // gets in.
  const auto first = ip(10, 0, 0, 2), second = ip(26, 1, 2, 3), hostile = ip(10, 0, 0, 66);
  for (const auto& c : cases) {
    PeerTable table(kOwn);
    table.hear(real, first, t0);
    EXPECT_FALSE(table.hear(c.says, hostile, t0 + 1s)) << c.what;
    EXPECT_EQ(table.find(1)->last, real) << c.what;
    EXPECT_EQ(addresses(table, 1), std::vector<std::uint32_t>{first}) << c.what;

    // The kind is no part of what a launcher says about itself: an ask with otherwise equal fields
    // may join the row.
    Announcement asks = real;
    asks.kind = Kind::Ask;
    EXPECT_TRUE(table.hear(asks, second, t0 + 1s)) << c.what << ": the same, asking, joins";
    // Having joined gives the second address no right to change the row.
    EXPECT_FALSE(table.hear(c.says, second, t0 + 2s)) << c.what << ": from the second address";
    EXPECT_EQ(table.find(1)->last, real) << c.what;
    EXPECT_TRUE(table.hear(c.says, first, t0 + 2s)) << c.what << ": from the first address";
    EXPECT_EQ(table.find(1)->last, c.says) << c.what;
    // A change from the first address keeps the addresses that joined before it.
    EXPECT_EQ(addresses(table, 1), (std::vector<std::uint32_t>{first, second})) << c.what;
  }
}

// A computer has a few adapters: one id from 60,000 addresses keeps the first 8, as the README
// says.
TEST(PeerTable, ARowHoldsAtMostEightAddresses) {
  PeerTable table(kOwn);
  // Adding i carries over into the next octet after 255, so all 60,000 addresses differ.
  for (std::uint32_t i = 0; i < 60000; ++i) table.hear(from(1), ip(10, 0, 0, 0) + i, t0);
  std::vector<std::uint32_t> first;
  for (std::uint32_t i = 0; i < 8; ++i) first.push_back(ip(10, 0, 0, 0) + i);
  // The first eight stay and later ones never push them out.
  EXPECT_EQ(addresses(table, 1), first);
}

TEST(PeerAddresses, PrivateRangesFirstLoopbackLastEachInTheOrderHeard) {
  PeerTable table(kOwn);
  for (auto source :
       {ip(127, 0, 0, 1), ip(25, 3, 4, 5), ip(192, 168, 1, 7), ip(5, 6, 7, 8), ip(10, 1, 1, 1)})
    table.hear(from(1), source, t0);
  // The two private addresses move to the front but keep the order in which they were heard, and
  // so do the two public ones. Loopback goes last although it was heard first.
  EXPECT_EQ(lan::PeerAddresses(*table.find(1)),
            (std::vector<std::uint32_t>{ip(192, 168, 1, 7), ip(10, 1, 1, 1), ip(25, 3, 4, 5),
                                        ip(5, 6, 7, 8), ip(127, 0, 0, 1)}));
  auto on25 = [](std::uint32_t a) { return a >> 24 == 25; };
  auto nowhere = [](std::uint32_t) { return false; };
  // An address the predicate accepts wins over the private ones that stand before it. When it
  // accepts none, the first of PeerAddresses is taken.
  EXPECT_EQ(lan::JoinAddress(*table.find(1), on25), ip(25, 3, 4, 5));
  EXPECT_EQ(lan::JoinAddress(*table.find(1), nowhere), ip(192, 168, 1, 7));
}

TEST(PeerRow, TheWindowsColumns) {
  // The net shows only beside a server or a join, and only when there is one: a single game on Lan
  // is still just the mode.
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
  // Either difference is enough by itself: otherCode keeps the digest and otherGame keeps the
  // code.
  Announcement otherCode = same, otherGame = same, computing = same;
  otherCode.code = "0HGJ-95J3";
  otherGame.gameDigest = 6;
  // An empty code and a zero digest stand for mods still being counted. On either side this comes
  // before any comparison, so the last case ignores needs as well.
  computing.code.clear(), computing.gameDigest = 0;
  // What a join needs shows where the codes say that the mods differ, and only there.
  const std::string needs = "отличаются: нужно 2 архива, 1,5 МБ"_cp;
  // The announcements are held by reference, so they have to outlive the table below.
  struct Mods {
    const Announcement &mine, &theirs;
    std::string needs, text;
  } mods[] = {
      {mine, same, "", "совпадают"_cp},
      {mine, otherCode, "", "отличаются"_cp},
      {mine, otherGame, "", "отличаются"_cp},
      {mine, computing, "", "считаются…"_cp},
      {computing, same, "", "считаются…"_cp},
      {mine, otherCode, needs, needs},
      {mine, otherGame, needs, needs},
      {mine, same, needs, "совпадают"_cp},
      {computing, otherCode, needs, "считаются…"_cp},
  };
  for (const auto& c : mods)
    EXPECT_EQ(lan::ModsText(c.mine, c.theirs, c.needs), c.text) << c.text << " " << c.needs;

  PeerTable table(kOwn);
  Announcement host = same;
  host.player = "Вася"_cp;
  host.mode = Mode::Server;
  host.net = Net::Lan;
  // The public address is heard first, yet the row prints the private one before it, as
  // PeerAddresses orders them.
  table.hear(host, ip(203, 0, 113, 5), t0);
  table.hear(host, ip(10, 0, 0, 2), t0);
  // The columns are computer, player, mode with net, addresses and mods. The mods match because
  // mine and host have equal code and digest.
  EXPECT_EQ(lan::PeerRow(*table.find(1), mine),
            (std::vector<std::string>{"PC1", "Вася"_cp, "Сервер, Lan"_cp, "10.0.0.2, 203.0.113.5",
                                      "совпадают"_cp}));
}

}  // namespace
