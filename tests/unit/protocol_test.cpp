/*
 * Pins the announcement datagram, the digest of the game's files, and the ask and answer by which
 * one player gets another's list of mods. A sample announcement and its published bytes are the
 * base: tests change one field at a time and expect either the same value back or a refusal. The
 * answer comes over a stream, so its reader keeps a state between calls of take() and decides on
 * end() whether the answer was whole.
 */
#include "lan/protocol.h"

#include <gtest/gtest.h>

#include <string>

#include "base/cp1251.h"
#include "mods/xxh3.h"
#include "wire_cases.h"

namespace {

using namespace std::string_literals;
using lan::Announcement;
using lan::Kind;
using lan::Mode;
using lan::Net;

// The port is left at its default, 33756 or 0x83DC, which is the DC 83 in the bytes below. The
// code travels as 8 digits, without its hyphen.
Announcement sample() {
  Announcement a;
  a.instance = 0x0123456789ABCDEF;
  a.mode = Mode::Server;
  a.net = Net::Lan;
  a.code = "0HGJ-95J2";
  a.gameDigest = 0x1122334455667788;
  a.computer = "PC1";
  a.player = "Вася"_cp;
  return a;
}

// The published bytes of the README's example: a change here breaks every other version.
const std::string kSampleBytes =
    std::string("ZLAN\x01\x01", 6) + "\xEF\xCD\xAB\x89\x67\x45\x23\x01" + "\xDC\x83" +
    std::string("\x01\x01\x01", 3) + "0HGJ95J2" + "\x88\x77\x66\x55\x44\x33\x22\x11" + "\x03PC1" +
    "\x04" + std::string("Вася"_cp);

TEST(Datagram, IsThePublishedLayout) {
  EXPECT_EQ(lan::Datagram(sample()), kSampleBytes);
  EXPECT_EQ(lan::ReadDatagram(kSampleBytes), sample());
  auto sharing = sample();
  sharing.shares = true;
  // The flags byte is there only when the player shares; without it the datagram ends at the
  // player's name.
  EXPECT_EQ(lan::Datagram(sharing), kSampleBytes + '\x01');
}

TEST(Datagram, EveryFieldReadsBackAtItsBounds) {
  // Each case starts from a fresh sample, so no change carries over to the next.
  auto with = [](auto change) { return changed(sample(), change); };
  struct Case {
    const char* what;
    Announcement a;
  } cases[] = {
      {"goodbye", with([](Announcement& a) { a.kind = Kind::Goodbye; })},
      {"ask", with([](Announcement& a) { a.kind = Kind::Ask; })},
      {"instance 1", with([](Announcement& a) { a.instance = 1; })},
      {"instance max", with([](Announcement& a) { a.instance = ~0ull; })},
      // The README's range: 33756 and the next 15.
      {"port 33756", with([](Announcement& a) { a.port = 33756; })},
      {"port 33771", with([](Announcement& a) { a.port = 33771; })},
      {"no mode", with([](Announcement& a) { a.mode = Mode::None, a.net = Net::None; })},
      {"join internet", with([](Announcement& a) { a.mode = Mode::Join, a.net = Net::Internet; })},
      {"single", with([](Announcement& a) { a.mode = Mode::Single; })},
      {"code not known", with([](Announcement& a) { a.code.clear(), a.gameDigest = 0; })},
      {"code's last digits", with([](Announcement& a) { a.code = "ZZZZ-0000"; })},
      {"digest max", with([](Announcement& a) { a.gameDigest = ~0ull; })},
      {"sharing", with([](Announcement& a) { a.shares = true; })},
      {"empty names", with([](Announcement& a) { a.computer.clear(), a.player.clear(); })},
      {"names of 64 bytes",
       with([](Announcement& a) { a.computer = std::string(64, 'x'), a.player = a.computer; })},
      {"every letter of 1251", with([](Announcement& a) {
         a.computer.clear();
         // Makes 96 bytes, A0 to FF, of which the resize keeps the first 64, A0 to DF. A longer
         // name would be cut by the writer and would not read back equal.
         for (int c = 0xA0; c <= 0xFF; ++c) a.computer += static_cast<char>(c);
         a.computer.resize(64);
         a.player = "Ёё ! ~"_cp;
       })},
  };
  for (const auto& c : cases) {
    auto bytes = lan::Datagram(c.a);
    EXPECT_LE(bytes.size(), lan::kMaxDatagram) << c.what;
    EXPECT_EQ(lan::ReadDatagram(bytes), c.a) << c.what;
  }
}

TEST(Datagram, LongNamesAreCutAndOtherBytesShowAsQuestionMarks) {
  Announcement a = sample();
  a.computer = std::string(65, 'c');
  a.player = std::string(300, 'p');
  auto read = lan::ReadDatagram(lan::Datagram(a));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->computer, std::string(64, 'c'));
  EXPECT_EQ(read->player, std::string(64, 'p'));

