/*
 * Pins the bytes of the messages by which players share single pieces of archives: a datagram that
 * tells which contents are held, three kinds of ask, and their answers. Every message opens with a
 * magic, a version byte and a kind byte, and an answer's kind is its ask's plus one. The byte
 * strings written out here are compared with what the writers give and then fed to the readers, so
 * the two sides can't drift together unnoticed. Asks are read by growing a buffer to the length
 * told so far; answers go through a stateful reader in chunks, ended by a call to end().
 */
#include "lan/pieceprotocol.h"

#include <gtest/gtest.h>

#include <string>

#include "base/cp1251.h"
#include "lan/protocol.h"
#include "lan/transfer.h"
#include "wire_cases.h"

namespace {

using namespace std::string_literals;
using namespace std::chrono_literals;
using lan::Asked;
using lan::SwarmStatus;
using State = lan::SwarmAnswerReader::State;

constexpr std::uint32_t kMiB = 1 << 20;

// An archive of three pieces, and another.
const mods::PieceList kList{
    2 * kMiB + 5, kMiB, {base::Sha256::of("a"), base::Sha256::of("b"), base::Sha256::of("c")}};
// Both contents come from the same list and differ only in the second argument, which is enough to
// make them two contents rather than one listed twice.
const lan::ContentId kContent = lan::ContentOf(kList, 0x1122334455667788);
const lan::ContentId kOther = lan::ContentOf(kList, 0x99);

// The id is encoded by putContent itself, so the expected strings pin the fields around an id and
// follow whatever encoding it has.
std::string bytesOf(const lan::ContentId& id) {
  std::string out;
  lan::wire::putContent(out, id);
  return out;
}

// Covers both ends of the held count: all 3 pieces of one content and 0 of the other. Port 33757
// is 0x83DD, sent low byte first as DD 83.
const lan::Fetching kFetching{0x0123456789ABCDEF, 33757, {{kContent, 3}, {kOther, 0}}};

// The published bytes: a change here breaks every other version.
const std::string kFetchingBytes = "ZLAN\x01\x08"s + "\xEF\xCD\xAB\x89\x67\x45\x23\x01" +
                                   "\xDD\x83" + "\x02" + bytesOf(kContent) + "\x03\x00"s +
                                   bytesOf(kOther) + "\x00\x00"s;

TEST(FetchingDatagram, IsThePublishedLayoutAndReadsBack) {
  EXPECT_EQ(lan::FetchingDatagram(kFetching), kFetchingBytes);
  EXPECT_EQ(lan::ReadFetching(kFetchingBytes), kFetching);
  lan::Fetching none{7, 1, {}};
  EXPECT_EQ(lan::ReadFetching(lan::FetchingDatagram(none)), none);
  // The most that one datagram says, within an announcement's bound.
  lan::Fetching many{7, 1, {}};
  // One content more than the limit: the writer leaves out the last instead of failing, so the
  // datagram equals the list once that entry is popped.
  for (std::uint64_t x = 0; x < lan::kMaxHoldings + 1; ++x)
    many.contents.push_back({lan::ContentOf(kList, x), 1});
  auto bytes = lan::FetchingDatagram(many);
  EXPECT_LE(bytes.size(), lan::kMaxDatagram);
  many.contents.pop_back();
  EXPECT_EQ(lan::ReadFetching(bytes), many) << "the first 16";
}

TEST(FetchingDatagram, RefusesAnyButOneWholeDatagramInItsBounds) {
  auto with = [](lan::Fetching f) { return lan::FetchingDatagram(f); };
  auto huge = kContent;
  // 32 GiB is 4,096 pieces of 8 MiB, the most a list may have; one byte more would need a 4,097th.
  huge.size = (32ull << 30) + 1;
  std::string seventeen = with({7, 1, {}});
  // Offset 16 is the count of contents: 4 bytes of magic, 1 of version, 1 of kind, 8 of instance
  // and 2 of port come before it. The datagram is put together by hand because the writer stops at
  // sixteen and could not make this case.
  seventeen[16] = 17;
  for (std::uint64_t x = 0; x < 17; ++x) seventeen += bytesOf(lan::ContentOf(kList, x)) + "\0\0"s;
  const Refused cases[] = {
      {"empty", ""},
      {"cut", kFetchingBytes.substr(0, kFetchingBytes.size() - 1)},
      {"a trailing byte", kFetchingBytes + "x"},
      {"an announcement's kind", "ZLAN\x01\x01"s + kFetchingBytes.substr(6)},
      {"another version", "ZLAN\x02\x08"s + kFetchingBytes.substr(6)},
      {"no instance", with({0, 1, {}})},
      {"no port", with({7, 0, {}})},
      {"more pieces held than there are", with({7, 1, {{kContent, 4}}})},
      {"one content twice", with({7, 1, {{kContent, 1}, {kContent, 2}}})},
      {"a size that has no list", with({7, 1, {{huge, 0}}})},
      {"seventeen contents", seventeen},
  };
  for (const auto& c : cases) EXPECT_FALSE(lan::ReadFetching(c.bytes)) << c.what;
}

// An older launcher drops the new kind whole, and a new one reads the announcements as before.
TEST(FetchingDatagram, IsNoAnnouncementAndAnAnnouncementIsNoneOfIt) {
  lan::Announcement a;
  a.instance = 7, a.computer = "PC1", a.player = "Вася"_cp, a.shares = true;
  // The two readers must refuse each other's kinds, since both kinds share the magic, the version
  // and the place of the instance and port.
  EXPECT_FALSE(lan::ReadDatagram(kFetchingBytes));
  EXPECT_FALSE(lan::ReadDatagram(lan::FetchingDatagram({7, 1, {}})));
  EXPECT_FALSE(lan::ReadFetching(lan::Datagram(a)));
  EXPECT_EQ(lan::ReadDatagram(lan::Datagram(a)), a);
}

// The name is 10 bytes in code page 1251, one a letter, so its length byte below is 0x0A; in UTF-8
// the same name would be longer.
const lan::PieceListAsk kListAsk{0x0102030405060708, "Машины.bfs"_cp};
lan::PieceMap heldOf(std::initializer_list<std::size_t> pieces) {
  lan::PieceMap map(3);
  for (auto i : pieces) map.set(i);
  return map;
}
const lan::PieceMapAsk kMapAsk{kContent, heldOf({0, 2})};
const lan::PieceAsk kPieceAsk{kContent, 2};

// The published bytes of each ask.
const std::string kListAskBytes =
    "ZLAN\x01\x09"s + "\x08\x07\x06\x05\x04\x03\x02\x01" + "\x0A" + std::string("Машины.bfs"_cp);
// After the content come the map's count, 3, and its bits: pieces 0 and 2 give 1 + 4 = 5.
const std::string kMapAskBytes = "ZLAN\x01\x0B"s + bytesOf(kContent) + "\x03\x00\x05"s;
const std::string kPieceAskBytes = "ZLAN\x01\x0D"s + bytesOf(kContent) + "\x02\x00"s;

TEST(SwarmAsk, EachIsThePublishedLayoutAndReadsBack) {
  EXPECT_EQ(lan::SwarmAskBytes(kListAsk), kListAskBytes);
  EXPECT_EQ(lan::SwarmAskBytes(kMapAsk), kMapAskBytes);
  EXPECT_EQ(lan::SwarmAskBytes(kPieceAsk), kPieceAskBytes);
  // Cutting 6 bytes drops the magic, version and kind, which leaves the make-up, the name's length
  // and the name to compare.
  EXPECT_EQ(kListAskBytes.substr(6), lan::FileAskBytes({kListAsk.makeup, kListAsk.name}).substr(6))
      << "the fields of an archive's ask";
  EXPECT_EQ(lan::ReadSwarmAsk(kListAskBytes), lan::SwarmAsk(kListAsk));
  EXPECT_EQ(lan::ReadSwarmAsk(kMapAskBytes), lan::SwarmAsk(kMapAsk));
  EXPECT_EQ(lan::ReadSwarmAsk(kPieceAskBytes), lan::SwarmAsk(kPieceAsk));
}

// As the answering side reads: as many bytes as the length says so far, then again.
std::optional<std::string> readAsTold(std::string_view stream) {
  std::string got;
  // Starts with nothing read, and asks again after each growth. The loop ends without a result as
  // soon as the length is refused.
  while (auto length = lan::SwarmAskLength(got)) {
    if (*length == got.size()) return got;
    // A length below what was already read, or beyond the stream, is a failure. Without the first
    // check the buffer could shrink and the loop might never end.
    if (*length < got.size() || *length > stream.size()) return std::nullopt;
    got = stream.substr(0, *length);
  }
  return std::nullopt;
}

TEST(SwarmAsk, ItsLengthIsToldAsItsBytesComeAndNoMore) {
  for (const auto& ask : {kListAskBytes, kMapAskBytes, kPieceAskBytes}) {
    // The extra bytes must not be counted into the ask.
    EXPECT_EQ(readAsTold(ask + "next"), ask);
    EXPECT_EQ(lan::SwarmAskLength(ask.substr(0, 3)), 6u) << "the head first";
  }
  // The largest map ask there can be: 32 GiB in 8 MiB pieces gives 4,096 digests and 512 bytes of
  // bits after the count.
  lan::PieceMapAsk longest{
      lan::ContentOf({32ull << 30, 8 * kMiB, std::vector(4096, kList.digests[0])}, 1),
      lan::PieceMap(4096, true)};
  auto bytes = lan::SwarmAskBytes(longest);
  EXPECT_EQ(readAsTold(bytes), bytes);
  EXPECT_EQ(lan::ReadSwarmAsk(bytes), lan::SwarmAsk(longest));
  // Other kinds are the serving side's others to read.
  EXPECT_FALSE(lan::SwarmAskLength(lan::MakeupAsk(7)));
  EXPECT_FALSE(lan::SwarmAskLength(lan::FileAskBytes({7, "a.bfs"})));
  EXPECT_FALSE(lan::SwarmAskLength("ZLAN\x01\x0A"s)) << "an answer's kind";
  // The first 14 bytes are the head and the make-up, so the zero added here is the name's length.
  // It is refused from that byte alone.
  EXPECT_FALSE(lan::SwarmAskLength(kListAskBytes.substr(0, 14) + "\0"s)) << "no name";
  // The count reads as 0x1001, or 4,097, and is refused before any bits arrive, so a sender can't
  // make the reader wait for an oversized map.
  EXPECT_FALSE(lan::SwarmAskLength("ZLAN\x01\x0B"s + bytesOf(kContent) + "\x01\x10"s));
}

// An older launcher reads a head, takes it for no archive's ask, reads 14 bytes in all, finds
// no make-up's ask and closes: no ask may be shorter, or it would wait out its time-out.
TEST(SwarmAsk, AnOlderLauncherClosesAtOnceOnEach) {
  for (const auto& ask : {kListAskBytes, kMapAskBytes, kPieceAskBytes}) {
    EXPECT_FALSE(lan::IsFileAsk(ask));
    ASSERT_GE(ask.size(), lan::kAskSize);
    EXPECT_FALSE(lan::ReadMakeupAsk(ask.substr(0, lan::kAskSize)));
  }
  // With a five-letter name the ask is 6 + 8 + 1 + 5 = 20 bytes, still over the 14 that must be
  // there.
  lan::PieceListAsk shortest{1, "a.bfs"};
  EXPECT_GE(lan::SwarmAskBytes(shortest).size(), lan::kAskSize);
}

TEST(SwarmAsk, RefusesAnythingButOneWholeAskInItsBounds) {
  auto named = [](std::string name) { return lan::SwarmAskBytes(lan::PieceListAsk{7, name}); };
  auto huge = kContent;
  huge.size = (32ull << 30) + 1;
  // Some cases are made by the writer itself: it encodes a bad name, index or map count as given,
  // and the refusal is the reader's work. The content has 3 pieces, so index 3 is the first one
  // past the end and 0x08 sets the first bit past the count.
  const Refused cases[] = {
      {"empty", ""},
      {"a cut list ask", kListAskBytes.substr(0, kListAskBytes.size() - 1)},
      {"a list ask and a byte", kListAskBytes + "x"},
      {"no name", named("")},
      {"a path", named("..\\a.bfs")},
      {"a device", named("NUL.bfs")},
      {"the patch", named("patch1.bfs")},
      {"a short name", named("ABCDEF~1.BFS")},
      {"a cut map ask", kMapAskBytes.substr(0, kMapAskBytes.size() - 1)},
      {"a map ask and a byte", kMapAskBytes + "x"},
      {"a map of another count", lan::SwarmAskBytes(lan::PieceMapAsk{kContent, lan::PieceMap(4)})},
      {"a bit past the count", "ZLAN\x01\x0B"s + bytesOf(kContent) + "\x03\x00\x08"s},
      {"a cut piece ask", kPieceAskBytes.substr(0, kPieceAskBytes.size() - 1)},
      {"a piece ask and a byte", kPieceAskBytes + "x"},
      {"a piece past the last", lan::SwarmAskBytes(lan::PieceAsk{kContent, 3})},
      {"a size that has no list", lan::SwarmAskBytes(lan::PieceAsk{huge, 0})},
      {"another version", "ZLAN\x02\x0D"s + kPieceAskBytes.substr(6)},
      {"an answer's kind", "ZLAN\x01\x0E"s + kPieceAskBytes.substr(6)},
      {"an archive's ask", lan::FileAskBytes({7, "a.bfs"})},
  };
  for (const auto& c : cases) EXPECT_FALSE(lan::ReadSwarmAsk(c.bytes)) << c.what;
}

// Feeds an answer in pieces of the given size, then ends the connection.
lan::SwarmAnswerReader readInPieces(Asked asked, std::size_t maxBody, std::string_view answer,
                                    std::size_t piece) {
  // The chunk size must be at least 1, or the loop would not advance. An empty answer gives no
  // take() at all, only end(), which is how a connection closed without a word is tested.
  lan::SwarmAnswerReader reader(asked, maxBody);
  for (std::size_t at = 0; at < answer.size(); at += piece) reader.take(answer.substr(at, piece));
  reader.end();
  return reader;
}

TEST(SwarmAnswer, IsThePublishedLayout) {
  // The head is 11 bytes: magic, version, kind, status, and a 32-bit little-endian value. The
  // value is the body's length for status 0 and milliseconds for a wait, so 1500 ms is 0x05DC,
  // sent as DC 05 00 00; for a refusal it is 0.
  EXPECT_EQ(lan::SwarmAnswerBytes(Asked::List, "abc"), "ZLAN\x01\x0A\x00\x03\x00\x00\x00"s + "abc");
  EXPECT_EQ(lan::SwarmAnswerBytes(Asked::Map, ""), "ZLAN\x01\x0C\x00\x00\x00\x00\x00"s);
  EXPECT_EQ(lan::SwarmWaitBytes(Asked::Piece, 1500ms), "ZLAN\x01\x0E\x04\xDC\x05\x00\x00"s);
  EXPECT_EQ(lan::SwarmRefusalBytes(Asked::Piece, SwarmStatus::NoPiece),
            "ZLAN\x01\x0E\x08\x00\x00\x00\x00"s);
  // The writer clamps a wait to the range that the reader accepts: zero is raised to 1 ms, and ten
  // minutes are lowered to the limit.
  EXPECT_EQ(lan::SwarmWaitBytes(Asked::Map, 0ms), lan::SwarmWaitBytes(Asked::Map, 1ms));
  EXPECT_EQ(lan::SwarmWaitBytes(Asked::Map, 10min), lan::SwarmWaitBytes(Asked::Map, lan::kMaxWait));
}

TEST(SwarmAnswerReader, TakesABodyAWaitOrARefusalInPiecesOfAnySize) {
  const std::string body = "a piece of an archive";
  // Chunks of 7 split the 11-byte head, and the second chunk carries its last 4 bytes with the
  // first 3 of the body. Chunks of 1 split every field, and 1000 takes each answer at once.
  for (std::size_t piece : {1, 7, 1000}) {
    SCOPED_TRACE(piece);
    auto done =
        readInPieces(Asked::Piece, body.size(), lan::SwarmAnswerBytes(Asked::Piece, body), piece);
    EXPECT_EQ(done.state(), State::Done);
    EXPECT_EQ(done.body(), body);
    auto empty = readInPieces(Asked::Map, 10, lan::SwarmAnswerBytes(Asked::Map, ""), piece);
    EXPECT_EQ(empty.state(), State::Done);
    auto wait = readInPieces(Asked::List, 10, lan::SwarmWaitBytes(Asked::List, 2500ms), piece);
    EXPECT_EQ(wait.state(), State::Wait);
    EXPECT_EQ(wait.hint(), 2500ms);
    auto refused = readInPieces(Asked::List, 10,
                                lan::SwarmRefusalBytes(Asked::List, SwarmStatus::NotShared), piece);
    EXPECT_EQ(refused.state(), State::Refused);
    EXPECT_EQ(refused.fault(), "другой игрок не раздаёт моды"_cp);
  }
  // 0xC8 is 200, a status this reader has no name for. It counts as a refusal with its code in the
  // text, not as damage, so newer senders can add reasons.
  auto later = readInPieces(Asked::Piece, 10, "ZLAN\x01\x0E\xC8\x00\x00\x00\x00"s, 3);
  EXPECT_EQ(later.state(), State::Refused) << "a status of a later version";
  EXPECT_EQ(later.fault(), "другой игрок отказал (код 200)"_cp);
}

TEST(SwarmAnswerReader, FailsAnyOtherAnswer) {
  const std::string body = "abc";
  auto answer = lan::SwarmAnswerBytes(Asked::Piece, body);
  // The head is 11 bytes, so 10 cut it by one. The wait of 0xEA61 is 60,001 ms, one past a minute.
  // A value in a refusal is damage, since a refusal carries zero there.
  const FailedRead cases[] = {
      {"nothing", "", "ответ обрезан"_cp},
      {"a cut head", answer.substr(0, 10), "ответ обрезан"_cp},
      {"a cut body", answer.substr(0, answer.size() - 1), "ответ обрезан"_cp},
      {"a byte past the body", answer + "x", "ответ длиннее, чем сказано"_cp},
      {"a byte past a wait", lan::SwarmWaitBytes(Asked::Piece, 5ms) + "x",
       "ответ длиннее, чем сказано"_cp},
      {"a byte past a refusal", lan::SwarmRefusalBytes(Asked::Piece, SwarmStatus::NoPiece) + "x",
       "ответ длиннее, чем сказано"_cp},
      {"a body longer than such an answer's", lan::SwarmAnswerBytes(Asked::Piece, "abcd"),
       "ответ больше, чем может быть (4 байт)"_cp},
      {"the answer to another ask", lan::SwarmAnswerBytes(Asked::Map, body), "ответ повреждён"_cp},
      {"another version", "ZLAN\x02" + answer.substr(5), "ответ повреждён"_cp},
      {"a wait of no time", "ZLAN\x01\x0E\x04\x00\x00\x00\x00"s, "ответ повреждён"_cp},
      {"a wait past a minute", "ZLAN\x01\x0E\x04\x61\xEA\x00\x00"s, "ответ повреждён"_cp},
      {"a refusal with a value", "ZLAN\x01\x0E\x08\x01\x00\x00\x00"s, "ответ повреждён"_cp},
  };
  for (const auto& c : cases) {
    // The longest body allowed is set to 3 bytes, which makes "abcd" too long by one.
    auto reader = readInPieces(Asked::Piece, body.size(), c.bytes, 2);
    EXPECT_EQ(reader.state(), State::Failed) << c.what;
    EXPECT_EQ(reader.fault(), c.fault) << c.what;
    // A failed reader gives no body, even where the whole body had arrived before the extra byte.
    EXPECT_EQ(reader.body(), "") << c.what;
  }
}

// The statuses that an archive's answer has too are worded as there, so that a player reads one
// reason in one way; the others have words of their own.
TEST(SwarmStatusText, NamesEveryStatusThatIsNoAnswer) {
  // These codes must keep the same numbers in both protocols, since one raw byte is given to both
  // text functions.
  for (auto shared : {SwarmStatus::NotShared, SwarmStatus::OtherMakeup, SwarmStatus::NotInMakeup,
                      SwarmStatus::Changed, SwarmStatus::Unreadable}) {
    auto code = static_cast<std::uint8_t>(shared);
    EXPECT_EQ(lan::SwarmStatusText(code), lan::RefusalText(code)) << int{code};
  }
  EXPECT_EQ(lan::SwarmStatusText(static_cast<std::uint8_t>(SwarmStatus::Wait)),
            "другой игрок занят и просит подождать"_cp);
  EXPECT_EQ(lan::SwarmStatusText(static_cast<std::uint8_t>(SwarmStatus::NoContent)),
            "у другого игрока нет этого архива"_cp);
  EXPECT_EQ(lan::SwarmStatusText(static_cast<std::uint8_t>(SwarmStatus::NoPiece)),
            "у другого игрока нет этой части архива"_cp);
  // A code without a name still gets a text, with its number in it.
  EXPECT_EQ(lan::SwarmStatusText(99), "другой игрок отказал (код 99)"_cp);
}

}  // namespace
