#include "mods/bfs.h"

#include <algorithm>
#include <array>
#include <atomic>

#include "base/cp1251.h"
#include "base/files.h"
#include "base/filestream.h"
#include "mods/xxh3.h"

namespace mods {

namespace {

constexpr std::string_view kMagic = "bfs1";
constexpr std::uint32_t kVersion = 0x20040505;
constexpr std::uint64_t kFixed = 20;      // magic, version, header_end, file_count, buckets
constexpr std::uint64_t kEntrySize = 24;  // without the offsets of extra copies
constexpr std::uint8_t kLeaf = 0x80, kBranch = 0x00;

[[noreturn]] void fail(std::string_view reason) { throw BfsError(std::string(reason)); }

// Assembled byte by byte, so neither the alignment of the data nor the machine's byte order
// matters. The caller makes sure that four bytes are there.
std::uint32_t u32(std::string_view b, std::uint64_t at) {
  auto byte = [&](std::uint64_t i) { return std::uint32_t{static_cast<unsigned char>(b[at + i])}; };
  return byte(0) | byte(1) << 8 | byte(2) << 16 | byte(3) << 24;
}

std::uint16_t u16(std::string_view b, std::uint64_t at) {
  return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) |
                                    static_cast<unsigned char>(b[at + 1]) << 8);
}

std::string hex(std::uint32_t value) {
  std::string text = "0x";
  for (int shift = 28; shift >= 0; shift -= 4) text += "0123456789ABCDEF"[(value >> shift) & 15];
  return text;
}

void checkStart(std::string_view start) {
  // Compares as many bytes as there are, so a file cut inside the magic is reported as cut rather
  // than as a foreign one.
  if (start.substr(0, 4) != kMagic.substr(0, std::min<std::size_t>(4, start.size())))
    fail("это не архив игры"_cp);
  if (start.size() < 12) fail("заголовок обрезан"_cp);
  if (u32(start, 4) != kVersion) fail("другая версия архива ("_cp + hex(u32(start, 4)) + ")");
  // Checked before ReadBfs allocates the header, so a damaged size cannot ask for gigabytes.
  if (u32(start, 8) > kMaxHeader) fail("заголовок больше 64 МБ"_cp);
}

// A table of the names header: [begin, end) in the header's bytes.
struct Table {
  std::uint64_t begin = 0, end = 0;
  std::uint64_t size() const { return end - begin; }
};

// The five tables, each up to the next start among them and header_end.
std::array<Table, 5> tablesOf(std::string_view h, std::uint64_t headerEnd, std::uint64_t m) {
  std::array<Table, 5> tables;
  for (int i = 0; i < 5; ++i) {
    // Offsets count from m, where the five offsets themselves take 20 bytes, so a table cannot
    // start before m + 20.
    std::uint64_t begin = m + u32(h, m + 4 * i);
    if (begin < m + 20 || begin > headerEnd) fail("таблицы вне заголовка"_cp);
    tables[i].begin = begin;
  }
  for (auto& table : tables) {
    // The tables may stand in any order. With starts at 64 and 100 and a header of 160 bytes, the
    // first ends at 100 and the second at 160.
    table.end = headerEnd;
    for (const auto& other : tables)
      if (other.begin > table.begin) table.end = std::min(table.end, other.begin);
  }
  return tables;
}

// Stops a parse when its caller's flag is set, looked at once per kCancelSteps steps.
class CancelCheck {
 public:
  explicit CancelCheck(const std::atomic<bool>* cancel) : cancel_(cancel) {}
  void step(std::uint64_t steps = 1) {
    if (!cancel_ || (left_ -= std::min(left_, steps)) > 0) return;
    left_ = kCancelSteps;
    if (cancel_->load(std::memory_order_relaxed)) throw BfsCancelled();
  }

 private:
  static constexpr std::uint64_t kCancelSteps = 4096;
  const std::atomic<bool>* cancel_;
  std::uint64_t left_ = kCancelSteps;
};

