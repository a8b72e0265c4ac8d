#include "mods/modset.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "base/cp1251.h"
#include "base/files.h"
#include "base/filestream.h"
#include "game_folder.h"
#include "mailbox.h"
#include "mods/codeworker.h"
#include "mods/xxh3.h"
#include "no_free_files.h"

namespace {

using mods::Archive;
using mods::CodeState;
using mods::KnownDigest;

// The digests below come from Debian's xxhsum 0.8.1, not from this code: each archive's with
// `printf %s CONTENT | xxhsum -H3`, each set's with `xxhsum -H3` over the records written with
// printf (the lower-cased name through `iconv -t CP1251`, \x00, the archive's digest from
// `xxhsum -H3 --little-endian` as \x escapes); the codes from the set digests in Python.
constexpr std::uint64_t kBfs = 0x7dac5bec59cb038b;  // "bfs", the test folders' patch1.bfs
constexpr std::uint64_t kAlpha = 0xbe6903b5f625ab5a;
constexpr std::uint64_t kAlphb = 0xa20211563cb444f9;
constexpr std::uint64_t kBeta = 0x28faff7f97dff641;

TEST(ModSet, ArchiveDigestsAreXxh3OfTheContent) {
  EXPECT_EQ(mods::Xxh3::of(""), 0x2d06800538d394c2u);
  EXPECT_EQ(mods::Xxh3::of("bfs"), kBfs);
  EXPECT_EQ(mods::Xxh3::of("alpha"), kAlpha);
  // In pieces, across XXH3's internal block of 256 bytes, the same as in one.
  std::string big(100000, 'x');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7);
  mods::Xxh3 pieces;
  for (std::size_t at = 0; at < big.size(); at += 999) pieces.update(big.substr(at, 999));
  EXPECT_EQ(pieces.digest(), mods::Xxh3::of(big));
}

TEST(ModSet, TheCodeOfASetAgreesWithTheIndependentTool) {
  const Archive game{"patch1.bfs", kBfs};
  struct Case {
    const char* what;
    std::vector<Archive> set;
    std::uint64_t digest;
    const char* code;
  } cases[] = {
      {"the game's archive alone", {game}, 0x803d302705cc28b4, "G0YK-09R5"},
      {"two mods", {game, {"a.bfs", kAlpha}, {"b.bfs", kBeta}}, 0x04612496425859c4, "0HGJ-95J2"},
      {"their order swapped",
       {game, {"b.bfs", kBeta}, {"a.bfs", kAlpha}},
       0x7a1e100cd197dd5a,
       "F8F1-036H"},
      {"one byte changed",
       {game, {"a.bfs", kAlphb}, {"b.bfs", kBeta}},
       0x65d48279451c3633,
       "CQA8-4YA5"},
      {"a name in capitals",
       {{"PATCH1.BFS", kBfs}, {"A.bfs", kAlpha}, {"b.BFS", kBeta}},
       0x04612496425859c4,
       "0HGJ-95J2"},
      {"Cyrillic capitals", {game, {"ТРАССА_Ё.bfs"_cp, kAlpha}}, 0x70cd6dffa37ba4d6, "E36P-VZX3"},
      {"Cyrillic lower case", {game, {"трасса_ё.bfs"_cp, kAlpha}}, 0x70cd6dffa37ba4d6, "E36P-VZX3"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mods::SetDigest(c.set), c.digest) << c.what;
    EXPECT_EQ(mods::SetCode(c.digest), c.code) << c.what;
  }
}

TEST(ModSet, RecordsAndDigits) {
  EXPECT_EQ(mods::SetRecord({"Ab.bfs", 0x0102030405060708}),
            std::string("ab.bfs\0\x08\x07\x06\x05\x04\x03\x02\x01", 15));
  EXPECT_EQ(mods::FoldCase("AZaz09_ЁЖЯҐЂЎІЇЄёжяґ«»"_cp), "azaz09_ёжяґђўіїєёжяґ«»"_cp);
  // Every capital of the code page, the bounds of each range among them.
  EXPECT_EQ(mods::FoldCase("АБВГДЕЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯЁЂЃЄЅІЇЈЉЊЋЌЎЏҐ"_cp),
            "абвгдежзийклмнопрстуфхцчшщъыьэюяёђѓєѕіїјљњћќўџґ"_cp);
  EXPECT_EQ(mods::SetCode(0), "0000-0000");
  EXPECT_EQ(mods::SetCode(~0ull), "ZZZZ-ZZZZ");
  EXPECT_EQ(mods::SetCode(0x0000000000FFFFFF), "0000-0000");  // only the top 40 bits count
  EXPECT_EQ(mods::SetCode(0xF800000000000000), "Z000-0000");
}

