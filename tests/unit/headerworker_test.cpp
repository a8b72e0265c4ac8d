#include "mods/headerworker.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/cp1251.h"
#include "base/error.h"
#include "bfs_writer.h"
#include "failing_new.h"
#include "game_folder.h"
#include "mailbox.h"
#include "no_free_files.h"

namespace {

struct HeaderWorker : testing::Test {
  GameFolder folder;
  Mailbox<base::Reply<mods::HeaderAnswer>> inbox;
  mods::HeaderWorker worker{inbox.deliver()};

  mods::HeaderAnswer answer;

  mods::HeaderAnswer ask(mods::HeaderRequest request) {
    unsigned long number = worker.start(std::move(request));
    auto reply = inbox.waitFor([&](const auto& r) { return r.request == number; });
    if (!reply || !reply->answer) {
      ADD_FAILURE() << "no answer";
      return {};
    }
    return answer = *reply->answer;
  }
  // The headers of these mods.
  std::vector<mods::Header> read(std::vector<std::string> files) {
    return ask({.game = {}, .mods = std::move(files), .listed = {}, .shown = ""}).mods;
  }
  // a.bfs and c.bfs hold one copy of a car's body, b.bfs another at the same path: b shares
  // with both, and they with b alone. Returns b's archive.
  static std::string writeCars() {
    std::string car = bfs_writer::Write({{"data/cars/car_1/body.dds", 1, 1, 1}}).bytes;
    std::string otherCar = bfs_writer::Write({{"data/cars/car_1/body.dds", 2, 2, 2}}).bytes;
    GameFolder::write("a.bfs", car);
    GameFolder::write("b.bfs", otherCar);
    GameFolder::write("c.bfs", car);
    return otherCar;
  }
};

TEST_F(HeaderWorker, ReadsEachHeaderOnceUntilItsFileChanges) {
  GameFolder::write("a.bfs", bfs_writer::Write({{"data/a.bin", 1}}).bytes);
  GameFolder::write("b.bfs", bfs_writer::Write({{"data/b.bin", 2}, {"data/c.bin", 3}}).bytes);
  auto first = read({"a.bfs", "b.bfs"});
  ASSERT_EQ(first.size(), 2u);
  ASSERT_TRUE(first[0].listing && first[1].listing);
  EXPECT_EQ(first[1].listing->files.size(), 2u);

  // Another order and a file left out read nothing again: the same lists come back.
  auto second = read({"b.bfs", "a.bfs"});
  EXPECT_EQ(second[0].listing, first[1].listing);
  EXPECT_EQ(second[1].listing, first[0].listing);

  GameFolder::write("a.bfs", bfs_writer::Write({{"data/a.bin", 1}, {"data/new.bin", 1}}).bytes);
  auto third = read({"a.bfs", "b.bfs"});
  ASSERT_TRUE(third[0].listing);
  EXPECT_EQ(third[0].listing->files.size(), 2u);
  EXPECT_EQ(third[1].listing, first[1].listing);
}

TEST_F(HeaderWorker, AnUnreadableArchiveHasItsReasonAndTheOthersStillRead) {
  std::string good = bfs_writer::Write({{"data/a.bin", 1}}).bytes;
  GameFolder::write("good.bfs", good);
  // Thirty bytes are enough to be recognised as an archive, so the reason differs from that of the
  // zip file.
  GameFolder::write("cut.bfs", good.substr(0, 30));
  GameFolder::write("zip.bfs", "PK\x03\x04");
  auto headers = read({"cut.bfs", "missing.bfs", "zip.bfs", "good.bfs"});
  ASSERT_EQ(headers.size(), 4u);
  EXPECT_EQ(headers[0].error, "заголовок обрезан"_cp);
  EXPECT_EQ(headers[1].error, std::strerror(ENOENT));
  EXPECT_EQ(headers[2].error, "это не архив игры"_cp);
  for (int i : {0, 1, 2}) EXPECT_FALSE(headers[i].listing);
  ASSERT_TRUE(headers[3].listing);
  EXPECT_EQ(headers[3].error, "");
  // A file that turns up later is read then.
  GameFolder::write("missing.bfs", good);
  EXPECT_TRUE(read({"missing.bfs"})[0].listing);
}

TEST_F(HeaderWorker, CountsTheModsThatShareWithEachAsTheirFilesChange) {
  std::string otherCar = writeCars();
  GameFolder::write("game.bfs", otherCar);
  // The game's archive is no mod: it counts for nobody.
  auto mods = [&](std::vector<std::string> files) {
    return ask({.game = {"game.bfs"}, .mods = std::move(files), .listed = {}, .shown = ""}).shared;
  };
  EXPECT_EQ(mods({"a.bfs", "b.bfs", "c.bfs"}), (std::vector<int>{1, 2, 1}));
  EXPECT_EQ(mods({"a.bfs", "c.bfs"}), (std::vector<int>{0, 0}));  // the same copy in both
  GameFolder::write("b.bfs", "damaged");
  EXPECT_EQ(mods({"a.bfs", "b.bfs", "c.bfs"}), (std::vector<int>{0, 0, 0}));
  GameFolder::write("c.bfs", otherCar + " ");  // another size: read again, other content
  EXPECT_EQ(mods({"a.bfs", "b.bfs", "c.bfs"}), (std::vector<int>{1, 0, 1}));
}

// The lists kept are those of the archives that a request names, checked or only listed, so
// that a long session holds no more than its folder: one that leaves the list is dropped, and
// read anew if it comes back, and the counts stay right across.
TEST_F(HeaderWorker, KeepsTheListsOfTheListedArchivesAndDropsTheOthers) {
  GameFolder::write("a.bfs", bfs_writer::Write({{"data/cars/car_1/body.dds", 1, 1, 1}}).bytes);
  GameFolder::write("b.bfs", bfs_writer::Write({{"data/cars/car_1/body.dds", 2, 2, 2}}).bytes);
  auto ask2 = [&](std::vector<std::string> mods, std::vector<std::string> listed) {
    return ask({.game = {}, .mods = std::move(mods), .listed = std::move(listed), .shown = ""});
  };
  auto first = ask2({"a.bfs", "b.bfs"}, {}).mods;
  ask2({"a.bfs"}, {"a.bfs", "b.bfs"});  // b unchecked, still listed
  auto kept = ask2({"a.bfs", "b.bfs"}, {});
  EXPECT_EQ(kept.mods[1].listing, first[1].listing);
  ask2({"a.bfs"}, {"a.bfs"});  // b gone from the list
  auto back = ask2({"a.bfs", "b.bfs"}, {});
  EXPECT_EQ(back.mods[0].listing, first[0].listing);
  ASSERT_TRUE(back.mods[1].listing);
  EXPECT_NE(back.mods[1].listing, first[1].listing);
  EXPECT_EQ(back.shared, (std::vector<int>{1, 1}));
}

// A refusal of the system says nothing of the archive: the next request opens it again,
// although its stamp is the same. What the archive itself gave, here a cut header, stays
// known by the stamp.
TEST_F(HeaderWorker, ARefusalOfTheSystemIsTriedAgainAndADamagedHeaderIsKept) {
  std::string good = bfs_writer::Write({{"data/a.bin", 1}}).bytes;
  GameFolder::write("a.bfs", good);
  GameFolder::write("cut.bfs", good.substr(0, 30));
  EXPECT_EQ(read({"cut.bfs"})[0].error, "заголовок обрезан"_cp);
  std::vector<mods::Header> refused;
  {
    NoFreeFiles noFiles;
    refused = read({"cut.bfs", "a.bfs"});
  }
  ASSERT_EQ(refused.size(), 2u);
  EXPECT_EQ(refused[0].error, "заголовок обрезан"_cp);  // known: not opened again
  EXPECT_FALSE(refused[1].listing);
  EXPECT_EQ(refused[1].error, std::strerror(EMFILE));
  auto again = read({"cut.bfs", "a.bfs"});
  ASSERT_TRUE(again[1].listing);
  EXPECT_EQ(again[1].error, "");
}

// An allocation that fails anywhere in a request, one n-th allocation after another, gives
// an answer: an error for the request or for one archive. Nothing ends the program, and the
// next request counts as if nothing had failed.
TEST_F(HeaderWorker, AnAllocationThatFailsAnywhereGivesAnAnswerAndTheNextCountsAsBefore) {
  writeCars();
  const mods::HeaderRequest request{
      .game = {}, .mods = {"a.bfs", "b.bfs", "c.bfs"}, .listed = {}, .shown = "a.bfs"};
  const std::vector<int> shared{1, 2, 1};
  int failedWhole = 0;
  for (long n = 1; n <= 300; n += 3) {
    // A fresh worker reads and indexes everything; the seam is disarmed before the answer
    // is kept.
    Mailbox<base::Reply<mods::HeaderAnswer>> replies;
    mods::HeaderWorker failing([deliver = replies.deliver()](base::Reply<mods::HeaderAnswer> r) {
      failing_new::disarm();
      deliver(std::move(r));
    });
    failing_new::failNth(n);
    failing.start(request);
    ASSERT_TRUE(replies.waitFor(1)) << "no answer after failing allocation " << n;
    failing_new::disarm();
    auto first = replies.taken()[0];
    if (first.error) {
      ++failedWhole;
      EXPECT_EQ(base::errorText(first.error), "не хватает памяти"_cp);
    }
    failing.start(request);
    ASSERT_TRUE(replies.waitFor(2)) << n;
    auto second = replies.taken()[1];
    ASSERT_TRUE(second.answer) << n;
    EXPECT_EQ(second.answer->shared, shared) << "after failing allocation " << n;
    ASSERT_TRUE(second.answer->shown);
    EXPECT_EQ(second.answer->shown->report.mods.size(), 2u) << n;  // b, and c as the same copy
  }
  EXPECT_GT(failedWhole, 0);  // the seam reached the request
}

}  // namespace