  // A sender of another version may send longer names; they are cut on reading.
  std::string wire = kSampleBytes.substr(0, 35) + "\xFF" + std::string(255, 'n') + "\x00"s;
  read = lan::ReadDatagram(wire);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->computer, std::string(64, 'n'));
  EXPECT_EQ(read->player, "");

  a = sample();
  // The literal is split because "\x00b" would be read as one hex escape, and the length is given
  // because the text holds a zero byte. 0x98 has no character in code page 1251, so it is replaced
  // like a control byte, while 0xC0 is a letter and stays.
  a.computer = std::string(
      "a\x00"
      "b\x1F\x7F\x98\xC0",
      7);
  read = lan::ReadDatagram(lan::Datagram(a));
  ASSERT_TRUE(read);
  EXPECT_EQ(read->computer, "a?b???\xC0");
}

TEST(Datagram, DamagedInputIsRefused) {
  auto change = [](std::string d, std::size_t offset, std::string_view bytes) {
    // Replaces as many bytes as it is given, so the length and the offsets of later fields don't
    // move.
    return d.replace(offset, bytes.size(), bytes);
  };
  auto at = [&](std::size_t offset, std::string_view bytes) {
    return change(kSampleBytes, offset, bytes);
  };
  // Mods not known: no code and no digest.
  std::string unknown = at(18, std::string(17, '\0'));
  // This base has to be valid itself, or the two cases built on it would be refused for another
  // reason.
  ASSERT_TRUE(lan::ReadDatagram(unknown));
  // Offsets: version 4, kind 5, instance 6, port 14, mode 16, network 17, computer 35, player 39.
  // The port bytes are low first, so DB 83 is 33755 and EC 83 is 33772, one outside the range on
  // each side. A length of 5 at offset 39 asks for one byte more than the 4 that follow.
  const Refused cases[] = {
      {"empty", ""},
      {"another magic", at(0, "ZLAM")},
      {"lower-case magic", at(0, "zlan")},
      {"version 0", at(4, std::string(1, '\0'))},
      {"version 2", at(4, "\x02")},
      {"kind 0", at(5, std::string(1, '\0'))},
      {"kind 4", at(5, "\x04")},
      {"instance 0", at(6, std::string(8, '\0'))},
      {"port 0", at(14, std::string(2, '\0'))},
      {"port 33755", at(14, "\xDB\x83")},
      {"port 33772", at(14, "\xEC\x83")},
      {"port 23756", at(14, "\xCC\x5C")},
      {"mode 4", at(16, "\x04")},
      {"network 3", at(17, "\x03")},
      {"mods known 2", at(18, "\x02")},
      {"a code digit I", at(19, "I")},
      {"a code digit U", at(26, "U")},
      {"a lower-case code digit", at(19, "h")},
      {"a hyphen inside the code", at(23, "-")},
      {"a known code with no digest", at(27, std::string(8, '\0'))},
      {"digits while not known", change(unknown, 19, "0")},
      {"a digest while not known", change(unknown, 32, "\x01")},
      {"a trailing byte", kSampleBytes + '\0'},
      {"a flag of a later version", kSampleBytes + '\x02'},
      {"a byte after the flags", kSampleBytes + "\x01\x01"},
      {"a name longer than what is left", at(39, "\x05")},
      {"longer than a datagram may be",
       kSampleBytes.substr(0, 36) + std::string(lan::kMaxDatagram, 'x')},
  };
  for (const auto& c : cases) EXPECT_FALSE(lan::ReadDatagram(c.bytes)) << c.what;
  // Each shorter prefix must fail, so no field before the flags is optional.
  for (std::size_t n = 0; n < kSampleBytes.size(); ++n)
    EXPECT_FALSE(lan::ReadDatagram(kSampleBytes.substr(0, n))) << "cut to " << n << " bytes";
}

TEST(GameDigest, CoversEachFileByItsLowerCaseNameSizeAndDigest) {
  std::vector<mods::FileFacts> game = {{"Flatout2.exe", 3538944, 0x77E0C1D2B3A49586},
                                       {"fo2a.bfs", 734003200, 0x1234567890ABCDEF}};
  // A file's record is its lower-case name, a zero byte, then size and digest as 8 little-endian
  // bytes each: 3538944 is 0x360000, sent as 00 00 36. The suffix at the end applies to the joined
  // literal and keeps its zero bytes.
  std::string records =
      "flatout2.exe\0"
      "\x00\x00\x36\x00\x00\x00\x00\x00"
      "\x86\x95\xA4\xB3\xD2\xC1\xE0\x77"
      "fo2a.bfs\0"
      "\x00\x00\xC0\x2B\x00\x00\x00\x00"
      "\xEF\xCD\xAB\x90\x78\x56\x34\x12"s;
  EXPECT_EQ(lan::GameDigest(game), mods::Xxh3::of(records));

  auto upper = game;
  upper[0].file = "FLATOUT2.EXE";
  EXPECT_EQ(lan::GameDigest(upper), lan::GameDigest(game));
  auto resized = game;
  resized[1].size += 1;
  EXPECT_NE(lan::GameDigest(resized), lan::GameDigest(game));
  // Zero stands for mods not known in an announcement, so even an empty list must not give it.
  EXPECT_NE(lan::GameDigest({}), 0u);
}

