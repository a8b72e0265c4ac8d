// The mod set's session without a window: its answers are posted to a queue that the test
// runs as the window's thread would.
#include "mods/session.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>

#include "base/cp1251.h"
#include "bfs_writer.h"
#include "failing_new.h"
#include "game_folder.h"
#include "mods/xxh3.h"

namespace {

using mods::CodeState;

// Codes as in modset_test.cpp: patch1.bfs, a.bfs and b.bfs; patch1.bfs and a.bfs alone.
const std::string kAll = "0HGJ-95J2", kFirst = "AJT9-NEXQ";

struct Session : testing::Test, mods::Session::View {
  GameFolder folder;
  std::mutex mutex;
  std::condition_variable posted;
  std::deque<std::function<void()>> queue;

  std::vector<CodeState> codes, failures;
  std::vector<mods::FilesView> files;
  std::vector<CodeState> copies;
  std::vector<std::pair<CodeState, mods::PastedMakeup>> comparisons;
  std::vector<std::vector<mods::Mod>> liked;
  std::vector<CodeState> digested;
  int marks = 0, overtakes = 0;

  void codeStarted() override {}
  void codeAnswered(const CodeState& s) override { codes.push_back(s); }
  void showMarks() override { ++marks; }
  void filesRead(const mods::FilesView& v) override { files.push_back(v); }
  void makeupReady(const CodeState& s, const mods::PastedMakeup* theirs) override {
    if (s.phase == CodeState::Phase::Failed)
      failures.push_back(s);
    else if (theirs)
      comparisons.emplace_back(s, *theirs);
    else
      copies.push_back(s);
  }
  void likedTheirs(const std::vector<mods::Mod>& list) override { liked.push_back(list); }
  void filesDigested(const CodeState& s) override { digested.push_back(s); }
  void overtaken() override { ++overtakes; }

  std::unique_ptr<mods::Session> session = make();

  Session() {
    GameFolder::write("patch1.bfs", "bfs");
    GameFolder::write("a.bfs", "alpha");
    GameFolder::write("b.bfs", "beta");
  }
  std::unique_ptr<mods::Session> make() {
    return std::make_unique<mods::Session>(
        [this](std::function<void()> task) {
          std::lock_guard lock(mutex);
          queue.push_back(std::move(task));
          posted.notify_all();
        },
        *this);
  }
  std::function<void()> next() {
    std::unique_lock lock(mutex);
    posted.wait_for(lock, std::chrono::milliseconds(1), [&] { return !queue.empty(); });
    if (queue.empty()) return {};
    auto task = std::move(queue.front());
    queue.pop_front();
    return task;
  }
  // Runs the posted tasks until the session has its answers; bounded.
  bool settle() {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!session->answered() && std::chrono::steady_clock::now() < until)
      if (auto task = next()) task();
    return session->answered();
  }
};

const std::vector<mods::Mod> kBoth{{"a", true}, {"b", true}}, kA{{"a", true}, {"b", false}};

TEST_F(Session, OnlyTheLatestRequestIsAnswered) {
  session->listChanged(kBoth, "");
  session->listChanged(kA, "");
  ASSERT_TRUE(settle());
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(codes[0].code, kFirst);
  EXPECT_EQ(session->code(), kFirst);
  EXPECT_EQ(marks, 1);
  EXPECT_TRUE(files.empty());  // no window shown
  // a is no archive of the game: its mark says why, and b, unchecked, has none.
  ASSERT_TRUE(session->mark("a"));
  EXPECT_FALSE(session->mark("a")->read);
  EXPECT_NE(session->mark("a")->error, "");
  EXPECT_FALSE(session->mark("b"));
}

