/*
 * Tests a background reader of archive headers by what it answers: start() takes a list of files
 * and gives back a request number, and state() is polled until it carries that number and is done.
 * One worker serves a whole test, so later requests show what it kept from earlier ones and what
 * it read again after a file changed.
 */
#include "mods/headerworker.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "base/cp1251.h"
#include "bfs_writer.h"
#include "game_folder.h"

namespace {

// The folder is declared first, so it is the current directory before the worker exists and is
// removed only after the worker is gone.
struct HeaderWorker : testing::Test {
  GameFolder folder;
  mods::HeaderWorker worker;

  // The last state polled, kept so that a test can look at the shared counts after read() returns.
  mods::HeaderState state;

  // Sends a request and waits for its answer, up to ten seconds; on a timeout it fails the test
  // and returns no headers. The mods are a run of the files: firstMod is the index of the first,
  // mods their number.
  std::vector<mods::Header> read(std::vector<std::string> files, std::size_t firstMod = 0,
                                 std::size_t mods = 0) {
    unsigned long request = worker.start(std::move(files), firstMod, mods);
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    for (;;) {
      state = worker.state();
      // Done alone is not enough: the state may still be the finished one of the request before.
      if (state.request == request && state.done) return state.headers;
      if (std::chrono::steady_clock::now() > until) {
        ADD_FAILURE() << "no answer";
        return {};
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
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
  std::string car = bfs_writer::Write({{"data/cars/car_1/body.dds", 1, 1, 1}}).bytes;
  std::string otherCar = bfs_writer::Write({{"data/cars/car_1/body.dds", 2, 2, 2}}).bytes;
  GameFolder::write("game.bfs", otherCar);
  GameFolder::write("a.bfs", car);
  GameFolder::write("b.bfs", otherCar);
  GameFolder::write("c.bfs", car);
  // The first file is no mod: it counts for nobody.
  read({"game.bfs", "a.bfs", "b.bfs", "c.bfs"}, 1, 3);
  // The counts start at a.bfs. It differs from b.bfs only, b.bfs differs from both others, and the
  // same copy in a.bfs and c.bfs does not count: 1, 2, 1.
  EXPECT_EQ(state.shared, (std::vector<int>{1, 2, 1}));
  read({"game.bfs", "a.bfs", "c.bfs"}, 1, 2);  // the same copy in both
  EXPECT_EQ(state.shared, (std::vector<int>{0, 0}));
  GameFolder::write("b.bfs", "damaged");
  read({"game.bfs", "a.bfs", "b.bfs", "c.bfs"}, 1, 3);
  EXPECT_EQ(state.shared, (std::vector<int>{0, 0, 0}));
  GameFolder::write("c.bfs", otherCar + " ");  // another size: read again, other content
  read({"game.bfs", "a.bfs", "b.bfs", "c.bfs"}, 1, 3);
  EXPECT_EQ(state.shared, (std::vector<int>{1, 0, 1}));
}

}  // namespace
