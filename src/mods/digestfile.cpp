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
constexpr std::string_view kSumLine = "\r\nsum ";  // after the line before it
constexpr std::string_view kWholeTag = "file", kHeaderTag = "head";
constexpr std::size_t kMaxName = 260;  // no file name is longer

// A name that the system could have given: a line of its own, without control characters.
bool validName(std::string_view name) {
  return !name.empty() && name.size() <= kMaxName &&
         std::none_of(name.begin(), name.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool before(const KnownDigest& a, const KnownDigest& b) {
  return std::tie(a.header, a.file) < std::tie(b.header, b.file);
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
std::string DigestText(std::vector<KnownDigest> records) {
  std::erase_if(records, [](const KnownDigest& r) { return !validName(r.file); });
  std::stable_sort(records.begin(), records.end(), before);
  auto same = [](const KnownDigest& a, const KnownDigest& b) { return !before(a, b); };
  records.erase(std::unique(records.begin(), records.end(), same), records.end());
  std::string body(kFirstLine);
  for (const auto& r : records) {
    body += r.header ? kHeaderTag : kWholeTag;
    body += ' ' + std::to_string(r.stamp.size) + ' ' +
            base::hexText(std::bit_cast<std::uint64_t>(r.stamp.writeTime)) + ' ' +
            base::hexText(r.digest) + ' ' + r.file + "\r\n";
  }
  return body + "sum " + base::hexText(Xxh3::of(body)) + "\r\n";
}

// Only the text that the writer gives for its records reads: sorted, each once, every number
// in its one spelling.
std::optional<std::vector<KnownDigest>> ReadDigests(std::string_view text) {
  if (!text.starts_with(kFirstLine)) return std::nullopt;
  std::size_t sumAt = text.rfind(kSumLine);
  if (sumAt == std::string_view::npos) return std::nullopt;
  std::string_view body = text.substr(0, sumAt + 2);
  std::string_view sumLine = text.substr(sumAt + 2);
  auto sum = base::hex16(sumLine.substr(4, 16));
  if (sumLine.size() != 4 + 16 + 2 || !sumLine.ends_with("\r\n") || sum != Xxh3::of(body))
    return std::nullopt;
  std::vector<KnownDigest> records;
  for (std::string_view lines = body.substr(kFirstLine.size()); !lines.empty();) {
    std::size_t end = lines.find("\r\n");  // found: the body ends with one
    auto r = record(lines.substr(0, end));
    if (!r || (!records.empty() && !before(records.back(), *r))) return std::nullopt;
    records.push_back(std::move(*r));
    lines.remove_prefix(end + 2);
  }
  if (DigestText(records) != text) return std::nullopt;
  return records;
}

std::vector<KnownDigest> DigestFile::load() {
  onFile_.reset();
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
  auto records = text.size() <= kDigestFileLimit ? ReadDigests(text) : std::nullopt;
  if (!records) return {};
  onFile_ = std::move(text);
  return std::move(*records);
}

void DigestFile::save(const std::vector<KnownDigest>& records) {
  std::string text = DigestText(records);
  if (text == onFile_) return;
  try {
    base::saveFile(kDigestFile, text);
    onFile_ = std::move(text);
  } catch (const base::Error&) {
  }
}

}  // namespace mods
