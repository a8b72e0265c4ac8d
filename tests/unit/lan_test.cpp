#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "base/cp1251.h"
#include "lan/addresses.h"
#include "lan/watch.h"

namespace {

using base::HostAddress;
using List = std::vector<HostAddress>;

// Puts the first part in the top byte: ip(10, 0, 0, 1) is 0x0A000001. It is cast before the shift
// because 192 << 24 does not fit an int.
constexpr std::uint32_t ip(int a, int b, int c, int d) {
  return static_cast<std::uint32_t>(a) << 24 | b << 16 | c << 8 | d;
}

TEST(HostOrder, PrivateRangesFirstEachInAdapterOrder) {
  // Each private range's first or last address, and the one just outside it.
  const HostAddress a{ip(172, 15, 255, 255), "a"}, b{ip(172, 16, 0, 0), "b"},
      c{ip(172, 31, 255, 255), "c"}, d{ip(172, 32, 0, 0), "d"};
  const HostAddress e{ip(100, 63, 255, 255), "e"}, f{ip(100, 64, 0, 1), "f"},
      g{ip(100, 127, 255, 255), "g"}, h{ip(100, 128, 0, 0), "h"};
  const HostAddress i{ip(192, 167, 255, 255), "i"}, j{ip(192, 168, 0, 0), "j"},
      k{ip(11, 0, 0, 0), "k"}, l{ip(10, 255, 255, 255), "l"};
  struct Case {
    const char* what;
    List given, ordered;
  } cases[] = {
      {"none", {}, {}},
      {"public after private",
       {{ip(203, 0, 113, 7), "eth0"}, {ip(192, 168, 1, 5), "wlan"}, {ip(10, 8, 0, 2), "vpn"}},
       {{ip(192, 168, 1, 5), "wlan"}, {ip(10, 8, 0, 2), "vpn"}, {ip(203, 0, 113, 7), "eth0"}}},
      {"loopback left out",
       {{ip(127, 0, 0, 1), "lo"}, {ip(127, 5, 0, 1), "lo"}, {ip(8, 8, 4, 4), "eth0"}},
       {{ip(8, 8, 4, 4), "eth0"}}},
      {"the edges of each range",
       {a, b, c, d, e, f, g, h, i, j, k, l},
       {b, c, f, g, j, l, a, d, e, h, i, k}},
  };
  for (const auto& row : cases) EXPECT_EQ(lan::HostOrder(row.given), row.ordered) << row.what;
}

TEST(HostOrder, TextAndTooltip) {
  List two = {{ip(192, 168, 77, 5), "d0"}, {ip(10, 0, 0, 1), "Сеть VPN"_cp}};
  EXPECT_EQ(lan::AddrText(two), "Адрес: 192.168.77.5, 10.0.0.1"_cp);
  EXPECT_EQ(lan::AddrTip(two), "192.168.77.5 — d0\r\n10.0.0.1 — Сеть VPN"_cp);
  EXPECT_EQ(lan::AddrText({}), "Адрес: нет сети"_cp);
  EXPECT_EQ(lan::Dotted(ip(255, 0, 10, 1)), "255.0.10.1");
}

// Waits for the watch's next reading, up to a bound.
// Whether the condition holds within ms milliseconds.
bool within(int ms, const std::function<bool()>& holds) {
  for (int i = 0; i < ms && !holds(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return holds();
}

// The readings as the watch delivers them, each taken once.
struct Readings {
  std::mutex mutex;
  std::deque<List> fresh;
  lan::AddressWatch::Deliver deliver() {
    return [this](List list) {
      std::lock_guard lock(mutex);
      fresh.push_back(std::move(list));
    };
  }
  std::optional<List> next(int ms = 5000) {
    std::optional<List> got;
    within(ms, [&] {
      std::lock_guard lock(mutex);
      if (fresh.empty()) return false;
      got = std::move(fresh.front());
      fresh.pop_front();
      return true;
    });
    return got;
  }
};

TEST(AddressWatch, ReadsWhileActiveAndGivesOnlyChanges) {
  std::atomic<int> reads = 0;
  std::atomic<std::uint32_t> address = ip(10, 0, 0, 1);
  Readings readings;
  lan::AddressWatch watch(
      [&] {
        ++reads;
        return List{{address.load(), "vpn"}};
      },
      readings.deliver(), std::chrono::milliseconds(10));
  EXPECT_FALSE(readings.next(50));  // nothing before it is active
  EXPECT_EQ(reads, 0);
  watch.setActive(true);
  EXPECT_EQ(readings.next(), (List{{ip(10, 0, 0, 1), "vpn"}}));
  EXPECT_FALSE(readings.next(50));  // the same again is no news
  address = ip(10, 0, 0, 2);        // the periodic reading finds a change
  EXPECT_EQ(readings.next(), (List{{ip(10, 0, 0, 2), "vpn"}}));
  // Active, it reads every period: the wait below sees that at once.
  int before = reads;
  EXPECT_TRUE(within(5000, [&] { return reads > before + 1; }));
  // Off, no reading starts any more, in 30 periods; one under way may still end.
  watch.setActive(false);
  int stopped = reads;
  EXPECT_FALSE(within(300, [&] { return reads > stopped + 1; }));
  watch.setActive(true);  // turned on again, the reading counts as new
  EXPECT_EQ(readings.next(), (List{{ip(10, 0, 0, 2), "vpn"}}));
}

}  // namespace

namespace {

TEST(Heard, TheAdaptersSubnetsAddressesAddedByHandAndLoopback) {
  List adapters = {{ip(192, 168, 1, 5), "wlan", 24}, {ip(26, 10, 20, 30), "vpn", 8}};
  struct Case {
    std::uint32_t source;
    bool heard;
  } cases[] = {
      {ip(192, 168, 1, 1), true},   {ip(192, 168, 1, 255), true}, {ip(192, 168, 2, 1), false},
      {ip(26, 200, 1, 1), true},    {ip(27, 0, 0, 1), false},     {ip(127, 0, 0, 1), true},
      {ip(127, 9, 9, 9), true},     {ip(8, 8, 8, 8), false},      {ip(203, 0, 113, 9), true},
      {ip(203, 0, 113, 10), false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lan::Heard(c.source, adapters, {ip(203, 0, 113, 9)}), c.heard)
        << lan::Dotted(c.source);

  // A mask of no bits, or none read, is the adapter's own address alone.
  EXPECT_FALSE(lan::Heard(ip(8, 8, 8, 8), {{ip(10, 0, 0, 1), "odd", 0}}, {}));
  EXPECT_FALSE(lan::Heard(ip(10, 9, 9, 9), {{ip(10, 0, 0, 1), "odd", 0}}, {})) << "not a /8";
  EXPECT_TRUE(lan::Heard(ip(10, 0, 0, 1), {{ip(10, 0, 0, 1), "odd", 0}}, {}));
  EXPECT_FALSE(lan::Heard(ip(10, 0, 0, 2), {{ip(10, 0, 0, 1), "host"}}, {}));
}

TEST(SubnetBroadcast, TheAddressWithTheHostBitsSet) {
  struct Case {
    HostAddress adapter;
    std::optional<std::uint32_t> broadcast;
  } cases[] = {
      {{ip(192, 168, 1, 5), "a", 24}, ip(192, 168, 1, 255)},
      {{ip(10, 77, 0, 2), "a", 16}, ip(10, 77, 255, 255)},
      {{ip(26, 10, 20, 30), "a", 8}, ip(26, 255, 255, 255)},
      {{ip(172, 16, 5, 1), "a", 30}, ip(172, 16, 5, 3)},
      {{ip(172, 16, 5, 1), "a", 31}, std::nullopt},
      {{ip(172, 16, 5, 1), "a", 32}, std::nullopt},
      {{ip(172, 16, 5, 1), "a", 0}, std::nullopt},
      {{ip(100, 64, 0, 9), "a", 1}, ip(127, 255, 255, 255)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(lan::SubnetBroadcast(c.adapter), c.broadcast) << c.adapter.prefix;
}

}  // namespace
