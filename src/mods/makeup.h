// The make-up of a mod set: the code, each archive of the load order with its size and digest,
// and the game's own files that decide what is played; written as text that survives a chat,
// read back from a paste, and compared with another player's. A published format:
//
//   Zandrel mods v1 0HGJ-95J2                       the mark, the format's version, the code
//   1 1048576 5F3D0A9C21B4E877 patch1.bfs           place, size in bytes, digest, name
//   2 734 0A1B2C3D4E5F6071 Новый мод.bfs
//   game 3538944 77E0C1D2B3A49586 Flatout2.exe      a game file: whole content's digest
//   game 734003200 1234567890ABCDEF fo2a.bfs        a base archive: its header part's digest
//   Zandrel mods end
//
// Digests are XXH3-64 as in the code (modset.h), 16 hexadecimal digits. The reader finds the
// first line by its mark anywhere in a line, drops what the chat put before it from the lines
// that follow, and any quote marks (">") and blanks that start a line. A line that does not
// start as a record continues the name of the one before, after one blank, as a wrapped line
// does. Blank lines are skipped. A later format gets a new version in its mark.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace mods {

// The game's own files that the make-up names when they exist: the exe whole, the base
// archives by their header part.
inline constexpr const char* kGameFiles[] = {"Flatout2.exe", "fo2a.bfs", "fo2b.bfs", "fo2c.bfs"};
bool IsBaseArchive(std::string_view file);

struct FileFacts {
  std::string file;
  std::uint64_t size = 0;
  std::uint64_t digest = 0;
  bool operator==(const FileFacts&) const = default;
};

struct Makeup {
  std::string code;                 // "XXXX-XXXX"
  std::vector<FileFacts> archives;  // in load order, "patch1.bfs" first
  std::vector<FileFacts> game;      // the game files that exist, in kGameFiles order
  bool operator==(const Makeup&) const = default;
};

// The text, lines ending with CR LF.
std::string MakeupText(const Makeup& makeup);

// Where a make-up came from: a launcher on the LAN, which may share its archives; none for a
// paste.
struct MakeupSource {
  std::uint32_t ip = 0;
  std::uint16_t port = 0;
  bool shares = false;
};
struct PastedMakeup {
  Makeup makeup;
  // False when the paste was damaged or cut: its own code does not match its archives, its
  // end line is missing, a line could not be read, or it names one archive twice with other
  // content.
  bool intact = false;
  std::optional<MakeupSource> source = std::nullopt;
  // The archive it names twice (letter case aside) with another size or digest, which no
  // folder can hold, whatever the code says; empty for none. One archive loaded twice, as a
  // "patch" that lists it twice loads it, has one content and is whole.
  std::string twice = {};
};
// The first make-up in the text; none when it holds no make-up's first line.
std::optional<PastedMakeup> ReadMakeup(std::string_view text);
// The comparison's line above the rows: what is wrong with the make-up; empty when intact.
std::string DamageText(const PastedMakeup& pasted);

// How many of a base archive's first bytes its digest covers: header_end (the u32 at offset 8
// after the magic "bfs1" and the version) where it lies within the file, else the first 64 KiB
// or the whole of a smaller file; never more than 16 MiB.
std::uint64_t HeaderPart(std::span<const char> firstBytes, std::uint64_t fileSize);

enum class Difference { Same, OnlyMine, OnlyTheirs, Content, Place, Version };
// The words the comparison shows.
std::string DifferenceText(Difference difference);

struct CompareRow {
  std::string file;
  int mine = 0, theirs = 0;  // the place on each side, 0 for none (and for game files)
  Difference difference = Difference::Same;
  bool gameFile = false;
  bool operator==(const CompareRow&) const = default;
};

// One row for each archive of either side, then each game file of either side; the rows that
// differ first. An archive matches the one of the same name (letter case aside); the n-th of
// a name on one side the n-th on the other. Content differs when the size or digest does.
// Of the archives in both sets with the same content, those outside the longest run that both
// load in the same order have moved, so one archive moved is one row, whatever it shifted;
// content outweighs place.
std::vector<CompareRow> CompareMakeups(const Makeup& mine, const Makeup& theirs);
// How many of the rows match: "Совпадает: 3 из 7".
std::string MatchText(const std::vector<CompareRow>& rows);

}  // namespace mods