// A close before the first code, or a first code that fails, keeps the digests on file as
// they were: the next start trusts them still.
TEST_F(Session, TheKeptDigestsOutliveACloseBeforeTheFirstCodeAndAFailedOne) {
  session->listChanged(kBoth, "");
  ASSERT_TRUE(settle());
  const std::string kept = GameFolder::read(mods::kDigestFile);
  ASSERT_NE(kept, "");

  session = make();
  session->trustKeptDigests();
  session->keepDigests();
  EXPECT_EQ(GameFolder::read(mods::kDigestFile), kept) << "closed before any code";

  session = make();
  session->trustKeptDigests();
  session->listChanged({{"a", true}, {"gone", true}}, "");
  ASSERT_TRUE(settle());
  ASSERT_EQ(codes.back().phase, CodeState::Phase::Failed);
  EXPECT_EQ(GameFolder::read(mods::kDigestFile), kept) << "after a failed code";
}

// What the workers read is the folder as it is at the release, not at the request.
TEST_F(Session, HeldRequestsStartAtTheReleaseWithTheLatestList) {
  session->hold();
  session->listChanged(kBoth, "");
  session->listChanged(kA, "");
  EXPECT_FALSE(session->answered());
  GameFolder::write("b.bfs", "changed");
  session->listChanged(kBoth, "");
  session->release();
  ASSERT_TRUE(settle());
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_NE(codes[0].code, kAll);
  EXPECT_EQ(codes[0].archives.at(2).size, 7u);
}

TEST_F(Session, TheMakeupWaitsForItsCodeWithTheGamesFilesAndIsUsedOnce) {
  GameFolder::write("Flatout2.exe", "MZ exe");
  session->copyMakeup(kBoth);
  ASSERT_TRUE(settle());
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_EQ(copies[0].code, kAll);
  ASSERT_EQ(copies[0].game.size(), 1u);
  EXPECT_EQ(copies[0].game[0].file, "Flatout2.exe");

  mods::Makeup mine{copies[0].code, copies[0].archives, copies[0].game};
  mods::PastedMakeup theirs{.makeup = mine, .intact = true};
  std::filesystem::remove("b.bfs");
  session->compareMakeup(kBoth, theirs);
  ASSERT_TRUE(settle());
  EXPECT_TRUE(comparisons.empty());
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].failed, "b.bfs");
  GameFolder::write("b.bfs", "beta");
  session->compareMakeup(kBoth, theirs);
  ASSERT_TRUE(settle());
  ASSERT_EQ(comparisons.size(), 1u);
  EXPECT_EQ(comparisons[0].first.archives, mine.archives);
  EXPECT_EQ(comparisons[0].second.makeup, mine);

  session->listChanged(kBoth, "");  // a plain change waits for no make-up
  ASSERT_TRUE(settle());
  EXPECT_EQ(copies.size(), 1u);
  EXPECT_EQ(comparisons.size(), 1u);
  EXPECT_EQ(codes.size(), 4u);
}

TEST_F(Session, TheShownModsFilesComeWithTheMarksAndAnErrorOfTheWholeRequestMarksEach) {
  std::string car = bfs_writer::Write({{"data/cars/car_1/body.dds", 1, 1, 1}}).bytes;
  GameFolder::write("a.bfs", car);
  GameFolder::write("b.bfs", bfs_writer::Write({{"data/cars/car_1/body.dds", 2, 2, 2}}).bytes);
  session->filesShown(kBoth, "b");
  ASSERT_TRUE(settle());
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].archive.file, "b.bfs");
  ASSERT_TRUE(files[0].archive.listing);
  EXPECT_EQ(files[0].sources.at(files[0].which).name, "b");
  ASSERT_EQ(files[0].report.mods.size(), 1u);
  EXPECT_EQ(files[0].sources.at(files[0].report.mods[0].source).name, "a");
  EXPECT_TRUE(session->mark("a")->read);
  EXPECT_EQ(session->mark("a")->shared, 1);

  failing_new::failNth(1);  // the headers' worker alone runs
  session->filesShown(kBoth, "b");
  ASSERT_TRUE(settle());
  failing_new::disarm();
  ASSERT_EQ(files.size(), 2u);
  EXPECT_EQ(files[1].archive.file, "b.bfs");
  EXPECT_FALSE(files[1].archive.listing);
  EXPECT_EQ(files[1].archive.error, "не хватает памяти"_cp);
  for (const char* mod : {"a", "b"}) {
    ASSERT_TRUE(session->mark(mod)) << mod;
    EXPECT_FALSE(session->mark(mod)->read);
    EXPECT_EQ(session->mark(mod)->error, "не хватает памяти"_cp);
  }
}

