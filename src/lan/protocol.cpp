/*
 * Builds the LAN messages as byte strings and reads them back. The writers append fields in wire
 * order, and the readers take the same fields through a Cursor, asking ok() or atEnd() after a run
 * of reads rather than after each. Datagrams and asks are judged whole in one call. An answer
 * comes over a stream, so AnswerReader keeps what it has between calls of take(), and end()
 * settles it when the connection closes.
 */
#include "lan/protocol.h"

#include <algorithm>

#include "base/cp1251.h"
#include "lan/wire.h"
#include "mods/modset.h"
#include "mods/xxh3.h"

namespace lan {

namespace {

using wire::Cursor;
using wire::putHead;
using wire::putInt;

constexpr std::uint8_t kAskKind = 4, kAnswerKind = 5;
constexpr std::size_t kAnswerHead = 10;
// I, L, O and U are not among the digits, nor is lower case, so "abcd-1234" is no code.
constexpr std::string_view kDigits = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";

bool isLetter(unsigned char c) { return c >= 0x20 && c != 0x7F && c != 0x98; }

std::string readName(Cursor& in) {
  // The cut comes after the read, so a name that is too long is shortened and not refused.
  std::string name(in.shortText().substr(0, kMaxName));
  for (char& c : name)
    if (!isLetter(static_cast<unsigned char>(c))) c = '?';
  return name;
}

// "XXXX-XXXX" as its eight digits on the wire, and back.
bool isCode(std::string_view code) {
  auto digit = [](char c) { return kDigits.find(c) != std::string_view::npos; };
  return code.size() == 9 && code[4] == '-' && std::all_of(code.begin(), code.begin() + 4, digit) &&
         std::all_of(code.begin() + 5, code.end(), digit);
}

}  // namespace

std::string Datagram(const Announcement& a) {
  std::string out;
  putHead(out, static_cast<std::uint8_t>(a.kind));
  putInt(out, a.instance, 8);
  putInt(out, a.port, 2);
  out += static_cast<char>(a.mode);
  out += static_cast<char>(a.net);
  bool known = isCode(a.code);
  out += static_cast<char>(known);
  // "7K2M-Q9XA" goes out as "7K2MQ9XA". Without a whole code zero bytes hold the place, and the
  // digest is zeroed too, since ReadDatagram refuses one without the other.
  out += known ? a.code.substr(0, 4) + a.code.substr(5) : std::string(8, '\0');
  putInt(out, known ? a.gameDigest : 0, 8);
  wire::putShort(out, a.computer, kMaxName);
  wire::putShort(out, a.player, kMaxName);
  if (a.shares) out += '\x01';  // the flags, left out while none is set
  return out;
}

std::optional<Announcement> ReadDatagram(std::string_view bytes, std::uint16_t port) {
  if (bytes.size() > kMaxDatagram) return std::nullopt;
  Cursor in(bytes);
  Announcement a;
  auto kind = in.head();
  if (!kind || *kind < 1 || *kind > 3) return std::nullopt;
  a.kind = static_cast<Kind>(*kind);
  a.instance = in.integer(8);
  a.port = static_cast<std::uint16_t>(in.integer(2));
  auto mode = in.integer(1), net = in.integer(1), known = in.integer(1);
  // The first comparison is needed: a lower port would give a negative difference, which passes
  // the second. By default 33756 to 33771 are taken.
  bool ported = a.port >= port && a.port - port <= kMorePorts;
  if (a.instance == 0 || !ported || mode > 3 || net > 2 || known > 1) return std::nullopt;
  a.mode = static_cast<Mode>(mode);
  a.net = static_cast<Net>(net);
  std::string digits(in.bytes(8));
  a.gameDigest = in.integer(8);
  // Asked before the digits are split, because substr(4) throws on a string of fewer than four
  // bytes.
  if (!in.ok()) return std::nullopt;
  if (known) {
    a.code = digits.substr(0, 4) + "-" + digits.substr(4);
    if (!isCode(a.code) || a.gameDigest == 0) return std::nullopt;
  } else if (digits != std::string(8, '\0') || a.gameDigest != 0) {
    return std::nullopt;
  }
  a.computer = readName(in);
  a.player = readName(in);
  if (!in.atEnd()) {
    // Only 1 is taken for the flags: an explicit 0 is refused, so not sharing has one form, the
    // missing byte.
    a.shares = true;
    if (in.integer(1) != 1 || !in.atEnd()) return std::nullopt;
  }
  return a;
}

std::uint64_t GameDigest(const std::vector<mods::FileFacts>& game) {
  mods::Xxh3 hash;
  for (const auto& f : game) {
    std::string record = mods::FoldCase(f.file) + '\0';
    putInt(record, f.size, 8);
    putInt(record, f.digest, 8);
    hash.update(record);
  }
  // A hash of 0 becomes 1, as ReadDatagram refuses a known code whose digest is 0.
  return std::max<std::uint64_t>(hash.digest(), 1);
}

std::string MakeupAsk(std::uint64_t instance) {
  std::string out;
  putHead(out, kAskKind);
  putInt(out, instance, 8);
  return out;
}

std::optional<std::uint64_t> ReadMakeupAsk(std::string_view bytes) {
  Cursor in(bytes);
  auto kind = in.head();
  auto instance = in.integer(8);
  if (kind != kAskKind || !in.atEnd() || instance == 0) return std::nullopt;
  return instance;
}

std::string MakeupAnswer(std::string_view text) {
  std::string out;
  putHead(out, kAnswerKind);
  putInt(out, text.size(), 4);
  out += text;
  return out;
}

AnswerReader::State AnswerReader::take(std::string_view bytes) {
  // Done is not final: a further byte fails the answer and clears the text, so the text is settled
  // only after end().
  if (state_ == State::Done && !bytes.empty()) return fail("ответ длиннее, чем сказано"_cp);
  if (state_ != State::More) return state_;
  if (head_.size() < kAnswerHead) {
    // The head may be split between calls. Pieces of 4 and 8 bytes give it 4 and then 6, and the
    // last 2 begin the text.
    auto n = std::min(bytes.size(), kAnswerHead - head_.size());
    head_ += bytes.substr(0, n);
    bytes.remove_prefix(n);
    if (head_.size() < kAnswerHead) return state_;
    Cursor in(head_);
    if (in.head() != kAnswerKind) return fail("ответ повреждён"_cp);
    length_ = in.integer(4);
    if (length_ > kMaxMakeup)
      return fail("ответ больше 4 МиБ ("_cp + std::to_string(length_) + " байт)"_cp);
  }
  // The text never grows past length_, so the subtraction cannot wrap. A length of 0 is Done as
  // soon as the head is whole.
  if (bytes.size() > length_ - text_.size()) return fail("ответ длиннее, чем сказано"_cp);
  text_ += bytes;
  if (text_.size() == length_) state_ = State::Done;
  return state_;
}

AnswerReader::State AnswerReader::end() {
  if (state_ == State::More) return fail("ответ обрезан"_cp);
  return state_;
}

AnswerReader::State AnswerReader::fail(std::string why) {
  fault_ = std::move(why);
  text_.clear();
  return state_ = State::Failed;
}

}  // namespace lan
