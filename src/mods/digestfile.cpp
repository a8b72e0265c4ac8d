/*
 * Turns digest records and piece lists into one checksummed text and back, and keeps that text in
 * a file between runs. DigestText puts what it is given into a single canonical form, and
 * ReadDigestRecords parses a text, then renders the result again and accepts only an exact match.
 * A change to the format therefore has to be made in writer and parser together. DigestFile
 * remembers the text it knows to be on file and the piece lists that came with it, so load comes
 * before save: it lets an unchanged save skip the write and carries the lists over.
 */
#include "mods/digestfile.h"

#include <algorithm>
#include <bit>
#include <tuple>

#include "base/digits.h"
#include "base/files.h"
#include "mods/xxh3.h"

namespace mods {

namespace {

constexpr std::string_view kFirstLine = "Zandrel digests v1\r\n";
constexpr std::string_view kPiecesFirstLine = "Zandrel digests v2\r\n";
// Starting with the line break keeps a name that contains "sum " from being taken for the sum
// line.
constexpr std::string_view kSumLine = "\r\nsum ";  // after the line before it
constexpr std::string_view kWholeTag = "file", kHeaderTag = "head", kPiecesTag = "pieces";
constexpr std::string_view kHexDigits = "0123456789ABCDEF";
static_assert(kFirstLine.size() == kPiecesFirstLine.size(), "the records start at one place");
constexpr std::size_t kMaxName = 260;  // no file name is longer

// A name that the system could have given: a line of its own, without control characters.
bool validName(std::string_view name) {
  // The name is the last field of its line, so it may hold spaces, but a CR or LF would split the
  // record. The cast matters where char is signed: letters from 0x80 up would be negative and
  // count as control characters.
  return !name.empty() && name.size() <= kMaxName &&
         std::none_of(name.begin(), name.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// Stamp and digest take no part, so two records of one kind and name count as equal. Whole files
// sort ahead of headers, as false is less than true.
bool before(const KnownDigest& a, const KnownDigest& b) {
  return std::tie(a.header, a.file) < std::tie(b.header, b.file);
}

// A list is kept with its archive's whole digest: the two make the content that it lists.
bool besideItsDigest(const KnownPieces& p, const KnownDigest& r) {
  // Comparing stamps as well as names drops a list made from an earlier content once the archive
  // has a newer digest.
  return !r.header && r.file == p.file && r.stamp == p.stamp && !p.list.digests.empty() &&
         FollowsTheRule(p.list) && p.list.size == p.stamp.size;
}

std::string hexDigests(const std::vector<base::Sha256Digest>& digests) {
  std::string text;
  for (const auto& d : digests)
    for (auto byte : d) text += kHexDigits[byte >> 4], text += kHexDigits[byte & 15];
  return text;
}

std::optional<std::vector<base::Sha256Digest>> readHexDigests(std::string_view text) {
  constexpr std::size_t kDigits = 2 * std::tuple_size_v<base::Sha256Digest>;
  if (text.size() % kDigits != 0) return std::nullopt;
  std::vector<base::Sha256Digest> digests(text.size() / kDigits);
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto digit = kHexDigits.find(text[i]);
    if (digit == std::string_view::npos) return std::nullopt;
    // With 64 digits to a digest, i = 67 gives digest 1, byte 1. Bytes start at zero and take the
    // high digit first: "A7" makes 0x0A, then 0xA7.
    auto& byte = digests[i / kDigits][i % kDigits / 2];
    byte = static_cast<std::uint8_t>(byte << 4 | digit);
  }
  return digests;
}

std::optional<KnownPieces> piecesRecord(std::string_view line) {
  KnownPieces p;
  auto size = base::decimal(base::takeWord(line), UINT64_MAX);
  auto time = base::hex16(base::takeWord(line));
  auto pieceSize = base::decimal(base::takeWord(line), UINT32_MAX);
  auto digests = readHexDigests(base::takeWord(line));
  // Each takeWord has cut a field off the front, so what is left of the line is the name, spaces
  // included.
  if (!size || !time || !pieceSize || !digests || !validName(line)) return std::nullopt;
  p.file = line;
  // The write time is stored as its 64-bit pattern in hex, so a negative one survives the round
  // trip.
  p.stamp = {*size, std::bit_cast<std::int64_t>(*time)};
  p.list = {*size, static_cast<std::uint32_t>(*pieceSize), std::move(*digests)};
  return p;
}

std::optional<KnownDigest> record(std::string_view line) {
  KnownDigest r;
  std::string_view tag = base::takeWord(line);
  if (tag != kWholeTag && tag != kHeaderTag) return std::nullopt;
  r.header = tag == kHeaderTag;
  auto size = base::decimal(base::takeWord(line), UINT64_MAX);
  auto time = base::hex16(base::takeWord(line));
  auto digest = base::hex16(base::takeWord(line));
  if (!size || !time || !digest || !validName(line)) return std::nullopt;
  r.file = line;
  r.stamp = {*size, std::bit_cast<std::int64_t>(*time)};
  r.digest = *digest;
  return r;
}

}  // namespace

// Records that could not be read back are left out, and of one kind and name the first kept.
std::string DigestText(std::vector<KnownDigest> records, const std::vector<KnownPieces>& pieces) {
  // One such name would make the reader refuse the whole text, and every other record with it.
  std::erase_if(records, [](const KnownDigest& r) { return !validName(r.file); });
  std::stable_sort(records.begin(), records.end(), before);
  // In sorted order a neighbour is never less than the one before it, so "not before" means equal
  // here.
  auto same = [](const KnownDigest& a, const KnownDigest& b) { return !before(a, b); };
  records.erase(std::unique(records.begin(), records.end(), same), records.end());
  // Of each archive the first list that fits it, in the records' order, which is by name.
  std::vector<const KnownPieces*> lists;
  for (const auto& r : records) {
    auto fits = [&](const KnownPieces& p) { return besideItsDigest(p, r); };
    auto list = std::find_if(pieces.begin(), pieces.end(), fits);
    if (list != pieces.end()) lists.push_back(&*list);
  }
  auto stamp = [](const base::FileStamp& s) {
    return std::to_string(s.size) + ' ' + base::hexText(std::bit_cast<std::uint64_t>(s.writeTime));
  };
  std::string body(lists.empty() ? kFirstLine : kPiecesFirstLine);
  for (const auto& r : records) {
    body += r.header ? kHeaderTag : kWholeTag;
    body += ' ' + stamp(r.stamp) + ' ' + base::hexText(r.digest) + ' ' + r.file + "\r\n";
  }
  for (const auto* p : lists) {
    body += std::string(kPiecesTag) + ' ' + stamp(p->stamp) + ' ' +
            std::to_string(p->list.pieceSize) + ' ' + hexDigests(p->list.digests) + ' ' + p->file +
            "\r\n";
  }
  return body + "sum " + base::hexText(Xxh3::of(body)) + "\r\n";
}

// Only the text that the writer gives for its records reads: sorted, each once, every number
// in its one spelling, in the version that its records take.
std::optional<DigestRecords> ReadDigestRecords(std::string_view text) {
  if (!text.starts_with(kFirstLine) && !text.starts_with(kPiecesFirstLine)) return std::nullopt;
  std::size_t sumAt = text.rfind(kSumLine);
  if (sumAt == std::string_view::npos) return std::nullopt;
  // The body keeps the CR LF that ends its last line, since the sum was taken over it. Without
  // records that is the first line's own, and the loop below does not run.
  std::string_view body = text.substr(0, sumAt + 2);
  std::string_view sumLine = text.substr(sumAt + 2);
  auto sum = base::hex16(sumLine.substr(4, 16));
  // A sum that did not parse is an empty optional, which differs from any hash and so is refused
  // here too.
  if (sumLine.size() != 4 + 16 + 2 || !sumLine.ends_with("\r\n") || sum != Xxh3::of(body))
    return std::nullopt;
  DigestRecords read;
  auto& records = read.digests;
  for (std::string_view lines = body.substr(kFirstLine.size()); !lines.empty();) {
    std::size_t end = lines.find("\r\n");  // found: the body ends with one
    std::string_view line = lines.substr(0, end);
    lines.remove_prefix(end + 2);
    if (line.starts_with(std::string(kPiecesTag) + ' ')) {
      auto p = piecesRecord(line.substr(kPiecesTag.size() + 1));
      if (!p) return std::nullopt;
      read.pieces.push_back(std::move(*p));
      continue;
    }
    auto r = record(line);
    // Digest records must strictly ascend and all stand before the first piece list.
    if (!r || !read.pieces.empty() || (!records.empty() && !before(records.back(), *r)))
      return std::nullopt;
    records.push_back(std::move(*r));
  }
  // Catches what the parse lets through, such as a list that fits no digest, or a v2 first line
  // with no lists, which would be written as v1.
  if (DigestText(records, read.pieces) != text) return std::nullopt;
  return read;
}

std::optional<std::vector<KnownDigest>> ReadDigests(std::string_view text) {
  auto read = ReadDigestRecords(text);
  if (!read) return std::nullopt;
  return std::move(read->digests);
}

std::vector<KnownDigest> DigestFile::load() {
  // Left empty by a load that fails, it equals no text, so the next save replaces the file.
  onFile_.reset();
  pieces_.clear();
  auto stamp = base::fileStamp(kDigestFile);
  if (!stamp) {
    onFile_ = DigestText({});  // nothing on file: no records to write either
    return {};
  }
  if (stamp->size > kDigestFileLimit) return {};
  std::string text;
  try {
    text = base::readFile(kDigestFile);
  } catch (const base::Error&) {
    return {};
  }
  // The size is checked again because the file may have grown since it was stamped.
  auto records = text.size() <= kDigestFileLimit ? ReadDigestRecords(text) : std::nullopt;
  if (!records) return {};
  onFile_ = std::move(text);
  pieces_ = std::move(records->pieces);
  return std::move(records->digests);
}

// Passes a copy of the lists kept so far; DigestText leaves out those that no longer fit a record.
void DigestFile::save(const std::vector<KnownDigest>& records) { save(records, pieces_); }

void DigestFile::save(const std::vector<KnownDigest>& records, std::vector<KnownPieces> pieces) {
  pieces_ = std::move(pieces);
  std::string text = DigestText(records, pieces_);
  if (text == onFile_) return;
  try {
    base::saveFile(kDigestFile, text);
    // Set only after the write succeeded: a failure is passed over silently, and the next save
    // that differs from the old text tries again.
    onFile_ = std::move(text);
  } catch (const base::Error&) {
  }
}

}  // namespace mods