// Decodes the names with the dictionary. Two bounds hold for any bytes: a character's walk
// visits each node at most once (a longer one loops), and all the walks together take at most
// kBitsPerCodedBit times the coded names' bits, besides one step per character. The game's
// own names take each of their bits once. A character whose code fits in a byte is looked up
// by the next 8 bits; the rest, and every fault, take the walk bit by bit.
class NameDecoder {
 public:
  NameDecoder(std::string_view h, Table dictionary, Table coded, CancelCheck& cancel)
      : dictionary_(h.substr(dictionary.begin, dictionary.size() & ~std::uint64_t{1})),
        coded_(h.substr(coded.begin, coded.size())),
        bitsLeft_(kBitsPerCodedBit * 8 * coded_.size()),
        cancel_(cancel) {
    for (unsigned bits = 0; bits < 256; ++bits) short_[bits] = shortCode(bits);
  }

  std::string name(std::uint64_t byteOffset, std::uint32_t length) {
    std::string name(length, '\0');
    std::uint64_t bit = byteOffset * 8;
    for (auto& c : name) {
      std::uint64_t from = bit;
      c = character(bit);
      take(bit - from);
    }
    return name;
  }

 private:
  static constexpr std::uint64_t kBitsPerCodedBit = 8;

  // A character reached within the next 8 bits; bits is 0 where there is none.
  struct Short {
    char character = 0;
    std::uint8_t bits = 0;
  };

  std::uint64_t nodes() const { return dictionary_.size() / 2; }
  unsigned char value(std::uint64_t node) const { return dictionary_[2 * node]; }
  unsigned char kind(std::uint64_t node) const { return dictionary_[2 * node + 1]; }

  void take(std::uint64_t bits) {
    if (bits > bitsLeft_) fail("коды имён длиннее своей таблицы"_cp);
    bitsLeft_ -= bits;
    cancel_.step(1 + bits);
  }

  // The walk of 1 to 8 bits (least significant first) that ends on a leaf without a fault. A
  // root that is a leaf takes no bits and so is left to the walk.
  Short shortCode(unsigned bits) const {
    std::uint64_t node = 0;
    for (std::uint8_t used = 0; used <= 8 && node < nodes(); ++used) {
      if (kind(node) == kLeaf) return used ? Short{static_cast<char>(value(node)), used} : Short{};
      if (kind(node) != kBranch || used == 8) return {};
      node = (bits >> used) & 1 ? node + 1 : value(node);
    }
    return {};
  }

  char character(std::uint64_t& bit) const {
    if (bit / 8 + 2 <= coded_.size()) {
      std::size_t at = bit / 8;
      unsigned next =
          static_cast<unsigned char>(coded_[at]) | static_cast<unsigned char>(coded_[at + 1]) << 8;
      Short code = short_[(next >> (bit % 8)) & 0xFF];
      if (code.bits) {
        bit += code.bits;
        return code.character;
      }
    }
    return walk(bit);
  }

  char walk(std::uint64_t& bit) const {
    std::uint64_t node = 0;
    for (std::uint64_t steps = 0;; ++steps) {
      if (node >= nodes()) fail("словарь ведёт за свою таблицу"_cp);
      if (steps > nodes()) fail("словарь зацикливается"_cp);
      if (kind(node) == kLeaf) return static_cast<char>(value(node));
      if (kind(node) != kBranch) fail("узел словаря неизвестного вида"_cp);
      if (bit >= coded_.size() * 8) fail("имя выходит за таблицу имён"_cp);
      if (steps >= bitsLeft_) fail("коды имён длиннее своей таблицы"_cp);
      bool one = (static_cast<unsigned char>(coded_[bit / 8]) >> (bit % 8)) & 1;
      ++bit;
      node = one ? node + 1 : value(node);
    }
  }

  std::string_view dictionary_, coded_;
  std::array<Short, 256> short_{};
  std::uint64_t bitsLeft_;
  CancelCheck& cancel_;
};

std::vector<std::string> namesOf(std::string_view h, const std::array<Table, 5>& t,
                                 CancelCheck& cancel) {
  const Table &offsets = t[1], &lengths = t[2];
  // An entry names its folder and file by 16-bit numbers: the names past those are never used.
  std::uint64_t count = std::min({offsets.size() / 4, lengths.size() / 2, kMaxNames});
  for (std::uint64_t i = 0; i < count; ++i)
    if (u16(h, lengths.begin + 2 * i) > kMaxName) fail("имя длиннее 1024 знаков"_cp);
  NameDecoder decoder(h, t[3], t[4], cancel);
  std::vector<std::string> names;
  names.reserve(count);
  for (std::uint64_t i = 0; i < count; ++i)
    names.push_back(decoder.name(u32(h, offsets.begin + 4 * i), u16(h, lengths.begin + 2 * i)));
  return names;
}

