// One archive of a shared make-up over TCP, on the listener and port where the make-up is
// asked for; a published part of the LAN protocol (the README writes it out). Integers are
// little-endian, as in protocol.h.
//
//   ask:    "ZLAN" 1, kind 6, the make-up's digest (u64), the name's length (u8, 1..255), the
//           archive's name in Windows-1251 bytes, exactly as the make-up writes it;
//   answer: "ZLAN" 1, kind 7, a refusal (u8, 0 for none), the size (u64, 0 with a refusal),
//           then exactly that many bytes of the file, and the sender closes.
//
// A later version may add refusals: a reader takes any code it does not know as a refusal.
// Every byte read is untrusted: the reader checks the size and the XXH3-64 digest against the
// make-up and hands on the file's bytes as they come, holding none of them itself.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "mods/makeup.h"
#include "mods/xxh3.h"

namespace lan {

// The bytes read or sent in one step; with the sockets' buffers, a transfer keeps a few such
// pieces at most between the two files.
inline constexpr std::size_t kPiece = 1u << 20;
inline constexpr std::size_t kFileAskHead = 15;  // up to and with the name's length
inline constexpr std::size_t kFileAnswerHead = 15;

// The digest that an ask names a make-up by: XXH3-64 of its text as MakeupText writes it.
std::uint64_t MakeupDigest(const mods::Makeup& makeup);

struct FileAsk {
  std::uint64_t makeup = 0;  // MakeupDigest of the make-up the name is taken from
  std::string name;
  bool operator==(const FileAsk&) const = default;
};

// The ask, for a name that ArchiveNameFault takes.
std::string FileAskBytes(const FileAsk& ask);
// Whether the message's head, its first six bytes, is a file ask's.
bool IsFileAsk(std::string_view head);
// The whole ask's length from its first kFileAskHead bytes; none when they begin no file ask.
std::optional<std::size_t> FileAskLength(std::string_view head);
// None for anything but one whole ask whose name ArchiveNameFault takes.
std::optional<FileAsk> ReadFileAsk(std::string_view bytes);

enum class Refusal : std::uint8_t {
  None = 0,
  NotShared = 1,    // the launcher does not share its mods now
  OtherMakeup = 2,  // its make-up is no longer the one asked about
  NotInMakeup = 3,  // no archive of that name in its make-up
  Busy = 4,         // it serves as many transfers as it will at once
  Changed = 5,      // the file is no longer what its digest says
  Unreadable = 6,   // it could not read the file
};
// The words for a refusal, as the fetching side shows them; codes of later versions included.
std::string RefusalText(std::uint8_t refusal);

// The head of an answer that sends a file of the given size; its bytes follow.
std::string FileAnswerHead(std::uint64_t size);
std::string FileRefusal(Refusal refusal);

// Reads an answer as its bytes arrive, in pieces of any size, until the sender closes: the
// file must have the size and digest the make-up gives it, and a byte past it fails the
// answer, whenever it comes.
class FileReader {
 public:
  enum class State { More, Done, Failed };
  FileReader(std::uint64_t size, std::uint64_t digest) : size_(size), digest_(digest) {}
  // The part of the bytes that is the file's, to be written in order; empty once failed, and
  // nothing written before counts then.
  std::string_view take(std::string_view bytes);
  // The connection closed: an answer not yet whole fails as cut.
  State end();
  State state() const { return state_; }
  std::uint64_t done() const { return done_; }         // the file's bytes taken so far
  const std::string& fault() const { return fault_; }  // why it failed, in Russian

 private:
  std::string_view fail(std::string why);

  std::uint64_t size_, digest_, done_ = 0;
  State state_ = State::More;
  std::string head_, fault_;
  std::uint8_t refusal_ = 0;
  mods::Xxh3 hash_;
};

}  // namespace lan
