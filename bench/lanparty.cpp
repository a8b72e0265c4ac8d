// One launcher's network side for the LAN party's benchmark (bench/lanparty.sh), natively and
// with no window, in the current folder as its game folder; OWN is its adapter's address with
// its subnet's length, as "10.77.0.2/24".
//   lanparty share OWN ARCHIVE...  shares the make-up of these archives until it is told to end
//   lanparty fetch OWN SHARER      fetches the archives of that launcher's make-up that this
//                                  folder lacks, as the comparison's "Получить недостающие"
//                                  does, then stays on the LAN until it is told to end
//   lanparty send PORT FILE        the baseline: the file's bytes alone, to the first connection
//   lanparty receive IP PORT FILE  its other end, saving them as the launcher saves a file
// It prints "name value" lines of what it measured: the wall clock's milliseconds at the start
// and end of a fetch or copy (every namespace shares the clock), the bytes, the CPU it spent,
// and "progress" lines as a fetch goes. SIGTERM or SIGINT tells it to end.
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/files.h"
#include "base/hostaddress.h"
#include "base/socket.h"
#include "lan/beacon.h"
#include "lan/fetchmissing.h"
#include "lan/listworker.h"
#include "mods/codeworker.h"
#include "mods/makeup.h"
#include "plaincopy.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Tasks posted to the main thread, which runs them as a window's thread would.
class Mailbox {
 public:
  void post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
    ready_.notify_one();
  }
  // Runs the tasks posted until done holds, checked at the start and after each; false when
  // the time-out passed first.
  bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds timeOut) {
    auto end = Clock::now() + timeOut;
    while (!done()) {
      std::unique_lock lock(mutex_);
      if (!ready_.wait_until(lock, end, [&] { return !tasks_.empty(); })) return false;
      auto task = std::move(tasks_.front());
      tasks_.pop_front();
      lock.unlock();
      task();
    }
    return true;
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
};

long long wallMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void say(const char* name, long long value) {
  std::printf("%s %lld\n", name, value);
  std::fflush(stdout);
}

void sayCpu() {
  rusage used{};
  getrusage(RUSAGE_SELF, &used);
  auto ms = [](const timeval& t) { return t.tv_sec * 1000LL + t.tv_usec / 1000; };
  say("cpu_ms", ms(used.ru_utime) + ms(used.ru_stime));
}

int failed(const std::string& why) {
  std::printf("fault %s\n", why.c_str());
  std::fflush(stdout);
  return 1;
}

std::optional<std::uint32_t> ipOf(const char* text) {
  unsigned a = 0, b = 0, c = 0, d = 0;
  char end = 0;
  if (std::sscanf(text, "%u.%u.%u.%u%c", &a, &b, &c, &d, &end) != 4 || (a | b | c | d) > 255)
    return std::nullopt;
  return a << 24 | b << 16 | c << 8 | d;
}

std::optional<base::HostAddress> adapterOf(const std::string& text) {
  auto slash = text.find('/');
  if (slash == std::string::npos) return std::nullopt;
  auto ip = ipOf(text.substr(0, slash).c_str());
  int prefix = std::atoi(text.c_str() + slash + 1);
  if (!ip || prefix < 1 || prefix > 32) return std::nullopt;
  return base::HostAddress{*ip, "lan", prefix};
}

// SIGTERM and SIGINT, blocked in every thread from the start, so that endWhenTold takes them.
sigset_t endSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGINT);
  return set;
}
void endWhenTold() {
  auto set = endSignals();
  int signal = 0;
  sigwait(&set, &signal);
}

// A fetcher announces no code yet; a code goes with its game files' digest.
lan::Announcement announcement(const mods::Makeup* makeup) {
  lan::Announcement own;
  if (makeup) own.code = makeup->code, own.gameDigest = lan::GameDigest(makeup->game);
  own.computer = "PARTY";
  own.shares = makeup != nullptr;
  return own;
}

int share(const base::HostAddress& own, std::vector<std::string> archives) {
  Mailbox mail;
  std::optional<mods::CodeState> code;
  mods::CodeWorker worker([&](mods::CodeState state) {
    mail.post([&code, state = std::move(state)] { code = state; });
  });
  worker.start(std::move(archives));
  if (!mail.runUntil([&] { return code.has_value(); }, 10min)) return failed("no code");
  if (code->phase != mods::CodeState::Phase::Done) return failed(mods::CodeFailure(*code));
  mods::Makeup makeup{code->code, code->archives, {}};
  // The piece lists, as the players' window computes them when its player shares.
  auto shared = lan::SharedOf(makeup);
  lan::ListsRequest lists;
  for (const auto& a : makeup.archives) lists.files.push_back(a.file);
  std::atomic<bool> cancel{false};
  shared.lists = lan::ListsOf(lists, cancel);
  lan::Beacon beacon;
  beacon.setAdapters({own});
  beacon.share(shared);
  beacon.setMakeup(mods::MakeupText(makeup));
  beacon.announce(announcement(&makeup));
  say("ready", wallMs());
  endWhenTold();
  sayCpu();
  return 0;
}

