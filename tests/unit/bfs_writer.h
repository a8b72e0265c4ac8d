// Small game archives for the tests: a header laid out as the game's own (the names header
// after a bucket table, then name offsets, lengths, the dictionary, the coded names, the
// entries), with no file data. The positions of its parts are kept so that a test can damage
// one of them.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace bfs_writer {

struct File {
  std::string path;  // "folder/file"
  std::uint32_t size = 0;
  std::uint32_t packed = 0;
  std::uint32_t crc = 0;
  std::uint8_t flags = 0x05;
  std::uint8_t copies = 0;
};

struct Written {
  std::string bytes;        // the header, header_end bytes
  std::uint32_t names = 0;  // the names header's position
  // The tables' positions: entries, name offsets, name lengths, dictionary, coded names.
  std::uint32_t entries = 0, offsets = 0, lengths = 0, dictionary = 0, coded = 0;
  std::size_t nameCount = 0;

  void put32(std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
  }
  void put16(std::size_t at, std::uint16_t v) {
    bytes[at] = static_cast<char>(v);
    bytes[at + 1] = static_cast<char>(v >> 8);
  }
};

namespace detail {

inline void append32(std::string& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i));
}
inline void append16(std::string& out, std::uint16_t v) {
  out += static_cast<char>(v);
  out += static_cast<char>(v >> 8);
}

// A prefix code tree over the characters, nodes in the format's order: a branch's 1 bit goes
// to the next node, its 0 bit to the node its value names.
class Dictionary {
 public:
  explicit Dictionary(const std::set<char>& used) {
    std::vector<char> chars(used.begin(), used.end());
    if (chars.empty()) chars.push_back('a');
    build(chars, 0, chars.size(), "");
  }
  const std::string& nodes() const { return nodes_; }
  const std::string& code(char c) const { return codes_.at(c); }  // of '0' and '1'

 private:
  void build(const std::vector<char>& chars, std::size_t from, std::size_t to, std::string code) {
    std::size_t node = nodes_.size() / 2;
    if (to - from == 1) {
      nodes_ += chars[from];
      nodes_ += '\x80';
      codes_[chars[from]] = code;
      return;
    }
    nodes_ += std::string(2, '\0');
    std::size_t middle = (from + to) / 2;
    build(chars, from, middle, code + "1");
    std::size_t zero = nodes_.size() / 2;
    if (zero > 255) throw std::runtime_error("too many characters for the dictionary");
    nodes_[2 * node] = static_cast<char>(zero);
    build(chars, middle, to, code + "0");
  }
  std::string nodes_;
  std::map<char, std::string> codes_;
};

}  // namespace detail

inline Written Write(const std::vector<File>& files, std::uint32_t buckets = 997) {
  using namespace detail;
  std::vector<std::string> names;
  std::map<std::string, std::uint16_t> index;
  auto nameOf = [&](const std::string& name) {
    auto [it, added] = index.try_emplace(name, static_cast<std::uint16_t>(names.size()));
    if (added) names.push_back(name);
    return it->second;
  };
  std::vector<std::pair<std::uint16_t, std::uint16_t>> paths;
  for (const auto& f : files) {
    auto slash = f.path.rfind('/');
    if (slash == std::string::npos) throw std::runtime_error("a path needs a folder");
    std::uint16_t folder = nameOf(f.path.substr(0, slash));
    paths.push_back({folder, nameOf(f.path.substr(slash + 1))});
  }
  std::set<char> used;
  for (const auto& name : names) used.insert(name.begin(), name.end());
  Dictionary dictionary(used);

  std::string offsets, lengths, coded;
  for (const auto& name : names) {
    append32(offsets, static_cast<std::uint32_t>(coded.size()));
    append16(lengths, static_cast<std::uint16_t>(name.size()));
    std::string bits;
    for (char c : name) bits += dictionary.code(c);
    for (std::size_t at = 0; at < bits.size(); at += 8) {
      unsigned char byte = 0;
      for (std::size_t k = 0; k < 8 && at + k < bits.size(); ++k)
        if (bits[at + k] == '1') byte |= 1u << k;  // least significant bit first
      coded += static_cast<char>(byte);
    }
  }
  std::string entries;
  for (std::size_t i = 0; i < files.size(); ++i) {
    const File& f = files[i];
    entries += static_cast<char>(f.flags);
    entries += static_cast<char>(f.copies);
    append16(entries, 0);
    append32(entries, 0x1000);  // data offset: never read
    append32(entries, f.size);
    append32(entries, f.packed);
    append32(entries, f.crc);
    append16(entries, paths[i].first);
    append16(entries, paths[i].second);
    for (int k = 0; k < f.copies; ++k) append32(entries, 0x2000);
  }

  Written w;
  w.nameCount = names.size();
  w.names = 20 + 8 * buckets;
  w.offsets = w.names + 20;
  w.lengths = w.offsets + static_cast<std::uint32_t>(offsets.size());
  w.dictionary = w.lengths + static_cast<std::uint32_t>(lengths.size());
  w.coded = w.dictionary + static_cast<std::uint32_t>(dictionary.nodes().size());
  w.entries = w.coded + static_cast<std::uint32_t>(coded.size());
  std::uint32_t end = w.entries + static_cast<std::uint32_t>(entries.size());
  std::string& out = w.bytes;
  out = "bfs1";
  append32(out, 0x20040505);
  append32(out, end);
  append32(out, static_cast<std::uint32_t>(files.size()));
  append32(out, buckets);
  out += std::string(8 * buckets, '\0');
  for (auto at : {w.entries, w.offsets, w.lengths, w.dictionary, w.coded})
    append32(out, at - w.names);
  out += offsets + lengths + dictionary.nodes() + coded + entries;
  return w;
}

}  // namespace bfs_writer
