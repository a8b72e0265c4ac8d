// The pieces every LAN message is made of: the head "ZLAN", version, kind; integers
// little-endian; and a cursor that reads them from untrusted bytes without ever reading past
// the end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace lan::wire {

inline constexpr std::string_view kMagic = "ZLAN";
inline constexpr std::uint8_t kVersion = 1;
inline constexpr std::size_t kHeadSize = 6;

inline void putInt(std::string& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

inline void putHead(std::string& out, std::uint8_t kind) {
  out += kMagic;
  out += static_cast<char>(kVersion);
  out += static_cast<char>(kind);
}

// A short text: a byte of its length, then its bytes, cut to max (at most 255).
inline void putShort(std::string& out, std::string_view text, std::size_t max = 255) {
  text = text.substr(0, max < 255 ? max : 255);
  out += static_cast<char>(text.size());
  out += text;
}

// Takes bytes from the front of a message; any read past its end marks the cursor bad.
class Cursor {
 public:
  explicit Cursor(std::string_view bytes) : rest_(bytes) {}
  bool ok() const { return ok_; }
  bool atEnd() const { return ok_ && rest_.empty(); }
  std::string_view bytes(std::size_t n) {
    if (!ok_ || rest_.size() < n) return ok_ = false, std::string_view();
    auto taken = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return taken;
  }
  std::uint64_t integer(int n) {
    std::uint64_t value = 0;
    auto b = bytes(static_cast<std::size_t>(n));
    for (std::size_t i = b.size(); i-- > 0;) value = value << 8 | static_cast<unsigned char>(b[i]);
    return value;
  }
  // A text as putShort writes it.
  std::string_view shortText() { return bytes(static_cast<std::size_t>(integer(1))); }
  // The head "ZLAN", version, kind: the kind, or none for another magic or version.
  std::optional<std::uint8_t> head() {
    if (bytes(kMagic.size()) != kMagic || integer(1) != kVersion || !ok_) return std::nullopt;
    return static_cast<std::uint8_t>(integer(1));
  }

 private:
  std::string_view rest_;
  bool ok_ = true;
};

}  // namespace lan::wire
