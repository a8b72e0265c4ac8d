// The answers of a fetch in pieces over TCP, in pieces as a connection delivers them. The first
// byte sets the size of the pieces, the second which ask is answered, the next two the longest
// body taken; the rest is the answer. It is taken exactly when it is one whole answer of that
// ask, a wait exactly when one whole wait, and anything else says why.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"
#include "lan/pieceprotocol.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  std::size_t piece = data[0] + 1;
  auto asked = static_cast<lan::Asked>(data[1] % 3);
  std::size_t maxBody = data[2] | data[3] << 8;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 4, size - 4);
  lan::SwarmAnswerReader reader(asked, maxBody);
  for (std::size_t at = 0; at < bytes.size(); at += piece) reader.take(bytes.substr(at, piece));
  auto state = reader.end();
  using State = lan::SwarmAnswerReader::State;
  auto body = bytes.substr(std::min(bytes.size(), lan::kSwarmAnswerHead));
  bool whole = bytes.size() >= lan::kSwarmAnswerHead && body.size() <= maxBody &&
               lan::SwarmAnswerBytes(asked, body) == bytes;
  check((state == State::Done) == whole, "taken exactly when one whole answer");
  check(state != State::Done || reader.body() == body, "the body is the answer's");
  check(reader.body().size() <= maxBody, "never a longer body");
  bool wait = state == State::Wait;
  check(!wait || (reader.hint().count() >= 1 && reader.hint() <= lan::kMaxWait &&
                  lan::SwarmWaitBytes(asked, reader.hint()) == bytes),
        "a wait is one whole wait in its bounds");
  check(state == State::Done || wait || !reader.fault().empty(), "anything else says why");
  return 0;
}
