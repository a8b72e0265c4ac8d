/*
 * Names, writes, reads back and clears away what a cut fetch leaves on disk. A name found there
 * passes PartialNamesOf again once its ending is cut off, so both directions accept the same
 * archives. PartialRecordBytes and ReadPartialRecord mirror each other field by field, and a
 * layout change must touch both. The record's closing sum vouches for the record alone, so
 * CheckedPieces must still compare the data file with it before a fetch resumes.
 */
#include "lan/partial.h"

#include <algorithm>
#include <vector>

#include "base/cp1251.h"
#include "base/files.h"
#include "base/filestream.h"
#include "base/plural.h"
#include "lan/fetchmissing.h"
#include "lan/wire.h"
#include "mods/archivename.h"
#include "mods/modset.h"
#include "mods/xxh3.h"

namespace lan {

namespace {

constexpr std::string_view kDataEnding = ".zpart", kRecordEnding = ".zrec";
constexpr std::string_view kMagic = "ZPRT";
constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kMaxFileName = 255;  // of NTFS and of the archive's ask alike
constexpr std::size_t kSumSize = 8;

}  // namespace

// The length is tested with the longer ending, six characters, so an archive's name may have at
// most 249 and the record's name then fits too.
std::optional<PartialNames> PartialNamesOf(std::string_view archive) {
  if (mods::ArchiveNameFault(archive) != mods::NameFault::None ||
      archive.size() + kDataEnding.size() > kMaxFileName)
    return std::nullopt;
  return PartialNames{std::string(archive) + std::string(kDataEnding),
                      std::string(archive) + std::string(kRecordEnding)};
}

std::optional<std::string> ArchiveOfPartial(std::string_view name) {
  for (auto ending : {kDataEnding, kRecordEnding}) {
    // A name that is nothing but the ending is passed over, which also keeps the subtraction below
    // from wrapping round.
    if (name.size() <= ending.size() ||
        mods::FoldCase(name.substr(name.size() - ending.size())) != ending)
      continue;
    std::string archive(name.substr(0, name.size() - ending.size()));
    if (PartialNamesOf(archive)) return archive;
  }
  return std::nullopt;
}

std::string PartialRecordBytes(const PartialRecord& record) {
  std::string out(kMagic);
  out += static_cast<char>(kVersion);
  wire::putInt(out, record.xxh3, 8);
  out += PieceListBytes(record.list);
  out += PieceMapBytes(record.held);
  // The hash is taken before putInt appends to the string, so it covers all the fields and not
  // itself.
  wire::putInt(out, mods::Xxh3::of(out), 8);
  return out;
}

std::optional<PartialRecord> ReadPartialRecord(std::string_view bytes) {
  constexpr std::size_t kHead = kMagic.size() + 1 + 8;
  // This lower bound lets the version byte, the list's count and the sum be read below without
  // further range checks.
  if (bytes.size() > kMaxPartialRecord || bytes.size() < kHead + kPieceListHead + kSumSize)
    return std::nullopt;
  auto body = bytes.substr(0, bytes.size() - kSumSize);
  wire::Cursor sum(bytes.substr(body.size()));
  if (!body.starts_with(kMagic) || static_cast<std::uint8_t>(body[kMagic.size()]) != kVersion ||
      sum.integer(8) != mods::Xxh3::of(body))
    return std::nullopt;
  PartialRecord record;
  wire::Cursor in(body.substr(kMagic.size() + 1));
  record.xxh3 = in.integer(8);
  // The count is the last two bytes of the list's head and tells where the map begins: with 3
  // pieces the list takes its head and 96 bytes more.
  wire::Cursor count(body.substr(kHead + kPieceListHead - 2, 2));
  auto listSize = kPieceListHead + 32 * count.integer(2);
  if (body.size() < kHead + listSize) return std::nullopt;
  auto list = ReadPieceList(body.substr(kHead, listSize));
  if (!list) return std::nullopt;
  auto held = ReadPieceMap(body.substr(kHead + listSize), list->digests.size());
  if (!held) return std::nullopt;
  record.list = std::move(*list);
  record.held = std::move(*held);
  return record;
}

std::vector<PartialLeft> PartialsLeft() {
  std::vector<PartialLeft> left;
  for (std::string pattern : {"*" + std::string(kDataEnding), "*" + std::string(kRecordEnding)})
    for (const auto& name : base::listDirectory(pattern).names) {
      auto archive = ArchiveOfPartial(name);
      if (!archive || !base::fileExists(name)) continue;
      // Compared with case folded, so that a data file and a record spelt differently share one
      // entry.
      auto same = [&](const PartialLeft& l) {
        return mods::FoldCase(l.archive) == mods::FoldCase(*archive);
      };
      auto found = std::find_if(left.begin(), left.end(), same);
      // A record without data still gets an entry, of 0 bytes, so that RemovePartials reaches it.
      if (found == left.end()) found = left.insert(left.end(), {*archive, 0});
      if (name.size() > kDataEnding.size() &&
          mods::FoldCase(name.substr(name.size() - kDataEnding.size())) == kDataEnding)
        if (auto stamp = base::fileStamp(name)) found->bytes = stamp->size;
    }
  return left;
}

void RemovePartials(const std::vector<PartialLeft>& left) {
  for (const auto& l : left)
    if (auto names = PartialNamesOf(l.archive)) {
      base::fileOps().remove(names->data);
      base::fileOps().remove(names->record);
    }
}

std::string PartialsText(const std::vector<PartialLeft>& left) {
  if (left.empty()) return "";
  std::uint64_t bytes = 0;
  for (const auto& l : left) bytes += l.bytes;
  return "Остались части недополученных архивов: "_cp + std::to_string(left.size()) + ", " +
         SizeText(bytes);
}

PieceMap CheckedPieces(const PartialRecord& record, base::RandomAccessFile& data,
                       const std::atomic<bool>& cancel) {
  PieceMap checked(record.list.digests.size());
  std::vector<char> buffer(record.list.pieceSize);
  for (std::size_t i = 0; i < checked.count(); ++i) {
    // The pieces checked so far are given up too. The caller must look at the flag itself before
    // it takes the empty map for lost data, as openPartial does before it cuts the file to
    // nothing.
    if (cancel) return PieceMap(checked.count());
    if (!record.held.has(i)) continue;
    auto span = mods::SpanOf(record.list, i);
    // A read past the file's end may come short. Passing on just the bytes got keeps those of an
    // earlier piece, still in the buffer, out of the check.
    auto got = data.read(span.offset, {buffer.data(), span.length});
    checked.set(i, mods::IsPiece(record.list, i, {buffer.data(), got}));
  }
  return checked;
}

}  // namespace lan
