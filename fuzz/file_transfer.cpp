// An archive's ask and answer over TCP. The first byte sets the size of the pieces, the
// second what the reader expects: bit 0, a size of all the bytes after the head (else the
// next eight bytes give it), bit 1, their digest (else a fixed one). The rest is the message.
// A file is taken exactly when the bytes are one whole answer of that size and digest, and
// what the reader hands on is then the file; an ask is read only for a safe name.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "check.h"
#include "lan/transfer.h"
#include "mods/archivename.h"
#include "mods/xxh3.h"

namespace {

void readAsk(std::string_view bytes) {
  auto ask = lan::ReadFileAsk(bytes);
  if (!ask) return;
  check(mods::ArchiveNameFault(ask->name) == mods::NameFault::None, "only a safe name is read");
  check(lan::FileAskBytes(*ask) == bytes, "written again, it is the same ask");
}

void readAnswer(std::string_view bytes, std::size_t piece, std::uint8_t flags,
                std::uint64_t given) {
  auto head = bytes.substr(0, lan::kFileAnswerHead);
  auto body = bytes.substr(head.size());
  std::uint64_t size = flags & 1 ? body.size() : given;
  std::uint64_t digest = flags & 2 ? mods::Xxh3::of(body) : 0x0123456789ABCDEF;
  lan::FileReader reader(size, digest);
  std::string file;
  for (std::size_t at = 0; at < bytes.size(); at += piece) {
    file += reader.take(bytes.substr(at, piece));
    check(reader.done() <= size, "never more than the size");
  }
  bool whole = reader.end() == lan::FileReader::State::Done;
  check(whole == (head == lan::FileAnswerHead(size) && body.size() == size &&
                  mods::Xxh3::of(body) == digest),
        "taken exactly when the bytes are one whole answer of that size and digest");
  check(!whole || file == body, "what is handed on is the file");
  check(whole || !reader.fault().empty(), "a failure says why");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 10) return 0;
  std::size_t piece = data[0] + 1;
  std::uint8_t flags = data[1];
  std::uint64_t given = 0;
  for (int i = 9; i >= 2; --i) given = given << 8 | data[i];
  std::string_view bytes(reinterpret_cast<const char*>(data) + 10, size - 10);
  readAsk(bytes);
  readAnswer(bytes, piece, flags, given);
  return 0;
}