TEST(ModSet, StatusTexts) {
  using P = CodeState::Phase;
  using F = CodeState::Failure;
  struct Case {
    CodeState state;
    std::string text, tip;
  } cases[] = {
      {{.phase = P::Done, .code = "0HGJ-95J2"},
       "Моды: 0HGJ-95J2"_cp,
       "Код набора модов. Щелчок копирует его"_cp},
      {{.phase = P::Done, .code = "0HGJ-95J2", .unsaved = true},
       "Моды: 0HGJ-95J2 *"_cp,
       "Список не сохранён"_cp},
      {{.phase = P::Failed, .failed = "x.bfs"},
       "Моды: нет доступа к x.bfs"_cp,
       "Архив не читается: x.bfs"_cp},
      {{.phase = P::Failed, .failed = "x.bfs", .failure = F::Changing},
       "Моды: меняется x.bfs"_cp,
       "Архив меняется, пока его читают: x.bfs. «Обновить» подсчитает код снова"_cp},
      {{.phase = P::Failed, .failed = "не хватает памяти"_cp, .failure = F::Error},
       "Моды: ошибка: не хватает памяти"_cp,
       "Код набора модов не подсчитан: не хватает памяти"_cp},
      {{.bytesRead = 0, .bytesToRead = 0}, "Моды: …"_cp, "Идёт подсчёт кода набора модов"_cp},
      {{.bytesRead = 420, .bytesToRead = 1000},
       "Моды: … 42%"_cp,
       "Идёт подсчёт кода набора модов"_cp},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mods::CodeText(c.state), c.text);
    EXPECT_EQ(mods::CodeTip(c.state), c.tip);
  }
}

// The worker over real files in a game folder.
struct Worker : testing::Test {
  GameFolder folder;
  Mailbox<CodeState> inbox;
  mods::CodeWorker worker{inbox.deliver()};

  Worker() {
    GameFolder::write("patch1.bfs", "bfs");
    GameFolder::write("a.bfs", "alpha");
    GameFolder::write("b.bfs", "beta");
  }
  static base::FileStamp stamp(const char* file) { return base::fileStamp(file).value(); }
  CodeState compute(std::vector<std::string> files, bool withGame = false) {
    unsigned long request = worker.start(std::move(files), withGame);
    auto s = inbox.waitFor([&](const CodeState& s) { return s.request == request; });
    if (!s) ADD_FAILURE() << "no answer";
    return s.value_or(CodeState{});
  }
};

TEST_F(Worker, ComputesTheCodeAndReadsEachArchiveOnce) {
  CodeState s = compute({"patch1.bfs", "a.bfs", "b.bfs"});
  EXPECT_EQ(s.code, "0HGJ-95J2");
  EXPECT_EQ(s.bytesToRead, 12u);
  EXPECT_EQ(s.bytesRead, 12u);
  s = compute({"patch1.bfs", "b.bfs", "a.bfs"});  // a reorder reads nothing
  EXPECT_EQ(s.code, "F8F1-036H");
  EXPECT_EQ(s.bytesToRead, 0u);
  // A changed archive is read again: its stamp differs.
  GameFolder::write("a.bfs", "alphb");
  std::filesystem::last_write_time(
      "a.bfs", std::filesystem::last_write_time("a.bfs") + std::chrono::seconds(1));
  s = compute({"patch1.bfs", "a.bfs", "b.bfs"});
  EXPECT_EQ(s.code, "CQA8-4YA5");
  EXPECT_EQ(s.bytesToRead, 5u);
}

// Many small archives are read two at a time: each once, and the code and the facts are those
// of load order; a second request, with one of them changed, reads that one alone.
TEST_F(Worker, ManyArchivesReadTwoAtATimeKeepTheirLoadOrder) {
  std::vector<std::string> files{"patch1.bfs"};
  std::vector<mods::FileFacts> facts{{"patch1.bfs", 3, kBfs}};
  std::uint64_t bytes = 3;
  for (int i = 0; i < 40; ++i) {
    std::string name = "m" + std::to_string(i) + ".bfs";
    std::string content(static_cast<std::size_t>(i) * 1000 + 1, static_cast<char>('a' + i % 26));
    GameFolder::write(name, content);
    files.push_back(name);
    facts.push_back({name, content.size(), mods::Xxh3::of(content)});
    bytes += content.size();
  }
  auto codeOf = [](const std::vector<mods::FileFacts>& facts) {
    std::vector<Archive> archives;
    for (const auto& f : facts) archives.push_back({f.file, f.digest});
    return mods::SetCode(mods::SetDigest(archives));
  };
  CodeState s = compute(files);
  EXPECT_EQ(s.code, codeOf(facts));
  EXPECT_EQ(s.archives, facts);
  EXPECT_EQ(s.bytesRead, bytes);
  GameFolder::write("m20.bfs", "changed");
  facts[21] = {"m20.bfs", 7, mods::Xxh3::of("changed")};
  s = compute(files);
  EXPECT_EQ(s.code, codeOf(facts));
  EXPECT_EQ(s.archives, facts);
  EXPECT_EQ(s.bytesToRead, 7u);
}

