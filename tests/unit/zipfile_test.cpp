/*
 * Checks the archives that zipfile builds by parsing their raw bytes with small readers of its
 * own, leaving only inflating and checksums to zlib. readBack turns an archive into ReadEntry
 * values, using le for the little-endian fields and inflated for packed content, and its
 * structural checks run in each test that calls it. The tests then compare order and content,
 * Cyrillic names, repeatable bytes and DOS time fields with literal values, and list inputs that
 * must be refused.
 */
#include "zipfile.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// An entry as read back from the archive's bytes, by its central directory.
struct ReadEntry {
  std::string name;     // as stored, code page 866
  std::string unicode;  // the UTF-8 name of the extra field, if any
  std::uint32_t unicodeCrc = 0;
  int method = -1;
  std::uint16_t time = 0, date = 0;
  std::uint16_t madeBy = 0, flags = 0;
  std::uint32_t externalAttributes = 0;
  std::string content;  // inflated
};

// Builds the value from the last byte down, so the bytes 32 55 read as 0x5532. A field past the
// end throws, which fails the test.
std::uint32_t le(const std::string& s, std::size_t at, int bytes) {
  if (at + bytes > s.size()) throw std::out_of_range("past the archive's end");
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = v << 8 | static_cast<unsigned char>(s[at + i]);
  return v;
}