// The digests of the unchecked mods they load are read too; the code shown stays the list's
// until the list changes.
TEST_F(Session, AListLikeTheirsReadsWhatTheyLoadAndLeavesTheCodeAlone) {
  session->copyMakeup(kBoth);
  ASSERT_TRUE(settle());
  const mods::Makeup theirs{copies.at(0).code, copies.at(0).archives, copies.at(0).game};
  const std::vector<mods::Mod> mine{{"b", true}, {"a", false}};
  session->listChanged(mine, "");
  ASSERT_TRUE(settle());
  const std::string code = session->code();
  const std::size_t answers = codes.size();

  session->likeTheirs(mine, theirs);
  ASSERT_TRUE(settle());
  EXPECT_EQ(liked, std::vector<std::vector<mods::Mod>>{kBoth});
  EXPECT_EQ(codes.size(), answers);
  EXPECT_EQ(session->code(), code);

  // A change of the list before the digests are read drops it, and says so.
  EXPECT_EQ(overtakes, 0);
  session->likeTheirs(mine, theirs);
  session->listChanged(kA, "");
  ASSERT_TRUE(settle());
  EXPECT_EQ(liked.size(), 1u);
  EXPECT_EQ(overtakes, 1);
  EXPECT_EQ(codes.back().code, kFirst);

  // An archive they load that cannot be read is said, and the code follows the list again.
  std::filesystem::remove("a.bfs");
  session->likeTheirs(kA, theirs);
  ASSERT_TRUE(settle());
  EXPECT_EQ(liked.size(), 1u);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].failed, "a.bfs");
  EXPECT_EQ(codes.back().phase, CodeState::Phase::Failed);  // a is checked in kA
  EXPECT_TRUE(comparisons.empty() && copies.size() == 1u);
}

// Any files' digests, in the order asked, beside the list's code, which they leave alone; a
// change of the list overtakes them as it does a list like theirs.
TEST_F(Session, FilesDigestedInTheirOrderLeaveTheCodeAlone) {
  GameFolder::write("aside.bfs", "beta");
  session->listChanged(kA, "");
  ASSERT_TRUE(settle());
  const std::size_t answers = codes.size();
  session->digestFiles({"aside.bfs", "a.bfs"});
  ASSERT_TRUE(settle());
  ASSERT_EQ(digested.size(), 1u);
  ASSERT_EQ(digested[0].phase, CodeState::Phase::Done);
  ASSERT_EQ(digested[0].archives.size(), 2u);
  EXPECT_EQ(digested[0].archives[0], (mods::FileFacts{"aside.bfs", 4, mods::Xxh3::of("beta")}));
  EXPECT_EQ(digested[0].archives[1].file, "a.bfs");
  EXPECT_EQ(codes.size(), answers);
  EXPECT_EQ(session->code(), kFirst);

  session->digestFiles({"missing.bfs"});
  ASSERT_TRUE(settle());
  ASSERT_EQ(digested.size(), 2u);
  EXPECT_EQ(digested[1].phase, CodeState::Phase::Failed);
  EXPECT_EQ(digested[1].failed, "missing.bfs");

  session->digestFiles({"a.bfs"});
  session->listChanged(kBoth, "");
  ASSERT_TRUE(settle());
  EXPECT_EQ(digested.size(), 2u);
  EXPECT_EQ(overtakes, 1);
  EXPECT_EQ(session->code(), kAll);
}

TEST_F(Session, AnAnswerThatArrivesAfterTheSessionIsGoneRunsNothing) {
  session->listChanged(kBoth, "");
  {
    std::unique_lock lock(mutex);
    ASSERT_TRUE(posted.wait_for(lock, std::chrono::seconds(10), [&] { return queue.size() >= 2; }));
  }
  session.reset();
  while (auto task = next()) task();
  EXPECT_TRUE(codes.empty());
  EXPECT_EQ(marks, 0);
}

}  // namespace