// The sharer's row, once the beacon heard that it shares a make-up whose code it knows.
std::optional<lan::Peer> sharerOf(const std::vector<lan::Peer>& rows, std::uint32_t ip) {
  for (const auto& peer : rows)
    for (const auto& source : peer.sources)
      if (source.ip == ip && peer.last.shares && !peer.last.code.empty()) return peer;
  return std::nullopt;
}

// The make-up asked for as the comparison asks: a launcher that holds every place for requests
// closes the connection at once, and the player would ask again.
std::optional<mods::Makeup> makeupOf(base::Endpoint at, std::uint64_t instance) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    auto got = lan::FetchMakeup(at, instance);
    auto read = got.fault.empty() ? mods::ReadMakeup(got.text) : std::nullopt;
    if (read && read->intact) return read->makeup;
    std::this_thread::sleep_for(100ms);
  }
  return std::nullopt;
}

int fetch(const base::HostAddress& own, std::uint32_t sharerIp) {
  Mailbox mail;
  lan::Beacon beacon({}, [&mail] { mail.post([] {}); });
  beacon.setAdapters({own});
  beacon.add(sharerIp);
  beacon.announce(announcement(nullptr));
  std::optional<lan::Peer> sharer;
  auto heard = [&] {
    if (auto rows = beacon.take()) sharer = sharerOf(*rows, sharerIp);
    return sharer.has_value();
  };
  if (!mail.runUntil(heard, 30s)) return failed("the sharer was not heard");
  base::Endpoint at{sharerIp, sharer->last.port};
  auto theirs = makeupOf(at, sharer->last.instance);
  if (!theirs) return failed("no make-up");
  auto missing =
      lan::MissingOf(mods::CompareMakeups({}, *theirs), *theirs, base::fileExists).archives;

  std::optional<lan::FetchResult> result;
  std::uint64_t total = 0;
  for (const auto& m : missing) total += m.facts.size;
  auto percent = [total](std::uint64_t done) {
    return done * 100 / std::max<std::uint64_t>(total, 1);
  };
  std::uint64_t shown = 0;
  lan::MissingFetcher fetcher([&mail](std::function<void()> task) { mail.post(std::move(task)); },
                              [&](const lan::FetchNews& news) {
                                if (percent(news.done) == percent(shown))
                                  return;  // a line a percent
                                shown = news.done;
                                say("progress", static_cast<long long>(news.done));
                              },
                              [&](const lan::FetchResult& done) { result = done; });
  say("total", static_cast<long long>(total));
  say("began", wallMs());
  // Through the beacon's swarm, as the comparison's fetch goes: the fetchers pass pieces on.
  fetcher.start(at, lan::MakeupDigest(*theirs), missing, beacon.swarm());
  if (!mail.runUntil([&] { return result.has_value(); }, 60min)) return failed("no end");
  say("ended", wallMs());
  std::uint64_t bytes = 0;
  for (const auto& m : missing)
    if (std::find(result->fetched.begin(), result->fetched.end(), m.facts.file) !=
        result->fetched.end())
      bytes += m.facts.size;
  say("fetched", static_cast<long long>(result->fetched.size()));
  say("missing", static_cast<long long>(missing.size()));
  say("bytes", static_cast<long long>(bytes));
  sayCpu();
  if (!result->fault.empty()) failed(result->fault);
  say("done", wallMs());
  endWhenTold();
  return result->fault.empty() ? 0 : 1;
}

int send(std::uint16_t port, const std::string& file) {
  auto listener = base::Socket::Listen({0, port});
  say("ready", wallMs());
  if (!listener.readable(60s)) return failed("nobody connected");
  auto connection = listener.accept();
  if (!connection) return failed("the connection went");
  bench::SendFile(connection->first, file);
  sayCpu();
  return 0;
}

int receive(std::uint32_t ip, std::uint16_t port, const std::string& file) {
  auto connection = base::Socket::Connect({ip, port}, Clock::now() + bench::kCopyTimeOut);
  say("began", wallMs());
  auto bytes = bench::ReceiveInto(connection, file);
  say("ended", wallMs());
  say("bytes", static_cast<long long>(bytes));
  sayCpu();
  return 0;
}

int usage() {
  std::fprintf(stderr,
               "usage: lanparty share OWN ARCHIVE... | fetch OWN SHARER | send PORT FILE |"
               " receive IP PORT FILE\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  auto set = endSignals();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() < 3) return usage();
  try {
    const std::string& mode = args[0];
    auto own = adapterOf(args[1]);
    if (mode == "share" && own) return share(*own, {args.begin() + 2, args.end()});
    if (mode == "fetch" && own && args.size() == 3)
      if (auto ip = ipOf(args[2].c_str())) return fetch(*own, *ip);
    auto port = static_cast<std::uint16_t>(std::atoi(args[1].c_str()));
    if (mode == "send" && port && args.size() == 3) return send(port, args[2]);
    if (mode == "receive" && args.size() == 4) {
      port = static_cast<std::uint16_t>(std::atoi(args[2].c_str()));
      if (auto ip = ipOf(args[1].c_str()); ip && port) return receive(*ip, port, args[3]);
    }
  } catch (const std::exception& e) {
    return failed(e.what());
  }
  return usage();
}
