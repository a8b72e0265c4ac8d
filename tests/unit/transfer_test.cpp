/*
 * Pins the bytes of the LAN file transfer and the way a reader judges an answer. An ask is
 * written, measured from its head and read back, and damaged asks or unwelcome names must read as
 * nothing. For answers, a `FileReader` is told the expected size and digest, takes bytes in
 * pieces, hands on the content and ends as `Done` or as `Failed` with a reason the player can
 * read. The last test compares make-up digests on both sides of a text round trip.
 */
#include "lan/transfer.h"

#include <gtest/gtest.h>

#include <string>

#include "base/cp1251.h"
#include "mods/modset.h"
#include "mods/xxh3.h"
#include "wire_cases.h"

namespace {

using namespace std::string_literals;
using lan::FileAsk;
using lan::Refusal;
using State = lan::FileReader::State;

// The eight bytes of the digest all differ, so a wrong byte order would show: the low byte 08 goes
// first on the wire. The name takes 10 bytes in 1251, which is the 0A before it.
const FileAsk kAsk{0x0102030405060708, "Машины.bfs"_cp};

// The published bytes of an ask: a change here breaks every other version.
const std::string kAskBytes =
    "ZLAN\x01\x06"s + "\x08\x07\x06\x05\x04\x03\x02\x01" + "\x0A" + std::string("Машины.bfs"_cp);

TEST(FileAsk, IsThePublishedLayoutAndReadsBack) {
  EXPECT_EQ(lan::FileAskBytes(kAsk), kAskBytes);
  EXPECT_EQ(lan::FileAskLength(kAskBytes.substr(0, lan::kFileAskHead)), kAskBytes.size());
  EXPECT_EQ(lan::ReadFileAsk(kAskBytes), kAsk);
  // 251 letters and ".bfs" make 255 bytes, the most that the single length byte can tell.
  FileAsk longest{1, std::string(251, 'n') + ".bfs"};
  EXPECT_EQ(lan::ReadFileAsk(lan::FileAskBytes(longest)), longest);
}

TEST(FileAsk, RefusesAnythingButOneWholeAskForASafeName) {
  auto named = [](std::string name) { return lan::FileAskBytes({7, std::move(name)}); };
  // Each case spoils one thing. The name with byte 98 is written as two literals because a hex
  // escape runs on through hex digits and would swallow the "b" after it.
  const Refused cases[] = {
      {"empty", ""},
      {"a cut head", kAskBytes.substr(0, 14)},
      {"a cut name", kAskBytes.substr(0, kAskBytes.size() - 1)},
      {"a trailing byte", kAskBytes + "x"},
      {"no name", named("")},
      {"a make-up's ask", "ZLAN\x01\x04"s + kAskBytes.substr(6)},
      {"another version", "ZLAN\x02\x06"s + kAskBytes.substr(6)},
      {"another magic", "ZLAX" + kAskBytes.substr(4)},
      {"a path", named("..\\..\\Windows\\a.bfs")},
      {"a slash", named("mods/a.bfs")},
      {"a drive", named("C:a.bfs")},
      {"a stream", named("a.bfs:x")},
      {"a device", named("NUL.bfs")},
      {"no archive", named("Zandrel.exe")},
      {"a game archive", named("fo2a.bfs")},
      {"the patch", named("PATCH1.BFS")},
      {"a short name", named("ABCDEF~1.BFS")},
      {"a control character", named("a\nb.bfs")},
      {"a byte no letter", named("a\x98"
                                 "b.bfs")},
  };
  for (const auto& c : cases) EXPECT_FALSE(lan::ReadFileAsk(c.bytes)) << c.what;
  // A length of zero is refused from the head alone, before a name is awaited. The head is 4 + 1 +
  // 1 + 8 + 1 = 15 bytes, so 14 give no length yet.
  EXPECT_FALSE(lan::FileAskLength(named("")));
  EXPECT_FALSE(lan::FileAskLength(kAskBytes.substr(0, 14)));
}

// Feeds the answer in pieces of the given size, then ends the connection; the bytes it
// hands on are appended to `file`.
lan::FileReader readInPieces(std::string_view answer, std::size_t piece, std::string_view content,
                             std::string& file) {
  // Size and digest come from the content the asker expects, not from the answer, so an answer
  // that lies can be caught. `piece` must not be zero, or the loop would never advance.
  lan::FileReader reader(content.size(), mods::Xxh3::of(content));
  for (std::size_t at = 0; at < answer.size(); at += piece)
    file += reader.take(answer.substr(at, piece));
  reader.end();
  return reader;
}

const std::string kContent = "bfs1 and the rest of a small archive";

TEST(FileReader, HandsOnTheFileInPiecesOfAnySize) {
  auto answer = lan::FileAnswerHead(kContent.size()) + kContent;
  // 36 bytes of content are 24 in hex, stored low byte first in eight bytes after the zero that
  // marks an accepted ask.
  EXPECT_EQ(answer.substr(0, lan::kFileAnswerHead),
            "ZLAN\x01\x07\x00\x24\x00\x00\x00\x00\x00\x00\x00"s);
  // 15 ends a piece exactly with the head, 16 brings the first content byte along with it, and
  // 4096 holds the whole answer.
  for (std::size_t piece : {1, 7, 15, 16, 4096}) {
    std::string file;
    auto reader = readInPieces(answer, piece, kContent, file);
    EXPECT_EQ(reader.state(), State::Done) << piece;
    EXPECT_EQ(file, kContent) << piece;
    EXPECT_EQ(reader.done(), kContent.size()) << piece;
  }
  // An empty file is complete once its head has arrived.
  std::string file;
  EXPECT_EQ(readInPieces(lan::FileAnswerHead(0), 1, "", file).state(), State::Done);
}

TEST(FileReader, FailsWithAReasonOnEveryFault) {
  auto head = lan::FileAnswerHead(kContent.size());
  auto answer = head + kContent;
  // One flipped bit keeps the length right, so only the digest can tell.
  std::string wrong = kContent;
  wrong[3] ^= 1;
  std::vector<FailedRead> cases = {
      {"nothing", "", "передача прервана: получено 0 из 36 байт"_cp},
      {"a cut head", head.substr(0, 14), "передача прервана: получено 0 из 36 байт"_cp},
      {"a cut file", answer.substr(0, 20), "передача прервана: получено 5 из 36 байт"_cp},
      {"one byte less", lan::FileAnswerHead(35) + kContent.substr(1),
       "размер 35 байт вместо 36 байт"_cp},
      {"one byte more", lan::FileAnswerHead(37) + kContent + "x",
       "размер 37 байт вместо 36 байт"_cp},
      {"more than it said", answer + "x", "байт больше, чем сказано"_cp},
      {"wrong bytes", head + wrong, "содержимое не совпадает с составом модов"_cp},
      {"not shared", lan::FileRefusal(Refusal::NotShared), "другой игрок не раздаёт моды"_cp},
      {"another make-up", lan::FileRefusal(Refusal::OtherMakeup),
       "состав модов другого игрока изменился"_cp},
      {"not in it", lan::FileRefusal(Refusal::NotInMakeup),
       "такого архива нет в составе модов другого игрока"_cp},
      {"busy", lan::FileRefusal(Refusal::Busy),
       "другой игрок уже раздаёт моды другим, попробуйте позже"_cp},
      {"changed", lan::FileRefusal(Refusal::Changed), "архив у другого игрока изменился"_cp},
      {"unreadable", lan::FileRefusal(Refusal::Unreadable),
       "другой игрок не может прочесть архив"_cp},
      {"a later version's refusal", lan::FileRefusal(static_cast<Refusal>(200)) + kContent,
       "другой игрок отказал (код 200)"_cp},
  };
  // Byte 5 of the head is the kind, 7 for a file answer; here it becomes 5.
  for (const auto& damaged : damagedHeads(answer, '\x05', "a make-up's answer"))
    cases.push_back(damaged);
  for (const auto& c : cases)
    for (std::size_t piece : {1, 64}) {
      std::string file;
      auto reader = readInPieces(c.bytes, piece, kContent, file);
      EXPECT_EQ(reader.state(), State::Failed) << c.what << " " << piece;
      EXPECT_EQ(reader.fault(), c.fault) << c.what << " " << piece;
    }
}

TEST(FileReader, AByteAfterAWholeFileStillFails) {
  lan::FileReader reader(kContent.size(), mods::Xxh3::of(kContent));
  EXPECT_EQ(reader.take(lan::FileAnswerHead(kContent.size()) + kContent), kContent);
  EXPECT_EQ(reader.end(), State::Done);
  // `Done` is not final: a late byte is not handed on, turns the state to `Failed`, and a second
  // `end()` does not bring `Done` back.
  EXPECT_EQ(reader.take("x"), "");
  EXPECT_EQ(reader.state(), State::Failed);
  EXPECT_EQ(reader.end(), State::Failed);
}

// The asker names the make-up it read from the network; the sharer, the one it holds.
TEST(MakeupDigest, TheMakeupReadBackFromItsTextHasTheSameDigest) {
  mods::Makeup makeup{"",
                      {{"patch1.bfs", 10, 1}, {"Новый мод.bfs"_cp, 734, 0xFEDCBA9876543210}},
                      {{"Flatout2.exe", 3538944, 0x77E0C1D2B3A49586}}};
  std::vector<mods::Archive> records;
  for (const auto& a : makeup.archives) records.push_back({a.file, a.digest});
  // The code is derived from the archives' names and digests, so it must be set before the text is
  // written for the copy to read back as intact.
  makeup.code = mods::SetCode(mods::SetDigest(records));
  auto read = mods::ReadMakeup(mods::MakeupText(makeup));
  ASSERT_TRUE(read && read->intact);
  EXPECT_EQ(lan::MakeupDigest(read->makeup), lan::MakeupDigest(makeup));
  // The copy keeps its code, as game files have no part in it, yet the digest must differ: it
  // covers the game files too.
  auto other = makeup;
  other.game[0].digest ^= 1;
  EXPECT_NE(lan::MakeupDigest(other), lan::MakeupDigest(makeup));
}

}  // namespace
