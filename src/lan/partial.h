// A fetch's partial archive, kept so that a cut fetch goes on where it stopped: the checked
// pieces in a data file, at their places in the archive, beside a record of the content they
// are of and of which pieces it holds. Their names are the archive's with ".zpart" and ".zrec"
// added: never an archive's name, and never one that the mod list's "*.bfs" search finds,
// even by the 8.3 short name (the ending gives "ZPA" or "ZRE").
//
// The record, little-endian: "ZPRT", the version (1), the archive's XXH3-64 from the make-up
// (u64), its piece list's bytes (content.h), the map of the pieces held (piecemap.h), then the
// XXH3-64 of all the bytes before it (u64). A record of another version, damaged in any way or
// larger than a list of 4,096 pieces needs is not used, and its partial file is dropped.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/randomaccess.h"
#include "lan/content.h"
#include "lan/piecemap.h"
#include "mods/pieces.h"

namespace lan {

struct PartialNames {
  std::string data, record;
  bool operator==(const PartialNames&) const = default;
};
// The partial files of an archive; none for a name that ArchiveNameFault refuses or one too
// long for a file name with the ending.
std::optional<PartialNames> PartialNamesOf(std::string_view archive);
// The archive whose partial data or record a name is, letter case aside; none for any other.
std::optional<std::string> ArchiveOfPartial(std::string_view name);

struct PartialRecord {
  std::uint64_t xxh3 = 0;
  mods::PieceList list;
  PieceMap held;  // of the list's count
  ContentId content() const { return ContentOf(list, xxh3); }
  bool operator==(const PartialRecord&) const = default;
};
inline constexpr std::size_t kMaxPartialRecord =
    4 + 1 + 8 + kMaxPieceListBytes + kMaxPieceMapBytes + 8;

// For a list that follows the rule and a map of its count.
std::string PartialRecordBytes(const PartialRecord& record);
std::optional<PartialRecord> ReadPartialRecord(std::string_view bytes);

// The partial files left in the game folder (the current directory), by the archive they are
// of, in the order the system lists them, each archive once, with the bytes their data holds.
struct PartialLeft {
  std::string archive;
  std::uint64_t bytes = 0;
  bool operator==(const PartialLeft&) const = default;
};
std::vector<PartialLeft> PartialsLeft();
// Deletes each one's data and record; those that another program holds stay.
void RemovePartials(const std::vector<PartialLeft>& left);
// "Остались части недополученных архивов: 2, 35,0 МБ"; empty for none.
std::string PartialsText(const std::vector<PartialLeft>& left);

// The pieces of the record's map that the data file still holds: each read again and checked
// against the list, as the file may have changed on disk meanwhile. Throws when the file
// cannot be read; an empty map when the cancel flag is set.
PieceMap CheckedPieces(const PartialRecord& record, base::RandomAccessFile& data,
                       const std::atomic<bool>& cancel);

}  // namespace lan
