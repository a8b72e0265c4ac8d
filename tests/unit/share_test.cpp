// An archive shared by a launcher's beacon and fetched from it, over loopback only, from a
// game folder of the test's own.
#include "lan/share.h"

#include <gtest/gtest.h>

#include <memory>

#include "base/cp1251.h"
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
  struct Case {
    const char* what;
    lan::FileAsk ask;
    mods::FileFacts facts;
    std::string fault;
  } cases[] = {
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
    auto got = fetch(sharing.port, c.ask, c.facts);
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

// Askers that read nothing hold their transfers; one more is refused until one of them goes.
TEST(Share, AtMostFourTransfersRunAtOnce) {
  Sharing sharing;
  std::string huge = contentOf(64u << 20, 'h');
  GameFolder::write("huge.bfs", huge);
  sharing.makeup.archives.push_back(factsOf("huge.bfs", huge));
  sharing.beacon->share(lan::SharedOf(sharing.makeup));
  lan::FileAsk ask{lan::MakeupDigest(sharing.makeup), "huge.bfs"};
  std::vector<Socket> stalled;
  for (std::size_t i = 0; i < lan::kMaxTransfers; ++i) {
    stalled.push_back(
        Socket::Connect({kOne, sharing.port}, std::chrono::steady_clock::now() + kBound));
    stalled.back().sendAll(lan::FileAskBytes(ask), std::chrono::steady_clock::now() + kBound);
    // Its transfer runs once its head has come.
    ASSERT_TRUE(waitFor([&] { return stalled.back().readable(0ms); })) << i;
  }
  auto a = sharing.makeup.archives[0];
  EXPECT_EQ(fetch(sharing.port, {ask.makeup, "a.bfs"}, a).fault,
            "другой игрок уже раздаёт моды другим, попробуйте позже"_cp);
  stalled.pop_back();
  EXPECT_TRUE(waitFor([&] { return fetch(sharing.port, {ask.makeup, "a.bfs"}, a).fault.empty(); }));
}

}  // namespace