TEST_F(Worker, MarksAListThatPatchDoesNotName) {
  EXPECT_TRUE(compute({"patch1.bfs", "a.bfs"}).unsaved);  // no "patch" at all
  GameFolder::write("patch", "patch1.bfs\r\na.bfs");
  EXPECT_FALSE(compute({"patch1.bfs", "a.bfs"}).unsaved);
  EXPECT_TRUE(compute({"patch1.bfs", "a.bfs", "b.bfs"}).unsaved);
  EXPECT_TRUE(compute({"patch1.bfs"}).unsaved);
}

// A "patch" too large to name these files is not read at all: the test holds the turn that a
// read would wait for. One that names them in the widest encoding is still read.
TEST_F(Worker, ALargePatchIsNotReadToTellItDiffers) {
  const std::vector<std::string> files{"patch1.bfs", "a.bfs"};
  GameFolder::write("patch", "patch1.bfs\r\na.bfs\r\n" + std::string(10 << 20, '\n'));
  {
    std::lock_guard turn(base::fileTurn());
    CodeState s = compute(files);
    EXPECT_EQ(s.phase, CodeState::Phase::Done);
    EXPECT_TRUE(s.unsaved);
  }
  std::u16string wide = u"\uFEFFpatch1.bfs\r\na.bfs\r\n";
  GameFolder::write("patch",
                    std::string(reinterpret_cast<const char*>(wide.data()), 2 * wide.size()));
  EXPECT_FALSE(compute(files).unsaved);
}

TEST_F(Worker, AnArchiveThatCannotBeReadIsNamed) {
  std::filesystem::create_directory("dir.bfs");
  struct Case {
    std::vector<std::string> files;
    std::string failed;
  } cases[] = {
      {{"patch1.bfs", "gone.bfs", "a.bfs"}, "gone.bfs"},
      {{"patch1.bfs", "a.bfs", "dir.bfs"}, "dir.bfs"},
  };
  for (const auto& c : cases) {
    CodeState s = compute(c.files);
    EXPECT_EQ(s.phase, CodeState::Phase::Failed);
    EXPECT_EQ(s.failed, c.failed);
  }
  EXPECT_EQ(compute({"patch1.bfs", "a.bfs", "b.bfs"}).code, "0HGJ-95J2");  // and goes on
}

// The small archives are read first, two at a time, and a large one after them; still, with
// every open refused, the archive named is the first in load order.
TEST_F(Worker, WhenEveryOpenIsRefusedTheFirstArchiveInLoadOrderIsNamed) {
  GameFolder::write("big.bfs", std::string((4 << 20) + 1, 'b'));
  std::vector<std::string> files{"big.bfs"};
  for (int i = 0; i < 20; ++i) {
    files.push_back("m" + std::to_string(i) + ".bfs");
    GameFolder::write(files.back(), "small");
  }
  CodeState s;
  {
    NoFreeFiles noFiles;
    s = compute(files);
  }
  EXPECT_EQ(s.phase, CodeState::Phase::Failed);
  EXPECT_EQ(s.failure, CodeState::Failure::Unreadable);
  EXPECT_EQ(s.failed, "big.bfs");
}

// A large archive is read and hashed block by block: the code is still the one of its whole
// content, also when its size is no multiple of a block.
TEST_F(Worker, ALargeArchiveGivesTheCodeOfItsWholeContent) {
  std::string big((9 << 20) + 12345, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 2654435761u >> 13);
  GameFolder::write("big.bfs", big);
  auto expected =
      mods::SetCode(mods::SetDigest({{"patch1.bfs", kBfs}, {"big.bfs", mods::Xxh3::of(big)}}));
  CodeState s = compute({"patch1.bfs", "big.bfs"});
  EXPECT_EQ(s.code, expected);
  EXPECT_EQ(s.bytesRead, big.size() + 3);
}

TEST_F(Worker, ANewRequestCancelsTheOneInProgress) {
  GameFolder::write("big.bfs", std::string(64 << 20, 'x'));
  worker.start({"patch1.bfs", "big.bfs"});
  CodeState s = compute({"patch1.bfs", "a.bfs", "b.bfs"});
  EXPECT_EQ(s.code, "0HGJ-95J2");
  EXPECT_LT(s.bytesToRead, 64u << 20);  // the big archive was left unread or unfinished
}