std::uint32_t crcOf(const std::string& s) {
  return static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

// Window bits of -15 mean raw deflate without a zlib header, as the archive holds it. The output
// has just the size the directory declares, so longer content never reaches Z_STREAM_END.
std::string inflated(const std::string& packed, std::size_t size) {
  std::string out(size, '\0');
  z_stream z{};
  EXPECT_EQ(inflateInit2(&z, -15), Z_OK);
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
  z.avail_in = static_cast<uInt>(packed.size());
  z.next_out = reinterpret_cast<Bytef*>(out.data());
  z.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(inflate(&z, Z_FINISH), Z_STREAM_END);
  inflateEnd(&z);
  return out;
}

// Walks the end record, the central directory and each local header, checking that the two
// headers of an entry agree and that every CRC holds.
std::vector<ReadEntry> readBack(const std::string& zip) {
  // The end record takes 22 bytes when it has no comment, so it can be found from the back without
  // a search.
  std::size_t end = zip.size() - 22;
  EXPECT_EQ(le(zip, end, 4), 0x06054B50u);
  std::uint32_t count = le(zip, end + 10, 2), size = le(zip, end + 12, 4),
                at = le(zip, end + 16, 4);
  // The directory must end exactly where the end record starts.
  EXPECT_EQ(at + size, end);
  std::vector<ReadEntry> entries;
  for (std::uint32_t n = 0; n < count; ++n) {
    EXPECT_EQ(le(zip, at, 4), 0x02014B50u);
    ReadEntry e;
    e.madeBy = le(zip, at + 4, 2);
    e.flags = le(zip, at + 8, 2);
    e.method = le(zip, at + 10, 2);
    e.time = le(zip, at + 12, 2);
    e.date = le(zip, at + 14, 2);
    std::uint32_t crc = le(zip, at + 16, 4), packedSize = le(zip, at + 20, 4),
                  size = le(zip, at + 24, 4), nameLength = le(zip, at + 28, 2),
                  extraLength = le(zip, at + 30, 2), commentLength = le(zip, at + 32, 2);
    e.externalAttributes = le(zip, at + 38, 4);
    std::uint32_t local = le(zip, at + 42, 4);
    e.name = zip.substr(at + 46, nameLength);
    std::string extra = zip.substr(at + 46 + nameLength, extraLength);
    if (!extra.empty()) {
      EXPECT_EQ(le(extra, 0, 2), 0x7075u);
      // The length leaves out the field's own 4-byte header. Equality also means that the extra
      // area holds this one field and nothing after it.
      EXPECT_EQ(le(extra, 2, 2), extra.size() - 4);
      EXPECT_EQ(extra[4], '\1');
      e.unicodeCrc = le(extra, 5, 4);
      e.unicode = extra.substr(9);
    }
    // The local header repeats the directory's fields from the method to the extra field.
    EXPECT_EQ(le(zip, local, 4), 0x04034B50u);
    // These 22 bytes are method, time and date at 2 each, CRC and both sizes at 4 each, and the
    // name and extra lengths at 2 each.
    EXPECT_EQ(zip.substr(local + 8, 22), zip.substr(at + 10, 22));
    EXPECT_EQ(zip.substr(local + 30, nameLength + extraLength),
              zip.substr(at + 46, nameLength + extraLength));
    std::string packed = zip.substr(local + 30 + nameLength + extraLength, packedSize);
    e.content = e.method == 8 ? inflated(packed, size) : packed;
    EXPECT_EQ(crcOf(e.content), crc);
    entries.push_back(std::move(e));
    at += 46 + nameLength + extraLength + commentLength;
  }
  return entries;
}

std::string repeated(const std::string& s, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

constexpr std::int64_t kSomeMorning = 1798108897;  // 2026-12-24 10:41:37 UTC

TEST(ZipFile, EntriesComeBackInOrderWithTheirContent) {
  std::mt19937 random(7);
  std::string noise;
  // The standard fixes mt19937's sequence for a given seed, so the noise is the same on every run.
  for (int i = 0; i < 4096; ++i) noise += static_cast<char>(random() >> 24);
  std::vector<zipfile::Entry> entries = {
      {"Zandrel.exe", repeated("MZ\x90\x03", 5000)},
      {"ЧИТАЙМЕНЯ.txt", "\xEF\xBB\xBFЗапуск\r\n"},
      {"empty", ""},
      {"noise.bin", noise},
  };
  std::string zip = zipfile::archive(entries, kSomeMorning);
  auto back = readBack(zip);
  ASSERT_EQ(back.size(), entries.size());
  for (std::size_t i = 0; i < back.size(); ++i) {
    SCOPED_TRACE(entries[i].name);
    EXPECT_EQ(back[i].content, entries[i].content);
    // Made on DOS: no Unix permissions or owners travel with the files.
    EXPECT_EQ(back[i].madeBy, 20);
    EXPECT_EQ(back[i].externalAttributes, 0u);
    EXPECT_EQ(back[i].flags, 0);
    EXPECT_EQ(back[i].time, 0x5532);  // 10:41:36, DOS times count two seconds
    EXPECT_EQ(back[i].date, 0x5D98);
  }
  // Repetitive content shrinks; what deflate cannot shrink is stored as it is.
  EXPECT_EQ(back[0].method, 8);
  // The first content is 20000 bytes, so the whole archive, with 4096 bytes of stored noise in it,
  // must be smaller than that one file.
  EXPECT_LT(zip.size(), entries[0].content.size());
  // Deflating nothing still yields some bytes, so the empty entry is stored.
  EXPECT_EQ(back[2].method, 0);
  EXPECT_EQ(back[3].method, 0);
}

TEST(ZipFile, ACyrillicNameIsStoredInTheDosCodePageWithItsUtf8Beside) {
  auto back = readBack(zipfile::archive({{"ЧИТАЙМЕНЯ.txt", "x"}, {"LICENSE", "y"}}, kSomeMorning));
  ASSERT_EQ(back.size(), 2u);
  // The bytes of `iconv -t CP866`.
  const std::string dos = "\x97\x88\x92\x80\x89\x8C\x85\x8D\x9F.txt";
  EXPECT_EQ(back[0].name, dos);
  EXPECT_EQ(back[0].unicode, "ЧИТАЙМЕНЯ.txt");
  EXPECT_EQ(back[0].unicodeCrc, crcOf(dos));
  // A plain name needs no second form.
  EXPECT_EQ(back[1].name, "LICENSE");
  EXPECT_EQ(back[1].unicode, "");
}

TEST(ZipFile, TheSameFilesGiveTheSameBytes) {
  std::vector<zipfile::Entry> entries = {{"a", repeated("abc", 100)}, {"б", "b"}};
  EXPECT_EQ(zipfile::archive(entries, kSomeMorning), zipfile::archive(entries, kSomeMorning));
  // DOS times count in steps of two seconds, so a shift of 2 is sure to change the field.
  EXPECT_NE(zipfile::archive(entries, kSomeMorning), zipfile::archive(entries, kSomeMorning + 2));
}

TEST(ZipFile, DosNamesAndTimes) {
  // The letters sit at the edges of the ranges: п is 0xAF but р jumps to 0xE0, and Ё and ё lie
  // outside both ranges.
  EXPECT_EQ(zipfile::dosName("ЁёАаПпРрЯя"), "\xF0\xF1\x80\xA0\x8F\xAF\x90\xE0\x9F\xEF");
  // The last case packs as 23 << 11 | 59 << 5 | 29 = 0xBF7D and 127 << 9 | 12 << 5 | 31 = 0xFF9F.
  struct Case {
    std::int64_t unixTime;
    std::uint16_t time, date;
  } cases[] = {
      {315532800, 0, 0x21},  // 1980-01-01 00:00:00, the first moment there is
      {kSomeMorning, 0x5532, 0x5D98},
      {4354819199, 0xBF7D, 0xFF9F},  // 2107-12-31 23:59:58, the last
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unixTime);
    auto t = zipfile::dosTime(c.unixTime);
    EXPECT_EQ(t.time, c.time);
    EXPECT_EQ(t.date, c.date);
  }
}

TEST(ZipFile, WhatAPlainZipCannotHoldIsRefused) {
  // € and é decode well but have no place in dosName's ranges, while the lone \xD0 fails because
  // the dot after it is no continuation byte. The two times lie one second outside the accepted
  // range.
  struct Case {
    const char* what;
    std::string name;
    std::int64_t unixTime;
  } cases[] = {
      {"a letter outside code page 866", "€.txt", kSomeMorning},
      {"a Latin letter with a mark", "café.txt", kSomeMorning},
      {"bytes that are not UTF-8", "\xD0.txt", kSomeMorning},
      {"a cut sequence at the end", "a\xE2\x82", kSomeMorning},
      {"a folder in the name", "docs/a.txt", kSomeMorning},
      {"an empty name", "", kSomeMorning},
      {"a time before 1980", "a", 315532799},
      {"a time after 2107", "a", 4354819200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_THROW(zipfile::archive({{c.name, "x"}}, c.unixTime), std::runtime_error);
  }
}

}  // namespace
