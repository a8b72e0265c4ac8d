// The messages that launchers on a LAN exchange, as bytes: a published, versioned format that
// the README writes out field by field. Every byte read is untrusted, so each reader checks
// every field against its bounds and refuses the whole message at the first fault.
//
// Announcement, a UDP datagram of at most 1,200 bytes; integers little-endian:
//   "ZLAN" version 1, kind (1 announce, 2 goodbye, 3 ask: announce and answer me directly),
//   instance id (u64, not 0), the make-up's TCP port (u16: 33756 or one of the next 15), mode
//   (0..3), network (0..2), mods known (0 or 1), the code's eight digits (zero bytes while not
//   known), the game files' digest (u64, 0 while not known), then the computer's and the
//   player's names, each a length byte and that many Windows-1251 bytes, and the flags (1
//   shares its mods), left out while 0.
// Make-up over TCP: the asker sends "ZLAN" 1, kind 4 and the instance id it asks; the answer is
// "ZLAN" 1, kind 5, the text's length (u32, at most 4 MiB) and the make-up's text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mods/makeup.h"

namespace lan {

inline constexpr std::uint16_t kPort = 33756;
// How many ports past the announced one the make-up's listener may take, for a second launcher
// on the same computer.
inline constexpr int kMorePorts = 15;
inline constexpr std::size_t kMaxDatagram = 1200;
inline constexpr std::size_t kMaxName = 64;  // longer names are cut to this many bytes
inline constexpr std::size_t kMaxMakeup = 4u << 20;

enum class Kind : std::uint8_t { Announce = 1, Goodbye = 2, Ask = 3 };
// The mode and network as the launch tab's groups offer them; None for no item chosen.
enum class Mode : std::uint8_t { None = 0, Server = 1, Join = 2, Single = 3 };
enum class Net : std::uint8_t { None = 0, Lan = 1, Internet = 2 };

struct Announcement {
  Kind kind = Kind::Announce;
  std::uint64_t instance = 0;
  std::uint16_t port = kPort;  // where its make-up is asked for
  Mode mode = Mode::None;
  Net net = Net::None;
  std::string code;              // "XXXX-XXXX", empty while still being computed
  std::uint64_t gameDigest = 0;  // of the game files, with the code
  std::string computer, player;  // Windows-1251
  bool shares = false;           // answers an archive's ask
  bool operator==(const Announcement&) const = default;
};

// The datagram; names longer than kMaxName are cut.
std::string Datagram(const Announcement& announcement);
// None for another magic or version, a wrong length or any field out of its bounds, among them
// a make-up's port other than port and the kMorePorts after it, so that a forged datagram
// cannot send a click to any port of a host. Names are cut to kMaxName, and a byte that is no
// letter of Windows-1251 (controls, 0x98) becomes "?".
std::optional<Announcement> ReadDatagram(std::string_view bytes, std::uint16_t port = kPort);

// The digest that stands for the game's own files in an announcement: XXH3-64 over a record
// per file, in the make-up's order: the name lower-cased, a zero byte, the size and the digest
// as 8 little-endian bytes each. Not 0, which means "not known".
std::uint64_t GameDigest(const std::vector<mods::FileFacts>& game);

inline constexpr std::size_t kAskSize = 14;
std::string MakeupAsk(std::uint64_t instance);
// The instance asked for, or none for anything but a whole request.
std::optional<std::uint64_t> ReadMakeupAsk(std::string_view bytes);

// The answer, for a text of at most kMaxMakeup bytes.
std::string MakeupAnswer(std::string_view text);

// Reads an answer as its bytes arrive, in pieces of any size, until the answerer closes the
// connection: a byte past the length it gave fails the answer, whenever it comes.
class AnswerReader {
 public:
  enum class State { More, Done, Failed };
  // Takes the next bytes; once Failed, it stays so.
  State take(std::string_view bytes);
  // The connection closed: an answer not yet whole fails as cut.
  State end();
  State state() const { return state_; }
  const std::string& text() const { return text_; }    // the make-up's text, once Done
  const std::string& fault() const { return fault_; }  // why it failed, in Russian

 private:
  State fail(std::string why);

  State state_ = State::More;
  std::string head_, text_, fault_;
  std::size_t length_ = 0;
};

}  // namespace lan
