// The make-up's answer over TCP, in pieces as a connection delivers them: the first byte
// sets the size of the pieces. An answer is taken exactly when the bytes are one whole
// answer, and its text is then read as a paste would be.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "check.h"
#include "lan/protocol.h"
#include "mods/makeup.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  std::size_t piece = data[0] + 1;
  std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
  lan::AnswerReader reader;
  for (std::size_t at = 0; at < bytes.size(); at += piece) reader.take(bytes.substr(at, piece));
  auto state = reader.end();
  bool whole = state == lan::AnswerReader::State::Done;
  check(whole == (bytes.size() >= 10 && lan::MakeupAnswer(bytes.substr(10)) == bytes),
        "taken exactly when the bytes are one whole answer");
  check(whole || !reader.fault().empty(), "a failure says why");
  check(reader.text().size() <= lan::kMaxMakeup, "never more text than 4 MiB");
  if (whole) mods::ReadMakeup(reader.text());
  return 0;
}