std::vector<BfsFile> filesOf(std::string_view h, Table entries, std::uint32_t count,
                             const std::vector<std::string>& names, CancelCheck& cancel) {
  if (count > entries.size() / kEntrySize) fail("записи выходят за свою таблицу"_cp);
  std::vector<BfsFile> files(count);
  std::string path;
  std::uint64_t at = entries.begin;
  for (auto& file : files) {
    cancel.step();
    if (entries.end - at < kEntrySize) fail("записи выходят за свою таблицу"_cp);
    std::uint64_t copies = static_cast<unsigned char>(h[at + 1]);
    file.flags = static_cast<std::uint8_t>(h[at]);
    file.size = u32(h, at + 8);
    file.packed = u32(h, at + 12);
    file.crc = u32(h, at + 16);
    file.folder = u16(h, at + 20);
    file.file = u16(h, at + 22);
    if (file.folder >= names.size() || file.file >= names.size())
      fail("номер имени вне таблицы"_cp);
    if (entries.end - at < kEntrySize + 4 * copies) fail("записи выходят за свою таблицу"_cp);
    at += kEntrySize + 4 * copies;
    path.assign(names[file.folder]).append(1, '/').append(names[file.file]);
    file.key = BfsKey(path);
  }
  return files;
}

// Reads exactly buffer's size; a short file is a cut header.
void readFully(base::FileReader& reader, std::span<char> buffer) {
  while (!buffer.empty()) {
    auto n = reader.read(buffer);
    if (!n) throw BfsRefusal(base::systemFileOps().reason(reader.error()));
    if (*n == 0) fail("заголовок обрезан"_cp);
    buffer = buffer.subspan(*n);
  }
}

}  // namespace

std::string BfsListing::path(const BfsFile& file) const {
  // The numbers index this listing's names, so file must come from the same listing.
  return names[file.folder] + "/" + names[file.file];
}

bool BfsListing::zstd() const {
  return std::any_of(files.begin(), files.end(),
                     [](const BfsFile& f) { return f.flags & kBfsZstd; });
}

std::uint64_t BfsKey(std::string_view path) { return Xxh3::of(path); }

std::uint32_t BfsHeaderSize(std::string_view start, std::uint64_t fileSize) {
  checkStart(start);
  std::uint32_t headerEnd = u32(start, 8);
  // Less than 20 bytes could not hold the fixed fields, and ReadBfs relies on that minimum too.
  if (headerEnd < kFixed || headerEnd > fileSize) fail("заголовок обрезан"_cp);
  return headerEnd;
}

BfsListing ParseBfs(std::string_view h, const std::atomic<bool>* cancel) {
  checkStart(h);
  std::uint64_t headerEnd = u32(h, 8);
  if (headerEnd < kFixed || headerEnd > h.size()) fail("заголовок обрезан"_cp);
  h = h.substr(0, headerEnd);
  std::uint32_t count = u32(h, 12);
  std::uint64_t m = kFixed + 8 * std::uint64_t{u32(h, 16)};
  if (m + 20 > headerEnd) fail("таблицы вне заголовка"_cp);
  auto tables = tablesOf(h, headerEnd, m);
  CancelCheck check(cancel);
  BfsListing listing;
  listing.names = namesOf(h, tables, check);
  listing.files = filesOf(h, tables[0], count, listing.names, check);
  return listing;
}

BfsListing ReadBfs(const std::string& file, const std::atomic<bool>* cancel) {
  base::FileReader reader(file);
  if (!reader.stamp()) throw BfsRefusal(base::systemFileOps().reason(reader.error()));
  std::string header(std::min<std::uint64_t>(12, reader.stamp()->size), '\0');
  readFully(reader, header);
  std::uint32_t size = BfsHeaderSize(header, reader.stamp()->size);
  header.resize(size);
  readFully(reader, std::span(header).subspan(12));
  return ParseBfs(header, cancel);
}

}  // namespace mods
