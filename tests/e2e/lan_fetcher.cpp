// The fetching side of an archive's transfer, under Wine in a computer of own_lan.sh: hears
// the announcement of the launcher at the address given, waits until it shares, asks for its
// make-up, and fetches each of its archives into the current folder. Asks that it must refuse
// get nothing. Exit code 0 when all went as it should; each step is a line on the output.
#include <cstdio>
#include <string>

#include "base/cp1251.h"
#include "base/socket.h"
#include "lan/beacon.h"
#include "lan/share.h"
#include "mods/archivename.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::optional<lan::Announcement> sharingAnnouncement(std::uint32_t host) {
  auto udp = base::Socket::Udp({0, lan::kPort}, true);
  for (auto end = Clock::now() + 60s; Clock::now() < end;) {
    if (!udp.readable(250ms)) continue;
    while (auto got = udp.receiveFrom(lan::kMaxDatagram))
      if (auto a = lan::ReadDatagram(got->first); a && got->second.ip == host && a->shares)
        return a;
  }
  return std::nullopt;
}

bool said(bool ok, const std::string& what) {
  std::printf("%s: %s\n", ok ? "ok" : "FAILED", what.c_str());
  return ok;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc != 2) return 2;
  unsigned a = 0, b = 0, c = 0, d = 0;
  if (std::swscanf(argv[1], L"%u.%u.%u.%u", &a, &b, &c, &d) != 4) return 2;
  std::uint32_t host = a << 24 | b << 16 | c << 8 | d;
  try {
    auto heard = sharingAnnouncement(host);
    if (!said(heard.has_value(), "the host announces that it shares")) return 1;
    base::Endpoint at{host, heard->port};
    auto got = lan::FetchMakeup(at, heard->instance);
    auto read = mods::ReadMakeup(got.text);
    if (!said(read && read->intact, "its make-up " + got.fault)) return 1;
    auto digest = lan::MakeupDigest(read->makeup);
    bool ok = true;
    for (const auto& facts : read->makeup.archives) {
      if (mods::ArchiveNameFault(facts.file) != mods::NameFault::None) continue;
      auto fault = lan::FetchInto(at, digest, facts, 30s);
      ok &= said(fault.empty(), "fetched " + facts.file + " " + fault);
    }
    auto refused = [&](const std::string& name, const std::string& fault) {
      std::string bytes;
      auto why = lan::FetchArchive(
          at, {digest, name}, {name, 9, 1},
          [&](std::string_view got) { return bytes += got, true; }, 30s);
      return said(why == fault && bytes.empty(), "refused " + name);
    };
    ok &= refused("absent.bfs",
                  lan::RefusalText(static_cast<std::uint8_t>(lan::Refusal::NotInMakeup)));
    // A name that is no archive's of the folder gets the connection closed, and nothing else.
    ok &= refused("..\\Zandrel.exe", "передача прервана: получено 0 из 9 байт"_cp);
    ok &= refused("patch1.bfs", "передача прервана: получено 0 из 9 байт"_cp);
    return ok ? 0 : 1;
  } catch (const std::exception& e) {
    said(false, e.what());
    return 1;
  }
}
