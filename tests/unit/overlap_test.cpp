/*
 * Builds small archives in memory, reads them back through mods::ParseBfs and checks what is said
 * about paths that several archives hold. The answers come by two routes: sharedCounts feeds the
 * lists to a ShareGraph and asks how many mods each mod shares with, and CompareFiles gives a
 * report on one chosen source, which AlsoText, ShareText and FilesSummary turn into text. Sources
 * point at listings that an Archives object owns, so that object has to outlive the sources taken
 * from it. Expected values go by the position of a source, so the order of the chained calls
 * matters.
 */
#include "mods/overlap.h"

#include <gtest/gtest.h>

#include <deque>
#include <optional>

#include "base/cp1251.h"
#include "bfs_writer.h"

namespace {

using bfs_writer::File;

// Archives by name, written and read back, as the sources of a comparison. A copy of it
// gives sources of its own listings.
class Archives {
 public:
  Archives& mod(const std::string& name, const std::vector<File>& files) {
    return add(name, files, false);
  }
  Archives& game(const std::string& name, const std::vector<File>& files) {
    return add(name, files, true);
  }
  // A missing listing reaches the code under test as a null pointer in Source.
  Archives& unreadable(const std::string& name) {
    archives_.push_back({name, std::nullopt, false});
    return *this;
  }
  std::vector<mods::Source> sources() const {
    // The pointers lead into archives_ of this very object. Later additions leave them valid, but
    // the object's end does not.
    std::vector<mods::Source> sources;
    for (const auto& a : archives_)
      sources.push_back({a.name, a.listing ? &*a.listing : nullptr, a.game});
    return sources;
  }

