// An archive shared by a launcher's beacon and fetched from it, over loopback only, from a
// game folder of the test's own.
#include "lan/share.h"

#include <gtest/gtest.h>

#include <future>
#include <map>
#include <memory>

#include "base/cp1251.h"
#include "faulty_files.h"
#include "game_folder.h"
#include "lan/beacon.h"
#include "loopback.h"
#include "mods/xxh3.h"

namespace {

using namespace std::chrono_literals;

mods::FileFacts factsOf(const std::string& name, const std::string& content) {
  return {name, content.size(), mods::Xxh3::of(content)};
}

// Bytes that differ from piece to piece, so that a piece sent twice or left out shows.
std::string contentOf(std::size_t size, char seed) {
  std::string content(size, seed);
  for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>(seed + i * 7 + i / 4093);
  return content;
}

// A fetch that fails: what goes in (the ask, or the bytes a sender answers), the archive's
// facts as the make-up gives them, and the fault it ends with.
template <class In>
struct FailedFetch {
  const char* what;
  In in;
  mods::FileFacts facts;
  std::string fault;
};

// An archive of 64 MiB in the folder, long enough under way for an asker to hold it: its facts.
mods::FileFacts writeHuge() {
  std::string huge = contentOf(64u << 20, 'h');
  GameFolder::write("huge.bfs", huge);
  return factsOf("huge.bfs", huge);
}

struct Fetch {
  std::string fault, file;
};

Fetch fetch(std::uint16_t port, const lan::FileAsk& ask, const mods::FileFacts& facts) {
  Fetch got;
  got.fault = lan::FetchArchive(
      {kOne, port}, ask, facts,
      [&](std::string_view bytes) {
        got.file += bytes;
        return true;
      },
      kBound);
  return got;
}

// A launcher on 127.0.0.1 sharing two archives of its game folder.
struct Sharing {
  GameFolder folder;
  std::uint16_t port = freePort();
  std::string small = contentOf(100, 'a'), large = contentOf(3 * lan::kPiece + 5, 'b');
  mods::Makeup makeup{"", {factsOf("a.bfs", small), factsOf("Большой.bfs"_cp, large)}, {}};
  std::uint64_t digest = lan::MakeupDigest(makeup);
  std::unique_ptr<lan::Beacon> beacon;
  Sharing() {
    GameFolder::write("a.bfs", small);
    GameFolder::write("Большой.bfs"_cp, large);
    GameFolder::write("c.bfs", "not in the make-up");
    beacon = std::make_unique<lan::Beacon>(lan::BeaconSetup{kOne, port, 50ms});
    beacon->share(lan::SharedOf(makeup));
  }
};

TEST(Share, AnArchiveOfTheMakeupComesWholeInEveryPiece) {
  Sharing sharing;
  for (const auto& facts : sharing.makeup.archives) {
    auto got = fetch(sharing.port, {sharing.digest, facts.file}, facts);
    EXPECT_EQ(got.fault, "") << facts.file;
    EXPECT_EQ(got.file, GameFolder::read(facts.file)) << facts.file;
  }
  // The make-up is still answered on the same port.
  EXPECT_EQ(lan::FetchMakeup({kOne, sharing.port}, sharing.beacon->instance()).fault, "");
}

TEST(Share, EveryAskItMustNotAnswerIsRefusedWithItsReason) {
  Sharing sharing;
  auto a = sharing.makeup.archives[0];
  auto c = factsOf("c.bfs", "not in the make-up");
  const FailedFetch<lan::FileAsk> cases[] = {
      {"another make-up",
       {sharing.digest + 1, "a.bfs"},
       a,
       "состав модов другого игрока изменился"_cp},
      {"a file not in it",
       {sharing.digest, "c.bfs"},
       c,
       "такого архива нет в составе модов другого игрока"_cp},
      {"another letter case",
       {sharing.digest, "A.bfs"},
       a,
       "такого архива нет в составе модов другого игрока"_cp},
      // A name refused on reading gets the connection closed, and nothing else.
      {"a path", {sharing.digest, "..\\a.bfs"}, a, "передача прервана: получено 0 из 100 байт"_cp},
      {"a game archive",
       {sharing.digest, "fo2a.bfs"},
       a,
       "передача прервана: получено 0 из 100 байт"_cp},
  };
  for (const auto& c : cases) {
    auto got = fetch(sharing.port, c.in, c.facts);
    EXPECT_EQ(got.fault, c.fault) << c.what;
    EXPECT_EQ(got.file, "") << c.what;
  }
  sharing.beacon->share(std::nullopt);
  EXPECT_EQ(fetch(sharing.port, {sharing.digest, "a.bfs"}, a).fault,
            "другой игрок не раздаёт моды"_cp);
}

TEST(Share, AnArchiveChangedSinceItsDigestIsNeverSentWhole) {
  Sharing sharing;
  auto a = sharing.makeup.archives[0];
  auto large = sharing.makeup.archives[1];
  std::string other = sharing.large;
  other[other.size() - 1] ^= 1;  // the same size, the last piece other
  GameFolder::write(large.file, other);
  auto got = fetch(sharing.port, {sharing.digest, large.file}, large);
  EXPECT_EQ(got.fault, "передача прервана: получено 3145728 из 3145733 байт"_cp);
  EXPECT_LT(got.file.size(), large.size);

  GameFolder::write("a.bfs", sharing.small + "x");
  EXPECT_EQ(fetch(sharing.port, {sharing.digest, "a.bfs"}, a).fault,
            "архив у другого игрока изменился"_cp);
  std::filesystem::remove("a.bfs");
  EXPECT_EQ(fetch(sharing.port, {sharing.digest, "a.bfs"}, a).fault,
            "другой игрок не может прочесть архив"_cp);
}

// Askers that read nothing hold their transfers: four at once in all, two of them for one
// computer, as the README says; one more is refused at once, until one of them goes.
TEST(Share, AtMostFourTransfersRunAtOnceAndTwoForOneComputer) {
  Sharing sharing;
  const mods::FileFacts huge = writeHuge();
  sharing.makeup.archives.push_back(huge);
  sharing.beacon->share(lan::SharedOf(sharing.makeup));
  lan::FileAsk ask{lan::MakeupDigest(sharing.makeup), "huge.bfs"};
  auto stall = [&](std::uint32_t from) {
    Connection c(from, {kOne, sharing.port}, 4096);
    c.send(lan::FileAskBytes(ask));
    return c;
  };
  auto a = sharing.makeup.archives[0];
  auto fetchA = [&] { return fetch(sharing.port, {ask.makeup, "a.bfs"}, a).fault; };
  std::string busy = "другой игрок уже раздаёт моды другим, попробуйте позже"_cp;
  std::vector<Connection> stalled;
  for (int i = 0; i < 2; ++i) {
    stalled.push_back(stall(kTwo));
    // Its transfer runs once its head has come.
    ASSERT_EQ(stalled.back().read(lan::kFileAnswerHead), lan::FileAnswerHead(huge.size)) << i;
  }
  EXPECT_EQ(stall(kTwo).read(lan::kFileAnswerHead), lan::FileRefusal(lan::Refusal::Busy))
      << "a third for one computer";
  EXPECT_EQ(fetchA(), "") << "while another computer's still runs";
  for (int i = 0; i < 2; ++i) {
    stalled.push_back(stall(kThree));
    ASSERT_EQ(stalled.back().read(lan::kFileAnswerHead), lan::FileAnswerHead(huge.size)) << i;
  }
  EXPECT_EQ(fetchA(), busy) << "a fifth in all";
  stalled.pop_back();
  EXPECT_TRUE(waitFor([&] { return fetchA().empty(); }));
}

// Askers that read a trickle keep no transfer past the time-out of its piece as a whole: their
// places come free for their computer's next ask.
TEST(Share, ATrickleReaderLosesItsTransferAtThePiecesTimeOut) {
  GameFolder folder;
  const mods::FileFacts huge = writeHuge();
  mods::Makeup makeup{"", {huge}, {}};
  auto listener = Socket::Listen({kOne, 0});
  lan::Sharer sharer(300ms);
  sharer.share(lan::SharedOf(makeup));
  auto ask = [&] {
    Connection asker(kTwo, listener.local(), 4096);
    if (waitFor([&] { return listener.readable(0ms); }))
      sharer.serve(std::make_shared<Socket>(std::move(listener.accept()->first)), kTwo,
                   {lan::MakeupDigest(makeup), "huge.bfs"});
    return asker;
  };
  auto head = lan::FileAnswerHead(huge.size);
  std::vector<Connection> trickling;
  for (int i = 0; i < 2; ++i) {
    trickling.push_back(ask());
    ASSERT_EQ(trickling.back().read(lan::kFileAnswerHead), head) << i;
  }
  EXPECT_EQ(ask().read(lan::kFileAnswerHead), lan::FileRefusal(lan::Refusal::Busy));
  std::atomic<bool> done{false};
  std::thread reader([&] {
    for (char bytes[1024]; !done; std::this_thread::sleep_for(10ms))  // 100 KB/s each
      for (auto& c : trickling) recv(c.fd(), bytes, sizeof bytes, MSG_DONTWAIT);
  });
  auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(waitFor([&] { return ask().read(lan::kFileAnswerHead) == head; }));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  done = true;
  reader.join();
}

// Each entry of the game folder with its content.
std::map<std::string, std::string> folderNow() {
  std::map<std::string, std::string> now;
  for (const auto& name : GameFolder::names()) now[name] = GameFolder::read(name);
  return now;
}

// A sender of the test's own that answers every ask with the same bytes, then closes.
struct PlainSender {
  Socket listener = Socket::Listen({kOne, 0});
  std::string answer;
  std::atomic<bool> stop{false};
  std::thread thread;
  explicit PlainSender(std::string bytes) : answer(std::move(bytes)) {
    thread = std::thread([this] {
      while (!stop) {
        if (!listener.readable(20ms)) continue;
        auto connection = listener.accept();
        if (!connection) continue;
        try {
          readAsk(connection->first);
          connection->first.sendAll(answer, std::chrono::steady_clock::now() + kBound);
        } catch (const base::Error&) {
        }
      }
    });
  }
  // The whole ask, so that closing with none of it unread sends no reset.
  static void readAsk(Socket& connection) {
    std::string ask;
    auto whole = [&] {
      auto length = lan::FileAskLength(ask);
      return length && ask.size() >= *length;
    };
    for (auto end = std::chrono::steady_clock::now() + kBound;
         !whole() && std::chrono::steady_clock::now() < end;)
      if (connection.readable(20ms))
        if (auto got = connection.receive(300); got && !got->empty()) ask += *got;
  }
  ~PlainSender() {
    stop = true;
    thread.join();
  }
  Endpoint at() const { return listener.local(); }
};

// A sender of the test's own that answers an ask with the bytes at a pace, a chunk and then a
// gap, until all went or three seconds passed; then it closes.
struct PacedSender {
  Socket listener = Socket::Listen({kOne, 0});
  std::thread thread;
  PacedSender(std::string answer, std::size_t chunk, std::chrono::milliseconds gap)
      : thread([this, answer, chunk, gap] {
          if (!listener.readable(kBound)) return;
          auto connection = listener.accept();
          if (!connection) return;
          PlainSender::readAsk(connection->first);
          auto end = std::chrono::steady_clock::now() + 3s;
          try {
            for (std::size_t at = 0; at < answer.size() && std::chrono::steady_clock::now() < end;
                 at += chunk) {
              connection->first.sendAll(answer.substr(at, chunk), end);
              std::this_thread::sleep_for(gap);
            }
          } catch (const base::Error&) {
            // The fetch gave up.
          }
        }) {}
  ~PacedSender() { thread.join(); }
  Endpoint at() const { return listener.local(); }
};

// Each piece of 1 MiB has the time-out as a whole: a trickle ends at it, however steady, and a
// transfer that lasts several time-outs, each piece within one, comes whole.
TEST(FetchArchive, EachPieceHasItsTimeAsAWhole) {
  struct Case {
    const char* what;
    std::size_t size, chunk;
    std::chrono::milliseconds gap, timeOut;
    std::string fault;
  } cases[] = {
      {"six pieces and a bit, each in a third of its time", 6 * lan::kPiece + 5, lan::kPiece / 4,
       30ms, 300ms, ""},
      {"5 bytes every 20 ms", 1000, 5, 20ms, 300ms, "нет ответа за 1 с"_cp},
  };
  for (const auto& c : cases) {
    std::string content = contentOf(c.size, 'p');
    PacedSender sender(lan::FileAnswerHead(content.size()) + content, c.chunk, c.gap);
    std::string file;
    auto start = std::chrono::steady_clock::now();
    auto fault = lan::FetchArchive(
        sender.at(), {1, "p.bfs"}, factsOf("p.bfs", content),
        [&](std::string_view bytes) { return file += bytes, true; }, c.timeOut);
    auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(fault, c.fault) << c.what;
    if (c.fault.empty()) {
      EXPECT_EQ(file, content) << c.what;
      EXPECT_GT(took, 2 * c.timeOut) << c.what << ": longer than the time-out as a whole";
    } else {
      EXPECT_LT(took, 4 * c.timeOut) << c.what << ": at its time-out";
    }
  }
}

TEST(FetchInto, AnArchiveLandsWholeUnderItsNameWithNothingElseLeft) {
  GameFolder mine;
  GameFolder::write("own.bfs", "mine");
  GameFolder::write("other.bfs", "the old content");
  std::string content = contentOf(3 * lan::kPiece + 5, 'n');
  std::uint64_t lastDone = 0;
  for (const auto* name : {"new.bfs", "other.bfs"}) {
    PlainSender sender(lan::FileAnswerHead(content.size()) + content);
    auto fault = lan::FetchInto(sender.at(), 1, factsOf(name, content), kBound, nullptr,
                                [&](std::uint64_t done) { lastDone = done; });
    EXPECT_EQ(fault, "") << name;
    EXPECT_EQ(lastDone, content.size()) << name;
  }
  EXPECT_EQ(folderNow(), (std::map<std::string, std::string>{
                             {"new.bfs", content}, {"other.bfs", content}, {"own.bfs", "mine"}}));
}

TEST(FetchInto, AfterEveryFaultTheFolderHoldsWhatItHeldBefore) {
  GameFolder mine;
  std::string content = contentOf(200000, 'c'), wrong = content;
  wrong[100] ^= 1;
  auto facts = factsOf("new.bfs", content);
  auto head = lan::FileAnswerHead(content.size());
  GameFolder::write("own.bfs", "mine");
  GameFolder::write("other.bfs", "the old content");
  auto before = folderNow();
  const FailedFetch<std::string> cases[] = {
      {"cut midway", head + content.substr(0, 70000), facts,
       "передача прервана: получено 70000 из 200000 байт"_cp},
      {"wrong bytes", head + wrong, facts, "содержимое не совпадает с составом модов"_cp},
      {"more bytes", head + content + "x", facts, "байт больше, чем сказано"_cp},
      {"a refusal", lan::FileRefusal(lan::Refusal::Busy), facts,
       "другой игрок уже раздаёт моды другим, попробуйте позже"_cp},
      {"over other content, wrong", lan::FileAnswerHead(content.size()) + wrong,
       factsOf("other.bfs", content), "содержимое не совпадает с составом модов"_cp},
      {"a hostile name", head + content, factsOf("..\\own.bfs", content),
       "имя архива не годится для файла: ..\\own.bfs"_cp},
      {"a game archive", head + content, factsOf("fo2a.bfs", content),
       "имя архива не годится для файла: fo2a.bfs"_cp},
  };
  for (const auto& c : cases) {
    PlainSender sender(c.in);
    EXPECT_EQ(lan::FetchInto(sender.at(), 1, c.facts, kBound), c.fault) << c.what;
    EXPECT_EQ(folderNow(), before) << c.what;
  }
  {
    PlainSender sender(head + content);
    FaultyFiles full({Fault::DiskFull, 100000});
    EXPECT_EQ(lan::FetchInto(sender.at(), 1, facts, kBound),
              "не удалось записать архив: Stream write error"_cp);
    EXPECT_EQ(folderNow(), before) << "a full disk";
  }
  {
    PlainSender sender(head + content);
    std::atomic<bool> cancel{true};
    EXPECT_EQ(lan::FetchInto(sender.at(), 1, facts, kBound, &cancel), "отменено"_cp);
    EXPECT_EQ(folderNow(), before) << "cancelled";
  }
}

// An asker that stops reading holds its transfer; the sharer's end, as the window closes, does
// not wait for the time-out of its piece in progress.
TEST(Share, ItsEndDoesNotWaitForAnAskerThatStalls) {
  GameFolder folder;
  mods::Makeup makeup{"", {writeHuge()}, {}};
  auto listener = Socket::Listen({kOne, 0});
  auto asker = Socket::Connect(listener.local(), std::chrono::steady_clock::now() + kBound);
  ASSERT_TRUE(waitFor([&] { return listener.readable(0ms); }));
  auto sharer = std::make_unique<lan::Sharer>(6 * kBound);
  sharer->share(lan::SharedOf(makeup));
  sharer->serve(std::make_shared<Socket>(std::move(listener.accept()->first)), kOne,
                {lan::MakeupDigest(makeup), "huge.bfs"});
  ASSERT_TRUE(waitFor([&] { return asker.readable(0ms); })) << "the transfer runs";
  auto ended = std::async(std::launch::async, [&] { sharer.reset(); });
  EXPECT_EQ(ended.wait_for(kBound), std::future_status::ready);
}

}  // namespace
