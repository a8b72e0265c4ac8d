/*
 * Builds a zip archive in memory as one string. For each entry, archive converts the name with
 * dosName, packs the content and appends a local header with the data to the output, while the
 * matching directory record collects in a second string. The directory and the end record go last,
 * since they need the offsets and sizes of what came before. Input that does not fit the format's
 * fields throws, so the caller never gets a partial archive.
 */
#include "zipfile.h"

#include <zlib.h>

#include <ctime>
#include <limits>
#include <stdexcept>

namespace zipfile {
namespace {

void put16(std::string& out, std::uint32_t v) {
  out += static_cast<char>(v & 0xFF);
  out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

std::uint32_t crc(const std::string& bytes) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Raw deflate at the highest level: the same zlib gives the same bytes.
std::string deflated(const std::string& in) {
  z_stream z{};
  if (deflateInit2(&z, 9, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK)
    throw std::runtime_error("cannot start deflate");
  // deflateBound gives the worst case for the settings just made, so the single deflate call below
  // has room to finish. The string is cut to the real length afterwards.
  std::string out(deflateBound(&z, static_cast<uLong>(in.size())), '\0');
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
  z.avail_in = static_cast<uInt>(in.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  int rc = deflate(&z, Z_FINISH);
  out.resize(z.total_out);
  deflateEnd(&z);
  if (rc != Z_STREAM_END) throw std::runtime_error("deflate failed");
  return out;
}

// The next code point of a UTF-8 text, or none for bytes that are not UTF-8.
bool nextCodePoint(const std::string& s, std::size_t& i, char32_t& cp) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  int extra = b < 0x80 ? 0 : (b >> 5) == 0x6 ? 1 : (b >> 4) == 0xE ? 2 : (b >> 3) == 0x1E ? 3 : -1;
  // Expects i to be inside the text. Refusing a cut sequence here keeps the loop below from
  // reading past the end.
  if (extra < 0 || i + extra >= s.size()) return false;
  // The lead byte keeps 5, 4 or 3 value bits for 1, 2 or 3 following bytes. Ч is D0 A7, so 0x10 <<
  // 6 | 0x27 gives 0x427.
  cp = extra == 0 ? b : b & (0x3F >> extra);
  for (int k = 1; k <= extra; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return false;
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  i += extra + 1;
  return true;
}

// The extra field that holds the UTF-8 name beside the DOS one, tied to it by the DOS name's CRC.
std::string unicodePath(const std::string& dos, const std::string& utf8) {
  std::string field;
  put16(field, 0x7075);
  // The 5 counts the version byte and the CRC, but not the 4 bytes of id and length.
  put16(field, static_cast<std::uint32_t>(5 + utf8.size()));
  field += '\1';
  put32(field, crc(dos));
  return field + utf8;
}

}  // namespace

DosTime dosTime(std::int64_t unixTime) {
  constexpr std::int64_t k1980 = 315532800, k2108 = 4354819200;
  // Keeps the year counted from 1980 within 0 to 127, the 7 bits it has in the date field.
  if (unixTime < k1980 || unixTime >= k2108)
    throw std::runtime_error("time out of the zip's range: " + std::to_string(unixTime));
  std::time_t t = static_cast<std::time_t>(unixTime);
  std::tm tm{};
  gmtime_r(&t, &tm);
  return {static_cast<std::uint16_t>(tm.tm_hour << 11 | tm.tm_min << 5 | tm.tm_sec / 2),
          static_cast<std::uint16_t>((tm.tm_year - 80) << 9 | (tm.tm_mon + 1) << 5 | tm.tm_mday)};
}

std::string dosName(const std::string& utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size();) {
    char32_t cp = 0;
    if (!nextCodePoint(utf8, i, cp)) throw std::runtime_error("name is not UTF-8: " + utf8);
    // The code page splits the small letters, hence two ranges. Ч, 0x427, becomes 0x80 + 0x17 =
    // 0x97.
    if (cp < 0x80)
      out += static_cast<char>(cp);
    else if (cp >= 0x410 && cp <= 0x43F)  // А to п
      out += static_cast<char>(0x80 + (cp - 0x410));
    else if (cp >= 0x440 && cp <= 0x44F)  // р to я
      out += static_cast<char>(0xE0 + (cp - 0x440));
    else if (cp == 0x401 || cp == 0x451)  // Ё, ё
      out += static_cast<char>(cp == 0x401 ? 0xF0 : 0xF1);
    else
      throw std::runtime_error("name has a letter outside code page 866: " + utf8);
  }
  return out;
}

std::string archive(const std::vector<Entry>& entries, std::int64_t unixTime) {
  constexpr std::uint32_t kVersion = 20;  // 2.0, made on and for DOS: no Unix permissions
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint32_t>::max();
  if (entries.size() > 0xFFFF) throw std::runtime_error("too many entries for a zip");
  DosTime when = dosTime(unixTime);
  std::string out, directory;
  for (const Entry& e : entries) {
    if (e.name.empty() || e.name.find_first_of("/\\") != std::string::npos)
      throw std::runtime_error("not a plain file name: " + e.name);
    std::string name = dosName(e.name);
    // An ASCII name comes through dosName unchanged and gets no extra field.
    std::string extra = name == e.name ? "" : unicodePath(name, e.name);
    // Has to come before crc and deflated, which cast the size to zlib's uInt, and before put16
    // writes the lengths.
    if (e.content.size() > kMax || name.size() > 0xFFFF || extra.size() > 0xFFFF)
      throw std::runtime_error("too large for a zip: " + e.name);
    std::string packed = deflated(e.content);
    // A tie is stored too, and so is an empty file, whose deflated form is longer than its 0
    // bytes.
    bool stored = packed.size() >= e.content.size();
    if (stored) packed = e.content;
    if (out.size() + 30 + name.size() + extra.size() + packed.size() > kMax)
      throw std::runtime_error("too large for a zip");
    // Taken before the header is appended, because the directory must point at the header's first
    // byte.
    auto offset = static_cast<std::uint32_t>(out.size());
    // The fields that the local header and the directory share, from the method on.
    std::string common;
    put16(common, stored ? 0 : 8);
    put16(common, when.time);
    put16(common, when.date);
    put32(common, crc(e.content));
    put32(common, static_cast<std::uint32_t>(packed.size()));
    put32(common, static_cast<std::uint32_t>(e.content.size()));
    put16(common, static_cast<std::uint32_t>(name.size()));
    put16(common, static_cast<std::uint32_t>(extra.size()));

    put32(out, 0x04034B50);
    put16(out, kVersion);
    put16(out, 0);  // flags: the name is not UTF-8
    out += common + name + extra + packed;

    put32(directory, 0x02014B50);
    // Version made by, then version needed. The zero high byte of the first one marks DOS.
    put16(directory, kVersion);
    put16(directory, kVersion);
    put16(directory, 0);
    directory += common;
    put16(directory, 0);  // comment
    put16(directory, 0);  // disk
    put16(directory, 0);  // internal attributes
    put32(directory, 0);  // external attributes
    put32(directory, offset);
    directory += name + extra;
  }
  if (out.size() + directory.size() > kMax) throw std::runtime_error("too large for a zip");
  // Must be read before the directory is appended. The check above ensures that it fits 32 bits.
  auto directoryOffset = static_cast<std::uint32_t>(out.size());
  out += directory;
  put32(out, 0x06054B50);
  put16(out, 0);
  put16(out, 0);
  // Entries on this disk, then in total, which are equal in an archive of one disk.
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(directory.size()));
  put32(out, directoryOffset);
  // No archive comment, which makes the end record exactly 22 bytes long.
  put16(out, 0);
  return out;
}

}  // namespace zipfile
