/*
 * Turns the swarm's datagram, asks and answers into bytes and reads them back, checking their
 * bounds. The side that receives an ask calls SwarmAskLength on what it has read until that length
 * is reached, then ReadSwarmAsk. An answer is a fixed head and a body, made in one string or as
 * the head alone; SwarmAnswerReader puts it together from chunks of any size, keeping its state
 * between calls until the connection ends.
 */
#include "lan/pieceprotocol.h"

#include <algorithm>
#include <set>

#include "base/cp1251.h"
#include "lan/transfer.h"
#include "lan/wire.h"
#include "mods/archivename.h"

namespace lan {

namespace {

using wire::Cursor;
using wire::putHead;
using wire::putInt;

constexpr std::uint8_t kFetchingKind = 8, kListAsk = 9, kMapAsk = 11, kPieceAsk = 13;
constexpr std::size_t kListAskHead = wire::kHeadSize + 8 + 1;
constexpr std::size_t kContentAskHead = wire::kHeadSize + kContentIdSize;

// An answer's kind is one above its ask's, so this rests on the order of Asked: List gives 9 + 1 +
// 0 = 10, Map 12 and Piece 14.
std::uint8_t answerKind(Asked asked) {
  return static_cast<std::uint8_t>(kListAsk + 1 + 2 * static_cast<int>(asked));
}

std::uint64_t countOf(const ContentId& content) { return mods::PieceCount(content.size); }

void put(std::string& out, const PieceListAsk& ask) {
  putHead(out, kListAsk);
  putInt(out, ask.makeup, 8);
  wire::putShort(out, ask.name);
}

void put(std::string& out, const PieceMapAsk& ask) {
  putHead(out, kMapAsk);
  wire::putContent(out, ask.content);
  out += PieceMapBytes(ask.held);
}

void put(std::string& out, const PieceAsk& ask) {
  putHead(out, kPieceAsk);
  wire::putContent(out, ask.content);
  putInt(out, ask.index, 2);
}

std::optional<SwarmAsk> readListAsk(Cursor& in) {
  PieceListAsk ask;
  ask.makeup = in.integer(8);
  ask.name = in.shortText();
  if (!in.atEnd() || mods::ArchiveNameFault(ask.name) != mods::NameFault::None) return std::nullopt;
  return ask;
}

// rest is what follows the head. The content is read first, since its size gives the count the map
// must have; ReadPieceMap refuses bytes left over, so there is no atEnd check here.
std::optional<SwarmAsk> readMapAsk(Cursor& in, std::string_view rest) {
  auto content = wire::readContent(in);
  if (!content) return std::nullopt;
  auto held = ReadPieceMap(rest.substr(kContentIdSize), countOf(*content));
  if (!held) return std::nullopt;
  return PieceMapAsk{*content, std::move(*held)};
}

std::optional<SwarmAsk> readPieceAsk(Cursor& in) {
  auto content = wire::readContent(in);
  auto index = in.integer(2);
  if (!content || !in.atEnd() || index >= countOf(*content)) return std::nullopt;
  return PieceAsk{*content, static_cast<std::uint16_t>(index)};
}

std::string answerHead(Asked asked, SwarmStatus status, std::uint64_t value) {
  std::string out;
  putHead(out, answerKind(asked));
  out += static_cast<char>(status);
  putInt(out, value, 4);
  return out;
}

}  // namespace

std::string FetchingDatagram(const Fetching& fetching) {
  std::string out;
  putHead(out, kFetchingKind);
  putInt(out, fetching.instance, 8);
  putInt(out, fetching.port, 2);
  // The reader refuses more than kMaxHoldings contents, so those past it are left out.
  auto count = std::min(fetching.contents.size(), kMaxHoldings);
  out += static_cast<char>(count);
  for (std::size_t i = 0; i < count; ++i) {
    wire::putContent(out, fetching.contents[i].content);
    putInt(out, fetching.contents[i].held, 2);
  }
  return out;
}

std::optional<Fetching> ReadFetching(std::string_view bytes) {
  Cursor in(bytes);
  Fetching f;
  auto kind = in.head();
  f.instance = in.integer(8);
  f.port = static_cast<std::uint16_t>(in.integer(2));
  auto count = in.integer(1);
  if (kind != kFetchingKind || !in.ok() || f.instance == 0 || f.port == 0 || count > kMaxHoldings)
    return std::nullopt;
  std::set<ContentId> seen;
  for (std::uint64_t i = 0; i < count; ++i) {
    auto content = wire::readContent(in);
    auto held = in.integer(2);
    // held may equal the count, which means the whole archive; a content named twice refuses the
    // datagram. insert comes last, as it needs a content that was read.
    if (!content || !in.ok() || held > countOf(*content) || !seen.insert(*content).second)
      return std::nullopt;
    f.contents.push_back({*content, static_cast<std::uint16_t>(held)});
  }
  if (!in.atEnd()) return std::nullopt;
  return f;
}

std::string SwarmAskBytes(const SwarmAsk& ask) {
  std::string out;
  std::visit([&](const auto& a) { put(out, a); }, ask);
  return out;
}

// The answer grows with what has arrived: for a list ask with a 5-byte name it is kHeadSize, then
// kListAskHead, then kListAskHead + 5.
std::optional<std::size_t> SwarmAskLength(std::string_view got) {
  if (got.size() < wire::kHeadSize) return wire::kHeadSize;
  Cursor in(got);
  auto kind = in.head();
  if (kind == kListAsk) {
    if (got.size() < kListAskHead) return kListAskHead;
    auto length = static_cast<unsigned char>(got[kListAskHead - 1]);
    if (length == 0) return std::nullopt;
    return kListAskHead + length;
  }
  if (kind == kMapAsk) {
    if (got.size() < kContentAskHead + 2) return kContentAskHead + 2;
    Cursor count(got.substr(kContentAskHead, 2));
    auto n = count.integer(2);
    // Refused before a length is worked out, which bounds what a caller reads for one ask; 10
    // pieces would add 2 bytes of bits.
    if (n > mods::kMaxPieces) return std::nullopt;
    return kContentAskHead + 2 + (n + 7) / 8;
  }
  if (kind == kPieceAsk) return kContentAskHead + 2;
  return std::nullopt;
}

std::optional<SwarmAsk> ReadSwarmAsk(std::string_view bytes) {
  Cursor in(bytes);
  auto kind = in.head();
  if (kind == kListAsk) return readListAsk(in);
  if (kind == kMapAsk) return readMapAsk(in, bytes.substr(wire::kHeadSize));
  if (kind == kPieceAsk) return readPieceAsk(in);
  return std::nullopt;
}

// The statuses that a file's answer has too keep its words.
std::string SwarmStatusText(std::uint8_t status) {
  switch (static_cast<SwarmStatus>(status)) {
    case SwarmStatus::Wait: return "другой игрок занят и просит подождать"_cp;
    case SwarmStatus::NoContent: return "у другого игрока нет этого архива"_cp;
    case SwarmStatus::NoPiece: return "у другого игрока нет этой части архива"_cp;
    default: return RefusalText(status);
  }
}

std::string SwarmAnswerBytes(Asked asked, std::string_view body) {
  return SwarmAnswerHead(asked, body.size()) + std::string(body);
}

std::string SwarmAnswerHead(Asked asked, std::size_t length) {
  return answerHead(asked, SwarmStatus::Ok, length);
}

std::string SwarmWaitBytes(Asked asked, std::chrono::milliseconds hint) {
  // SwarmAnswerReader fails a hint of 0 or above kMaxWait, so 0 goes out as 1 and 90,000 as
  // 60,000.
  auto ms = std::clamp<std::chrono::milliseconds::rep>(hint.count(), 1, kMaxWait.count());
  return answerHead(asked, SwarmStatus::Wait, static_cast<std::uint64_t>(ms));
}

std::string SwarmRefusalBytes(Asked asked, SwarmStatus status) {
  return answerHead(asked, status, 0);
}

// Once an answer has ended, only empty input leaves it as it is: a further byte turns Done, Wait
// or Refused into Failed. A failure keeps its first fault.
SwarmAnswerReader::State SwarmAnswerReader::take(std::string_view bytes) {
  if (state_ == State::Failed) return state_;
  if (state_ != State::More) {
    if (!bytes.empty()) return fail("ответ длиннее, чем сказано"_cp);
    return state_;
  }
  if (head_.size() < kSwarmAnswerHead) {
    // Takes only what the head still lacks: with 4 bytes held and 20 arriving, 7 complete it and
    // 13 go on to the body.
    auto n = std::min(bytes.size(), kSwarmAnswerHead - head_.size());
    head_ += bytes.substr(0, n);
    bytes.remove_prefix(n);
    if (head_.size() < kSwarmAnswerHead) return state_;
    Cursor in(head_);
    auto kind = in.head();
    auto status = static_cast<std::uint8_t>(in.integer(1));
    auto value = in.integer(4);
    if (kind != answerKind(asked_)) return fail("ответ повреждён"_cp);
    if (status == static_cast<std::uint8_t>(SwarmStatus::Wait)) {
      if (value == 0 || value > static_cast<std::uint64_t>(kMaxWait.count()))
        return fail("ответ повреждён"_cp);
      hint_ = std::chrono::milliseconds(value);
      state_ = State::Wait;
    } else if (status != static_cast<std::uint8_t>(SwarmStatus::Ok)) {
      if (value != 0) return fail("ответ повреждён"_cp);
      fault_ = SwarmStatusText(status);
      state_ = State::Refused;
    } else if (value > maxBody_) {
      return fail("ответ больше, чем может быть ("_cp + std::to_string(value) + " байт)"_cp);
    } else {
      // Reserved only after the check against maxBody_, so a length claimed by the other side
      // cannot ask for more memory than the caller allows.
      length_ = static_cast<std::size_t>(value);
      body_.reserve(length_);
      if (length_ == 0) state_ = State::Done;
    }
    // The answer ended with its head, so this second call meets the check at the top, which fails
    // any byte left over.
    if (state_ != State::More) return take(bytes);
  }
  // body_ never outgrows length_, so the subtraction cannot wrap.
  if (bytes.size() > length_ - body_.size()) return fail("ответ длиннее, чем сказано"_cp);
  body_ += bytes;
  if (body_.size() == length_) state_ = State::Done;
  return state_;
}

SwarmAnswerReader::State SwarmAnswerReader::end() {
  if (state_ == State::More) return fail("ответ обрезан"_cp);
  return state_;
}

SwarmAnswerReader::State SwarmAnswerReader::fail(std::string why) {
  fault_ = std::move(why);
  // No part of a failed body stays to be taken for a whole one.
  body_.clear();
  return state_ = State::Failed;
}

}  // namespace lan
