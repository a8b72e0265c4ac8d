// The messages of a fetch in pieces, a published part of the LAN protocol (the README writes
// them out); integers little-endian, as in protocol.h. Kinds 8 to 14 came after the others
// within version 1: a launcher that does not know them drops such a datagram, and closes such
// a connection after its first 14 bytes without an answer, which tells the asker to fetch the
// whole file as before.
//
// UDP, kind 8, "fetching": the instance id (u64, not 0), the TCP port (u16, not 0), the count
// (u8, at most 16), then for each content its id (content.h) and the pieces held (u16, at
// most its count; all of them: it holds the archive whole). No content twice.
// TCP, on the port where the make-up is asked for; one ask a connection, then the answer, and
// the answerer closes:
//   9  the piece list's ask: the make-up's digest (u64), the name's length (u8, 1..255) and
//      the archive's name, as in an archive's ask (kind 6);
//   11 the piece map's ask: the content id, then the asker's own map of it (piecemap.h);
//   13 a piece's ask: the content id, the piece's index (u16, below the count);
//   10, 12, 14, their answers: the status (u8), a value (u32), then the body: with status 0
//      the value is the body's length, at most a list, a map or a piece; with 4 ("wait") a
//      hint in ms, 1 to 60,000, and no body; any other status refuses, with 0 and no body.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "lan/content.h"
#include "lan/piecemap.h"

namespace lan {

// A content that a launcher fetches or holds, as its datagram says.
struct Holding {
  ContentId content;
  std::uint16_t held = 0;  // pieces; all of them when it holds the archive whole
  bool operator==(const Holding&) const = default;
};

struct Fetching {
  std::uint64_t instance = 0;
  std::uint16_t port = 0;
  std::vector<Holding> contents;
  bool operator==(const Fetching&) const = default;
};
inline constexpr std::size_t kMaxHoldings = 16;

// The datagram, with the first kMaxHoldings contents.
std::string FetchingDatagram(const Fetching& fetching);
// None for anything but one whole datagram of kind 8 with every field in its bounds.
std::optional<Fetching> ReadFetching(std::string_view bytes);

struct PieceListAsk {
  std::uint64_t makeup = 0;  // MakeupDigest of the make-up the name is taken from
  std::string name;
  bool operator==(const PieceListAsk&) const = default;
};
struct PieceMapAsk {
  ContentId content;
  PieceMap held;  // the asker's own, of the content's count
  bool operator==(const PieceMapAsk&) const = default;
};
struct PieceAsk {
  ContentId content;
  std::uint16_t index = 0;
  bool operator==(const PieceAsk&) const = default;
};
using SwarmAsk = std::variant<PieceListAsk, PieceMapAsk, PieceAsk>;

// The ask's bytes, for a name that ArchiveNameFault takes and a map of the content's count.
std::string SwarmAskBytes(const SwarmAsk& ask);
// How long the ask is, as far as the bytes read so far tell: read until there are that many,
// and ask again, until it is their length. None once they begin no ask of these kinds.
std::optional<std::size_t> SwarmAskLength(std::string_view got);
// None for anything but one whole ask with every field in its bounds.
std::optional<SwarmAsk> ReadSwarmAsk(std::string_view bytes);

enum class Asked : std::uint8_t { List, Map, Piece };

enum class SwarmStatus : std::uint8_t {
  Ok = 0,
  NotShared = 1,    // it does not pass on pieces now
  OtherMakeup = 2,  // its make-up is no longer the one asked about
  NotInMakeup = 3,  // no archive of that name in its make-up
  Wait = 4,         // it serves as many as it will at once: ask again after the hint
  Changed = 5,      // the archive is no longer what its digest says
  Unreadable = 6,   // it could not read the archive
  NoContent = 7,    // it holds nothing of that content
  NoPiece = 8,      // it does not hold that piece
};
// The words for a status that is no answer, as the fetching side shows them; codes of later
// versions included.
std::string SwarmStatusText(std::uint8_t status);

inline constexpr std::size_t kSwarmAnswerHead = 11;
inline constexpr auto kMaxWait = std::chrono::milliseconds(60000);

std::string SwarmAnswerBytes(Asked asked, std::string_view body);
// The head of that answer alone, for a body of that length sent after it.
std::string SwarmAnswerHead(Asked asked, std::size_t length);
// The hint is brought within 1 ms to kMaxWait.
std::string SwarmWaitBytes(Asked asked, std::chrono::milliseconds hint);
std::string SwarmRefusalBytes(Asked asked, SwarmStatus status);

// Reads an answer as its bytes arrive, in pieces of any size, until the answerer closes: a
// byte past its end fails it, whenever it comes.
class SwarmAnswerReader {
 public:
  enum class State { More, Done, Wait, Refused, Failed };
  // maxBody: the longest body that such an answer may have here.
  SwarmAnswerReader(Asked asked, std::size_t maxBody) : asked_(asked), maxBody_(maxBody) {}
  State take(std::string_view bytes);
  // The connection closed: an answer not yet whole fails as cut.
  State end();
  State state() const { return state_; }
  const std::string& body() const { return body_; }         // once Done
  std::chrono::milliseconds hint() const { return hint_; }  // once Wait
  const std::string& fault() const { return fault_; }       // once Refused or Failed, in Russian

 private:
  State fail(std::string why);

  Asked asked_;
  std::size_t maxBody_, length_ = 0;
  State state_ = State::More;
  std::string head_, body_, fault_;
  std::chrono::milliseconds hint_{0};
};

}  // namespace lan