 private:
  // The files go through the writer and the parser, so a test compares listings as they are read
  // from bytes, not as they were typed in.
  Archives& add(const std::string& name, const std::vector<File>& files, bool game) {
    archives_.push_back({name, mods::ParseBfs(bfs_writer::Write(files).bytes), game});
    return *this;
  }
  struct Archive {
    std::string name;
    std::optional<mods::BfsListing> listing;
    bool game;
  };
  // A deque, since push_back leaves references to its elements valid. A vector could move them and
  // leave sources taken earlier dangling.
  std::deque<Archive> archives_;
};

// A list that the test's archives own, as the graph takes lists.
std::shared_ptr<const mods::BfsListing> unowned(const mods::BfsListing* listing) {
  // The deleter does nothing: the pointer only looks shared, and the Archives object has to live
  // as long as the graph that holds it.
  return {listing, [](const mods::BfsListing*) {}};
}

// Each source's count from a graph of the mods' lists; the game's archives and unreadable
// ones take no part, and count 0.
std::vector<int> sharedCounts(const std::vector<mods::Source>& sources, bool backwards) {
  // Only the order of adding depends on backwards. The names asked for and the result keep the
  // order of the sources, so one expected vector serves both directions.
  mods::ShareGraph graph;
  std::vector<std::string> names;
  for (std::size_t k = 0; k < sources.size(); ++k) {
    const auto& s = sources[backwards ? sources.size() - 1 - k : k];
    if (!s.game && s.listing) graph.add(s.name, unowned(s.listing));
  }
  for (const auto& s : sources)
    if (!s.game && s.listing) names.push_back(s.name);
  std::vector<int> counts = graph.counts(names), all;
  std::size_t next = 0;
  // counts has no entry for a source left out of the graph, so next moves on only for those that
  // went in. For a game archive followed by mods a and b, the sources at 1 and 2 read counts[0]
  // and counts[1].
  for (const auto& s : sources) all.push_back(!s.game && s.listing ? counts[next++] : 0);
  return all;
}

// kCar and kCarOther agree in path and both sizes, so the CRC alone tells their content apart.
const File kCar{"data/cars/car_1/body.dds", 100, 50, 0x11};
const File kCarOther{"data/cars/car_1/body.dds", 100, 50, 0x22};  // other content
const File kTrack{"data/tracks/a/geometry.w32", 10, 10, 0x33};
const File kMenu{"data/menu/bg.tga", 7, 7, 0x44};

TEST(Overlap, MarksTheModsThatShareAPathWithOtherContent) {
  // The last value, 0x01, marks an entry whose CRC is not to be relied on. Two such entries count
  // as different even when all their fields agree.
  const File noCrc{kCar.path, 100, 50, 0, 0x01};
  struct Case {
    const char* what;
    Archives archives;
    // One number for each source, counting mods and not paths: three mods on one path give 2 each,
    // while two paths shared with the same mod give 1.
    std::vector<int> shared;
  } cases[] = {
      {"none", Archives().mod("a", {kCar}).mod("b", {kTrack}), {0, 0}},
      {"one pair",
       Archives().mod("a", {kCar, kMenu}).mod("b", {kCarOther}).mod("c", {kTrack}),
       {1, 1, 0}},
      {"three mods on one path",
       Archives().mod("a", {kCar}).mod("b", {kCarOther}).mod("c", {{kCar.path, 1, 1, 9}}),
       {2, 2, 2}},
      {"two paths with the same mod count it once",
       Archives().mod("a", {kCar, kTrack}).mod("b", {kCarOther, {kTrack.path, 1, 1, 1}}),
       {1, 1}},
      {"the same copy is no mark", Archives().mod("a", {kCar}).mod("b", {kCar}), {0, 0}},
      {"without a CRC nothing tells a copy",
       Archives().mod("a", {noCrc}).mod("b", {noCrc}),
       {1, 1}},
      {"a CRC that only one side vouches for",
       Archives().mod("a", {kCar}).mod("b", {{kCar.path, 100, 50, kCar.crc, 0x01}}),
       {1, 1}},
      {"the same CRC, another size",
       Archives().mod("a", {kCar}).mod("b", {{kCar.path, 101, 50, kCar.crc}}),
       {1, 1}},
      {"the game's archives are no mark",
       Archives().game("fo2a.bfs", {kCarOther}).mod("a", {kCar}).mod("b", {kTrack}),
       {0, 0, 0}},
      {"one archive listed twice", Archives().mod("a", {kCar}).mod("a", {kCar}), {0, 0}},
      {"a path twice in one archive", Archives().mod("a", {kCar, kCarOther}), {0}},
      {"an unreadable archive", Archives().mod("a", {kCar}).unreadable("b"), {0, 0}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(sharedCounts(c.archives.sources(), false), c.shared) << c.what;
    // A graph that grows by one list at a time must not let the order of arrival show in its
    // counts.
    EXPECT_EQ(sharedCounts(c.archives.sources(), true), c.shared) << c.what << ", added backwards";
  }
}

TEST(Overlap, TheGraphCountsOnlyTheNamesAskedForAndFollowsANewList) {
  Archives archives;
  // The second "a" is the list that replaces the first one later. The loop below stops at three,
  // so it stays out at first.
  archives.mod("a", {kCar}).mod("b", {kCarOther}).mod("c", {kCarOther, kTrack}).mod("a", {kMenu});
  auto sources = archives.sources();
  mods::ShareGraph graph;
  for (int i = 0; i < 3; ++i) graph.add(sources[i].name, unowned(sources[i].listing));
  // a differs from both b and c, hence 2. b and c hold the same copy, so each counts a alone.
  EXPECT_EQ(graph.counts({"a", "b", "c"}), (std::vector<int>{2, 1, 1}));
  EXPECT_EQ(graph.counts({"a", "b"}), (std::vector<int>{1, 1}));
  // c shares only with a, which is not asked about here, and a name the graph never got counts 0.
  EXPECT_EQ(graph.counts({"c", "unknown"}), (std::vector<int>{0, 0}));
  // Adding under a known name replaces its list, and the old shares have to go with it: b and c
  // drop from 1 to 0.
  graph.add("a", unowned(sources[3].listing));  // a's file changed: now only the menu
  EXPECT_EQ(graph.counts({"a", "b", "c"}), (std::vector<int>{0, 0, 0}));
}

TEST(Overlap, ReportsEveryFileWithTheArchivesThatHoldItToo) {
  Archives archives;
  archives.game("fo2a.bfs", {kCarOther, kTrack})
      .game("patch1.bfs", {kTrack})
      .mod("a", {kCar, kTrack, kMenu})
      .mod("b", {kCarOther, kMenu})
      .mod("c", {kCar})
      .unreadable("d");
  const auto sources = archives.sources();
  // 2 is the index of "a", the archive reported on. The indexes run fo2a.bfs 0, patch1.bfs 1, a 2,
  // b 3, c 4, d 5.
  mods::Report report = mods::CompareFiles(sources, 2);
  ASSERT_EQ(report.rows.size(), 3u);
  EXPECT_EQ(report.rows[0].path, kCar.path);
  // The remark about the same copy belongs to each archive by itself: here only c has the CRC of
  // a's file.
  EXPECT_EQ(mods::AlsoText(sources, report.rows[0]), "fo2a.bfs, b, c (та же копия)"_cp);
  EXPECT_EQ(mods::AlsoText(sources, report.rows[1]),
            "fo2a.bfs (та же копия), patch1.bfs (та же копия)"_cp);
  EXPECT_EQ(mods::AlsoText(sources, report.rows[2]), "b (та же копия)"_cp);
  // Other content anywhere makes a shared file; same copies alone do not.
  EXPECT_EQ(mods::ShareText(report.rows[0]), "общий файл"_cp);
  EXPECT_EQ(mods::ShareText(report.rows[1]), "та же копия"_cp);
  EXPECT_EQ(mods::ShareText(report.rows[2]), "та же копия"_cp);
  EXPECT_EQ(mods::ShareText({.path = "x", .file = nullptr, .also = {}}), "");
  // The car and the track. The track lies in two game archives and still counts once, and the menu
  // is in neither.
  EXPECT_EQ(report.replacesGame, 2);
  // Only b and c are listed: game archives and the unreadable d get no entry. For b, the car is
  // the differing file and the menu the same copy.
  ASSERT_EQ(report.mods.size(), 2u);
  EXPECT_EQ(report.mods[0].source, 3u);
  EXPECT_EQ(report.mods[0].files, 1);
  EXPECT_EQ(report.mods[0].sameCopies, 1);
  EXPECT_EQ(report.mods[1].source, 4u);
  EXPECT_EQ(report.mods[1].files, 0);
  EXPECT_EQ(report.mods[1].sameCopies, 1);

  // Held twice by another archive, a path names that archive once, as the same copy only when
  // both of its entries are.
  Archives twice;
  twice.mod("a", {kCar}).mod("b", {kCar, kCarOther}).mod("c", {kCar, kCar});
  report = mods::CompareFiles(twice.sources(), 0);
  EXPECT_EQ(mods::AlsoText(twice.sources(), report.rows[0]), "b, c (та же копия)"_cp);
  ASSERT_EQ(report.mods.size(), 2u);
  // b has one equal and one differing entry for the path. It goes under files alone and not under
  // sameCopies too.
  EXPECT_EQ(report.mods[0].files, 1);
  EXPECT_EQ(report.mods[0].sameCopies, 0);
}

TEST(Overlap, TheMarkCountsModsInRussian) {
  // Russian takes its form from the last digit, 1, 2 to 4 or the rest, except that 11 to 14 take
  // the last form. So 21 goes like 1 and 102 like 2, but 111 goes like 11.
  struct Case {
    int mods;
    std::string note;
  } cases[] = {{0, ""},
               {1, "общие файлы: 1 мод"_cp},
               {2, "общие файлы: 2 мода"_cp},
               {4, "общие файлы: 4 мода"_cp},
               {5, "общие файлы: 5 модов"_cp},
               {11, "общие файлы: 11 модов"_cp},
               {12, "общие файлы: 12 модов"_cp},
               {13, "общие файлы: 13 модов"_cp},
               {14, "общие файлы: 14 модов"_cp},
               {21, "общие файлы: 21 мод"_cp},
               {102, "общие файлы: 102 мода"_cp},
               {111, "общие файлы: 111 модов"_cp}};
  for (const auto& c : cases) EXPECT_EQ(mods::SharedNote(c.mods), c.note) << c.mods;
}

TEST(Overlap, APathAnArchiveRepeatsCountsAsOneWithTheContentOfEach) {
  const std::string same = "b (та же копия)"_cp;
  struct Case {
    const char* what;
    Archives archives;
    std::vector<int> shared;
    // A repeated path has a row for each of its entries, and each row is judged by its own
    // content: with kCar and kCarOther against b's kCar, the first is the same copy and the second
    // is not.
    std::vector<std::string> also;  // of each row of the first archive
  } cases[] = {
      {"repeated as the same copy",
       Archives().mod("a", {kCar, kCar}).mod("b", {kCar}),
       {0, 0},
       {same, same}},
      {"repeated with other content",
       Archives().mod("a", {kCar, kCarOther}).mod("b", {kCar}),
       {1, 1},
       {same, "b"}},
      {"the other repeats it",
       Archives().mod("a", {kCar}).mod("b", {kCar, kCarOther, kCar}),
       {1, 1},
       {"b"}},
      {"both repeat it",
       Archives().mod("a", {kCar, kCar}).mod("b", {kCar, kCar, kCar}),
       {0, 0},
       {same, same}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto sources = c.archives.sources();
    EXPECT_EQ(sharedCounts(sources, false), c.shared);
    EXPECT_EQ(sharedCounts(sources, true), c.shared);
    std::vector<std::string> also;
    for (const auto& row : mods::CompareFiles(sources, 0).rows)
      also.push_back(mods::AlsoText(sources, row));
    EXPECT_EQ(also, c.also);
  }
}

TEST(ModFilesSummary, NamesZstdAsWhatTheGameCannotRead) {
  // Both entries carry 0x0C, which the summary counts as zstd. The listing is a local here because
  // the source only points at it.
  mods::BfsListing listing = mods::ParseBfs(
      bfs_writer::Write({{"data/a.dds", 1, 1, 1, 0x0C}, {"data/b.dds", 1, 1, 1, 0x0C}}).bytes);
  std::vector<mods::Source> sources = {{"z", &listing, false}};
  EXPECT_EQ(mods::FilesSummary(sources, 0, mods::CompareFiles(sources, 0)),
            "Файлов в архиве: 2, из них заменяют файлы игры: 0.\r\n"
            "Общих файлов с другими отмеченными модами нет.\r\n"
            "Сжатых zstd файлов: 2. Игра без доработки такой архив не прочтёт."_cp);
}

}  // namespace