TEST(MakeupAsk, ReadsBackAndRefusesAnythingElse) {
  // The ask is 14 bytes: the 6-byte head and the instance, low byte first.
  EXPECT_EQ(lan::MakeupAsk(0x0102030405060708),
            std::string("ZLAN\x01\x04\x08\x07\x06\x05\x04\x03\x02\x01", 14));
  for (std::uint64_t id : {1ull, 0x0102030405060708ull, ~0ull})
    EXPECT_EQ(lan::ReadMakeupAsk(lan::MakeupAsk(id)), id);
  std::string ask = lan::MakeupAsk(7);
  const Refused cases[] = {
      {"empty", ""},
      {"cut", ask.substr(0, 13)},
      {"a trailing byte", ask + "x"},
      {"instance 0", lan::MakeupAsk(0)},
      {"an announcement's kind", "ZLAN\x01\x01" + ask.substr(6)},
      {"another version", "ZLAN\x02\x04" + ask.substr(6)},
      {"another magic", "ZLAX" + ask.substr(4)},
  };
  for (const auto& c : cases) EXPECT_FALSE(lan::ReadMakeupAsk(c.bytes)) << c.what;
}

using State = lan::AnswerReader::State;

// Feeds the bytes in pieces of the given size, then ends the connection.
lan::AnswerReader readInPieces(std::string_view bytes, std::size_t piece) {
  lan::AnswerReader reader;
  // The piece size must be at least 1, or the loop would not advance.
  for (std::size_t at = 0; at < bytes.size(); at += piece) reader.take(bytes.substr(at, piece));
  reader.end();
  return reader;
}

TEST(AnswerReader, TakesTheTextInPiecesOfAnySize) {
  std::string text = "Zandrel mods v1 0HGJ-95J2\r\nZandrel mods end\r\n";
  auto answer = lan::MakeupAnswer(text);
  // The head is 10 bytes and ends in the text's length: 27 + 18 = 45, or 0x2D.
  EXPECT_EQ(answer.substr(0, 10), std::string("ZLAN\x01\x05\x2D\x00\x00\x00", 10));
  // 10 ends the first chunk exactly at the head, 11 adds one byte of text to it, and 1 and 3 split
  // the length field.
  for (std::size_t piece : {1, 3, 10, 11, 4096}) {
    auto reader = readInPieces(answer, piece);
    EXPECT_EQ(reader.state(), State::Done) << piece;
    EXPECT_EQ(reader.text(), text) << piece;
  }
  // With no text the answer is complete once the head is read.
  EXPECT_EQ(readInPieces(lan::MakeupAnswer(""), 1).state(), State::Done);

  std::string largest(lan::kMaxMakeup, 'm');
  auto reader = readInPieces(lan::MakeupAnswer(largest), 65536);
  EXPECT_EQ(reader.state(), State::Done);
  EXPECT_EQ(reader.text().size(), lan::kMaxMakeup);
}

TEST(AnswerReader, FailsWithAReasonOnEveryFault) {
  std::string answer = lan::MakeupAnswer("text");
  // The length 0x00400001 is 4,194,305, one over the limit. No text follows, so the fault must
  // come from the head alone; a reader that waited for the text would report a cut answer.
  std::string tooLarge = answer.substr(0, 6) + std::string("\x01\x00\x40\x00", 4);
  std::vector<FailedRead> cases = {
      {"nothing", "", "ответ обрезан"_cp},
      {"a cut head", answer.substr(0, 9), "ответ обрезан"_cp},
      {"a cut text", answer.substr(0, 13), "ответ обрезан"_cp},
      {"one byte over 4 MiB", tooLarge, "ответ больше 4 МиБ (4194305 байт)"_cp},
      {"more than it said", answer + "x", "ответ длиннее, чем сказано"_cp},
  };
  for (const auto& damaged : damagedHeads(answer, '\x04', "an ask instead"))
    cases.push_back(damaged);
  for (const auto& c : cases)
    for (std::size_t piece : {1, 64}) {
      auto reader = readInPieces(c.bytes, piece);
      EXPECT_EQ(reader.state(), State::Failed) << c.what << " " << piece;
      EXPECT_EQ(reader.fault(), c.fault) << c.what << " " << piece;
      // Text that came before the fault is not given out.
      EXPECT_EQ(reader.text(), "") << c.what;
    }
}

TEST(AnswerReader, AByteAfterAWholeAnswerStillFails) {
  lan::AnswerReader reader;
  EXPECT_EQ(reader.take(lan::MakeupAnswer("ab")), State::Done);
  EXPECT_EQ(reader.end(), State::Done);
  // Done is not final: a late byte turns it into Failed. Failed is final, and a whole new answer
  // does not bring the reader back.
  EXPECT_EQ(reader.take("x"), State::Failed);
  EXPECT_EQ(reader.take(lan::MakeupAnswer("ab")), State::Failed);
  EXPECT_EQ(reader.end(), State::Failed);
}

}  // namespace