// The game's own files: the exe by its whole content, a base archive by its header part alone,
// which a change to its data after the header leaves as it was.
TEST_F(Worker, WithTheGamesFilesTheExeIsReadWholeAndABaseArchiveByItsHeader) {
  std::string exe = "MZ" + std::string(70000, 'e');
  GameFolder::write("Flatout2.exe", exe);
  std::string head = "bfs1";
  for (std::uint32_t v : {0x20040505u, 0x37288u})
    for (int i = 0; i < 4; ++i) head += static_cast<char>(v >> 8 * i & 0xFF);
  head.resize(0x37288, 'h');
  GameFolder::write("fo2a.bfs", head + std::string(3 << 20, 'd'));
  CodeState s = compute({"patch1.bfs", "a.bfs"}, true);
  ASSERT_EQ(s.phase, CodeState::Phase::Done);
  EXPECT_TRUE(s.withGame);
  EXPECT_EQ(s.archives,
            (std::vector<mods::FileFacts>{{"patch1.bfs", 3, kBfs}, {"a.bfs", 5, kAlpha}}));
  std::vector<mods::FileFacts> game{{"Flatout2.exe", exe.size(), mods::Xxh3::of(exe)},
                                    {"fo2a.bfs", head.size() + (3 << 20), mods::Xxh3::of(head)}};
  EXPECT_EQ(s.game, game);  // fo2b.bfs and fo2c.bfs do not exist
  GameFolder::write("fo2a.bfs", head + std::string(3 << 20, 'D'));
  EXPECT_EQ(compute({"patch1.bfs", "a.bfs"}, true).game, game);
  EXPECT_TRUE(compute({"patch1.bfs", "a.bfs"}).game.empty()) << "only when asked";
}

// Digests given from the file stand for files that still have their stamps: such a file is
// not read, even when its content changed behind the stamp, until the worker forgets them. A
// record whose stamp differs in either part is stale, and its file is read.
TEST_F(Worker, TrustedDigestsStandForFilesWithTheirStamps) {
  GameFolder::write("fo2a.bfs", "bfs1 small");
  struct Case {
    const char* what;
    std::int64_t writeTime;
    std::uint64_t size;
  } stale[] = {{"last write + 1", 1, 0}, {"size + 1", 0, 1}};
  for (const auto& c : stale) {
    SCOPED_TRACE(c.what);
    base::FileStamp changed = stamp("b.bfs");
    changed.writeTime += c.writeTime;
    changed.size += c.size;
    worker.forget();
    worker.trust({{"patch1.bfs", false, stamp("patch1.bfs"), kBfs},
                  {"a.bfs", false, stamp("a.bfs"), kAlphb},  // as if a.bfs held "alphb"
                  {"b.bfs", false, changed, 0},
                  {"fo2a.bfs", true, stamp("fo2a.bfs"), 42}});
    CodeState s = compute({"patch1.bfs", "a.bfs", "b.bfs"}, true);
    EXPECT_EQ(s.code, "CQA8-4YA5");
    EXPECT_EQ(s.bytesToRead, 4u);  // b.bfs alone
    EXPECT_EQ(s.game, (std::vector<mods::FileFacts>{{"fo2a.bfs", 10, 42}}));
  }
  worker.forget();
  CodeState s = compute({"patch1.bfs", "a.bfs", "b.bfs"}, true);
  EXPECT_EQ(s.code, "0HGJ-95J2");
  EXPECT_EQ(s.bytesRead, 12u);
  EXPECT_EQ(s.game, (std::vector<mods::FileFacts>{{"fo2a.bfs", 10, mods::Xxh3::of("bfs1 small")}}));
}

// After each round, the digests of the files that still have their stamps: a file gone or
// changed since it was read loses its record, also when this round did not ask for it.
TEST_F(Worker, KeepsTheDigestsOfFilesThatStillHaveTheirStamps) {
  GameFolder::write("c.bfs", "gamma");
  GameFolder::write("fo2a.bfs", "bfs1 small");
  compute({"patch1.bfs", "a.bfs", "c.bfs"}, true);
  auto record = [&](const char* file, std::uint64_t digest, bool header = false) {
    return KnownDigest{file, header, stamp(file), digest};
  };
  KnownDigest head = record("fo2a.bfs", mods::Xxh3::of("bfs1 small"), true);
  EXPECT_EQ(mods::DigestText(worker.digests()),
            mods::DigestText({record("patch1.bfs", kBfs), record("a.bfs", kAlpha),
                              record("c.bfs", mods::Xxh3::of("gamma")), head}));
  std::filesystem::remove("c.bfs");
  GameFolder::write("a.bfs", "alphb");
  std::filesystem::last_write_time(
      "a.bfs", std::filesystem::last_write_time("a.bfs") + std::chrono::seconds(1));
  compute({"patch1.bfs", "b.bfs"});
  EXPECT_EQ(mods::DigestText(worker.digests()),
            mods::DigestText({record("patch1.bfs", kBfs), record("b.bfs", kBeta), head}));
}

}  // namespace
