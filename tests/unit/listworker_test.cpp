// The shared archives' piece lists, taken from the digest file or hashed, in a game folder of
// the test's own.
#include "lan/listworker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "game_folder.h"

namespace {

using namespace std::chrono_literals;

base::FileStamp stampOf(const std::string& name) { return *base::fileStamp(name); }

// A list that no hash of its archive gives: taken, it shows that the archive was not read.
mods::PieceList fake(std::uint64_t size) {
  return {size, mods::PieceSize(size),
          std::vector<base::Sha256Digest>(mods::PieceCount(size), base::Sha256::of("kept"))};
}

TEST(ListWorker, TakesAKeptListWhileItsStampHoldsAndHashesEveryOtherArchive) {
  GameFolder folder;
  for (std::string name : {"kept.bfs", "changed.bfs", "new.bfs"}) GameFolder::write(name, name);
  GameFolder::write("empty.bfs", "");
  auto changedStamp = stampOf("changed.bfs");
  changedStamp.writeTime -= 1;
  lan::ListsRequest request{
      {"kept.bfs", "changed.bfs", "new.bfs", "empty.bfs", "missing.bfs"},
      {{"kept.bfs", stampOf("kept.bfs"), fake(8)},
       {"changed.bfs", changedStamp, fake(11)},
       {"new.bfs", stampOf("new.bfs"), fake(99)}}};  // of another size: not its list
  auto hashed = [](const std::string& name) {
    return mods::KnownPieces{
        name, stampOf(name), {name.size(), mods::kMinPiece, {base::Sha256::of(name)}}};
  };
  std::atomic<bool> cancel{false};
  EXPECT_EQ(
      lan::ListsOf(request, cancel),
      (std::vector<mods::KnownPieces>{request.known[0], hashed("changed.bfs"), hashed("new.bfs")}))
      << "none for an empty or a missing archive";
  EXPECT_EQ(lan::KeptListsOf(request), std::vector{request.known[0]}) << "without reading";
  cancel = true;
  EXPECT_EQ(lan::ListsOf(request, cancel), std::vector<mods::KnownPieces>{});
}

TEST(ListWorker, AnswersOnItsThreadWithTheRequestsNumber) {
  GameFolder folder;
  GameFolder::write("a.bfs", "alpha");
  std::promise<lan::ListsAnswer> answered;
  lan::ListWorker worker([&](lan::ListsAnswer answer) { answered.set_value(std::move(answer)); });
  auto request = worker.start({{"a.bfs"}, {}});
  auto future = answered.get_future();
  ASSERT_EQ(future.wait_for(10s), std::future_status::ready);
  auto answer = future.get();
  EXPECT_EQ(answer.request, request);
  ASSERT_EQ(answer.lists.size(), 1u);
  EXPECT_EQ(answer.lists[0].list.digests, std::vector{base::Sha256::of("alpha")});
}

}  // namespace
