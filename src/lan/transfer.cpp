/*
 * Builds and parses both messages of a one-archive transfer and checks the file's bytes as they
 * arrive. The asking side sends FileAskBytes and feeds the reply to a FileReader; the answering
 * side sizes the ask from its fixed head, parses it whole, and replies with FileAnswerHead or
 * FileRefusal. The ask's parsers read first and test the Cursor once afterwards, since a bad one
 * yields zeros.
 */
#include "lan/transfer.h"

#include <algorithm>
#include <iterator>

#include "base/cp1251.h"
#include "lan/wire.h"
#include "mods/archivename.h"

namespace lan {

namespace {

using wire::Cursor;
using wire::putHead;
using wire::putInt;

constexpr std::uint8_t kFileAskKind = 6, kFileAnswerKind = 7;

std::string bytesOf(std::uint64_t n) { return std::to_string(n) + " байт"_cp; }

}  // namespace

std::uint64_t MakeupDigest(const mods::Makeup& makeup) {
  return mods::Xxh3::of(mods::MakeupText(makeup));
}

std::string FileAskBytes(const FileAsk& ask) {
  std::string out;
  putHead(out, kFileAskKind);
  putInt(out, ask.makeup, 8);
  wire::putShort(out, ask.name);
  return out;
}

bool IsFileAsk(std::string_view head) {
  return Cursor(head.substr(0, wire::kHeadSize)).head() == kFileAskKind;
}

// The digest is only stepped over here. A head cut short leaves the cursor bad, so atEnd() turns
// it away. A name of 9 bytes gives 15 + 9 = 24.
std::optional<std::size_t> FileAskLength(std::string_view head) {
  Cursor in(head.substr(0, kFileAskHead));
  auto kind = in.head();
  in.integer(8);
  auto length = in.integer(1);
  if (kind != kFileAskKind || !in.atEnd() || length == 0) return std::nullopt;
  return kFileAskHead + length;
}

std::optional<FileAsk> ReadFileAsk(std::string_view bytes) {
  auto length = FileAskLength(bytes);
  if (!length || bytes.size() != *length) return std::nullopt;
  FileAsk ask;
  Cursor in(bytes);
  in.head();
  ask.makeup = in.integer(8);
  ask.name = in.shortText();
  if (!in.atEnd() || mods::ArchiveNameFault(ask.name) != mods::NameFault::None) return std::nullopt;
  return ask;
}

// The refusal's byte picks its words; a byte of a later version is named by its number.
std::string RefusalText(std::uint8_t refusal) {
  constexpr cp1251::Text kTexts[] = {
      ""_cp,
      "другой игрок не раздаёт моды"_cp,
      "состав модов другого игрока изменился"_cp,
      "такого архива нет в составе модов другого игрока"_cp,
      "другой игрок уже раздаёт моды другим, попробуйте позже"_cp,
      "архив у другого игрока изменился"_cp,
      "другой игрок не может прочесть архив"_cp,
  };
  // Codes index the table, so a refusal added at the enum's end without its text stops the build.
  static_assert(std::size(kTexts) == static_cast<std::size_t>(Refusal::Unreadable) + 1,
                "a text a refusal");
  if (refusal < std::size(kTexts)) return std::string(kTexts[refusal].view);
  return "другой игрок отказал (код "_cp + std::to_string(refusal) + ")";
}

std::string FileAnswerHead(std::uint64_t size) {
  std::string out;
  putHead(out, kFileAnswerKind);
  out += '\0';
  putInt(out, size, 8);
  return out;
}

std::string FileRefusal(Refusal refusal) {
  std::string out;
  putHead(out, kFileAnswerKind);
  out += static_cast<char>(refusal);
  putInt(out, 0, 8);
  return out;
}

std::string_view FileReader::take(std::string_view bytes) {
  // Done can still turn into Failed until the sender closes, so the caller reads on and then asks
  // end().
  if (state_ == State::Done && !bytes.empty()) return fail("байт больше, чем сказано"_cp);
  if (state_ != State::More) return {};
  if (head_.size() < kFileAnswerHead) {
    auto n = std::min(bytes.size(), kFileAnswerHead - head_.size());
    head_ += bytes.substr(0, n);
    bytes.remove_prefix(n);
    if (head_.size() < kFileAnswerHead) return {};
    Cursor in(head_);
    auto kind = in.head();
    refusal_ = static_cast<std::uint8_t>(in.integer(1));
    auto size = in.integer(8);
    if (kind != kFileAnswerKind) return fail("ответ повреждён"_cp);
    // Looked at before the size: a refusal carries size 0, which would otherwise be reported as a
    // wrong size.
    if (refusal_ != 0) return fail(RefusalText(refusal_));
    if (size != size_) return fail("размер "_cp + bytesOf(size) + " вместо "_cp + bytesOf(size_));
  }
  // done_ never passes size_, so the subtraction cannot wrap. With 10 bytes due and 8 taken, a
  // chunk of 3 fails whole.
  if (bytes.size() > size_ - done_) return fail("байт больше, чем сказано"_cp);
  hash_.update(bytes);
  done_ += bytes.size();
  // An empty file gets here with its head alone. On a wrong digest the last chunk is withheld, but
  // earlier ones are already handed out.
  if (done_ == size_) {
    if (hash_.digest() != digest_) return fail("содержимое не совпадает с составом модов"_cp);
    state_ = State::Done;
  }
  return bytes;
}

FileReader::State FileReader::end() {
  if (state_ == State::More)
    fail("передача прервана: получено "_cp + std::to_string(done_) + " из "_cp + bytesOf(size_));
  return state_;
}

std::string_view FileReader::fail(std::string why) {
  fault_ = std::move(why);
  state_ = State::Failed;
  return {};
}

}  // namespace lan
