/*
 * Writes the mod sets as lines of text and reads them back, each set closed by a sum over its own
 * lines, so that damage costs the sets it touches and others still load. SetsText writes the
 * keepable sets through setText; ReadSets checks the first line, readLines cuts the rest into
 * sets, and readSet takes one only if setText gives the same bytes for it. SaveSets needs the
 * SetsRead of the load: by its state, a file that could not be read as one of these is left alone.
 */
#include "mods/setsfile.h"

#include <algorithm>
#include <unordered_set>

#include "base/cp1251.h"
#include "base/digits.h"
#include "base/files.h"
#include "base/filestream.h"
#include "base/plural.h"
#include "mods/modset.h"
#include "mods/xxh3.h"

namespace mods {

namespace {

// A first line that starts with kMark but is not kFirstLine is taken for another version's, not
// for a foreign file.
constexpr std::string_view kMark = "Zandrel mod sets v";
constexpr std::string_view kFirstLine = "Zandrel mod sets v1\r\n";
constexpr std::string_view kSetTag = "set", kBeforeTag = "auto", kBaseTag = "base", kOnTag = "on",
                           kOffTag = "off", kGameTag = "game", kSumTag = "sum", kEndTag = "end";
constexpr std::size_t kMaxFileName = 260;  // no file name is longer

// A file name that a line of its own can hold.
bool lineName(std::string_view name) {
  // A CR or LF in a name would break its line in two. The cast keeps bytes from 0x80 up, the
  // Cyrillic ones among them, from comparing as negative where char is signed.
  return !name.empty() && name.size() <= kMaxFileName &&
         std::none_of(name.begin(), name.end(),
                      [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// The place of a game file in kGameFiles; -1 for another name.
int gamePlace(std::string_view file) {
  auto it = std::find(std::begin(kGameFiles), std::end(kGameFiles), file);
  return it == std::end(kGameFiles) ? -1 : static_cast<int>(it - std::begin(kGameFiles));
}

bool makeupOfList(const KeptSet& set) {
  const Makeup& m = set.makeup;
  std::vector<std::string> order = LoadOrder(set.list);
  if (m.archives.size() != order.size()) return false;
  std::vector<Archive> records;
  for (std::size_t i = 0; i < order.size(); ++i) {
    if (m.archives[i].file != order[i]) return false;
    records.push_back({order[i], m.archives[i].digest});
  }
  int last = -1;
  for (const auto& g : m.game) {
    int place = gamePlace(g.file);
    // Places must rise strictly, which refuses a repeat, a wrong order and an unknown name in one
    // test: -1 is never above last. Places 0, 2 pass; 2, 0 do not.
    if (place <= last) return false;
    last = place;
  }
  return m.code == SetCode(SetDigest(records));
}

std::string factsLine(std::string_view tag, const FileFacts& f) {
  // The name goes last because it may hold spaces: facts takes two words and leaves the rest as
  // the name.
  return std::string(tag) + ' ' + std::to_string(f.size) + ' ' + base::hexText(f.digest) + ' ' +
         f.file + "\r\n";
}

// A set's lines with its sum; the set is keepable.
std::string setText(const KeptSet& set) {
  std::string body = std::string(set.beforeTheirs ? kBeforeTag : kSetTag) + ' ' + set.makeup.code +
                     ' ' + set.name + "\r\n";
  // One iterator serves both the base and the checked mods: with a on, b off and c on, archives 0,
  // 1 and 2 go to base, a and c. It relies on makeupOfList having matched the records to the load
  // order.
  auto archive = set.makeup.archives.begin();
  body += factsLine(kBaseTag, *archive++);
  for (const auto& mod : set.list)
    body += mod.checked ? factsLine(kOnTag, *archive++)
                        : std::string(kOffTag) + ' ' + mod.name + ".bfs\r\n";
  for (const auto& g : set.makeup.game) body += factsLine(kGameTag, g);
  return body + std::string(kSumTag) + ' ' + base::hexText(Xxh3::of(body)) + "\r\n";
}

// Size, digest and name after a line's tag.
std::optional<FileFacts> facts(std::string_view rest) {
  auto size = base::decimal(base::takeWord(rest), UINT64_MAX);
  auto digest = base::hex16(base::takeWord(rest));
  if (!size || !digest) return std::nullopt;
  return FileFacts{std::string(rest), *size, *digest};
}

// One set's lines, each ending with CR LF, the sum's last: the set when they are exactly
// what the writer gives for it.
std::optional<KeptSet> readSet(std::string_view text) {
  KeptSet set;
  bool first = true;
  for (std::string_view rest = text; !rest.empty();) {
    std::size_t end = rest.find("\r\n");
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view line = rest.substr(0, end);
    rest.remove_prefix(end + 2);
    std::string_view tag = base::takeWord(line);
    if (first) {
      if (tag != kSetTag && tag != kBeforeTag) return std::nullopt;
      set.beforeTheirs = tag == kBeforeTag;
      set.makeup.code = base::takeWord(line);
      set.name = line;
      first = false;
    } else if (tag == kBaseTag || tag == kOnTag || tag == kGameTag) {
      auto f = facts(line);
      if (!f) return std::nullopt;
      if (tag == kOnTag) {
        if (!f->file.ends_with(".bfs")) return std::nullopt;
        // Before f is moved from below.
        set.list.push_back({Cut(f->file), true});
      }
      (tag == kGameTag ? set.makeup.game : set.makeup.archives).push_back(std::move(*f));
    } else if (tag == kOffTag) {
      if (!line.ends_with(".bfs")) return std::nullopt;
      set.list.push_back({Cut(std::string(line)), false});
    } else if (tag != kSumTag || !rest.empty()) {
      // An unknown tag, or a sum with lines after it. The sum's value is not parsed; the
      // comparison at the end covers it.
      return std::nullopt;
    }
    if (set.list.size() > kMostSetEntries) return std::nullopt;
  }
  // Keepable comes first, since setText relies on it. The comparison then refuses a wrong sum, a
  // size spelled 007 or a game line ahead of the mods: what is taken is what would be written.
  if (!Keepable(set) || setText(set) != text) return std::nullopt;
  return set;
}

// The number of an end line, "end 2", in its one spelling.
std::optional<std::uint64_t> endCount(std::string_view line) {
  std::string_view tag = base::takeWord(line);
  auto count = base::decimal(line, UINT64_MAX);
  // So "end 02" is no end line: its number would be spelled 2.
  if (tag != kEndTag || !count || std::to_string(*count) != line) return std::nullopt;
  return count;
}

bool setStart(std::string_view line) {
  std::string_view tag = base::takeWord(line);
  return tag == kSetTag || tag == kBeforeTag;
}

// The sets of the lines after the first.
void readLines(std::string_view lines, SetsRead& read) {
  std::optional<std::size_t> open;  // where the set under way starts
  // stray lets a run of lines outside a set count once; ended needs the end line to be the file's
  // last bytes.
  bool stray = false, ended = false;
  std::uint64_t seen = 0, count = 0;
  for (std::size_t at = 0; at < lines.size();) {
    std::size_t end = lines.find("\r\n", at);
    if (end == std::string_view::npos) break;  // a line cut short
    std::string_view line = lines.substr(at, end - at);
    std::size_t next = end + 2;
    if (setStart(line)) {
      if (open) ++read.skipped;  // the one before ended without its sum
      open = at;
      ++seen;
      stray = false;
    } else if (open && line.starts_with("sum ")) {
      auto set = readSet(lines.substr(*open, next - *open));
      if (set && read.sets.size() < kMostSets)
        read.sets.push_back(std::move(*set));
      else
        ++read.skipped;
      open.reset();
    } else if (auto n = endCount(line); !open && n && next == lines.size()) {
      ended = true;
      count = *n;
    } else if (!open && !stray) {
      // Lines of no set: what is left of one whose first line was damaged.
      stray = true;
      // Seen as well as skipped, so that the end line does not report it again: with the first of
      // two sets damaged so, seen reaches 2, "end 2" adds nothing and skipped stays 1.
      ++seen;
      ++read.skipped;
    }
    at = next;
  }
  if (open) ++read.skipped;
  read.cut = !ended;
  // More sets said than seen: whole ones were cut out. No file holds more than its size.
  if (ended && count > seen)
    read.skipped += static_cast<int>(std::min<std::uint64_t>(count - seen, kSetsFileLimit));
}

// The second and later sets of a name get names of their own.
void renameTwins(SetsRead& read) {
  std::vector<KeptSet> named;  // the names alone
  for (auto& set : read.sets) {
    // Names already given count, new ones too: three sets named A become A, A (2) and A (3), and
    // renamed is 2.
    std::string name = UniqueSetName(named, set.name);
    if (name != set.name) ++read.renamed;
    set.name = std::move(name);
    named.emplace_back().name = set.name;
  }
}

std::string inFile(std::string_view what) {
  return "файл "_cp + kSetsFile + " " + std::string(what);
}

// Why a file is not one to write over; "" for one that may be.
std::string notToWriteOver(const SetsRead& read) {
  // Damaged or cut files are Read too, so they may be written over.
  switch (read.state) {
    case SetsFileState::Missing:
    case SetsFileState::Read: return {};
    case SetsFileState::Foreign: return inFile("— не файл наборов модов"_cp);
    case SetsFileState::OtherVersion: return inFile("записан другой версией Zandrel"_cp);
    case SetsFileState::TooLarge:
      return inFile("больше "_cp + std::to_string(kSetsFileLimit >> 20) + " МБ"_cp);
    case SetsFileState::Unreadable: {
      // Both callers put their own full stop after the reason.
      std::string_view reason = read.reason;
      while (reason.ends_with('.') || reason.ends_with(' ')) reason.remove_suffix(1);
      return inFile("не открывается: "_cp + std::string(reason));
    }
  }
  return {};
}

}  // namespace

// The result is a view into s, which must outlive it.
std::string_view TypedSetName(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool SetNameByte(char c) {
  auto b = static_cast<unsigned char>(c);
  // Control bytes, DEL and 0x98, which has no character in code page 1251, are refused.
  return b >= 0x20 && b != 0x7F && b != 0x98;
}

SetNameFault NameFaultOfSet(std::string_view name) {
  name = TypedSetName(name);
  if (name.empty()) return SetNameFault::Empty;
  if (!std::all_of(name.begin(), name.end(), SetNameByte)) return SetNameFault::Character;
  if (name.size() > kMostSetName) return SetNameFault::TooLong;
  return SetNameFault::None;
}

bool Keepable(const KeptSet& set) {
  // NameFaultOfSet trims before it looks, so the second test is what refuses a name with spaces
  // around it.
  return NameFaultOfSet(set.name) == SetNameFault::None && TypedSetName(set.name) == set.name &&
         set.list.size() <= kMostSetEntries &&
         std::all_of(set.list.begin(), set.list.end(),
                     [](const Mod& m) { return lineName(m.name + ".bfs"); }) &&
         makeupOfList(set);
}

std::string UniqueSetName(const std::vector<KeptSet>& sets, std::string_view name) {
  std::unordered_set<std::string> taken;
  for (const auto& s : sets) taken.insert(FoldCase(s.name));
  std::string unique(name);
  for (std::size_t n = 2; taken.contains(FoldCase(unique)); ++n) {
    std::string number = " (" + std::to_string(n) + ")";
    // Cut from name each time, so numbers do not pile up as A (2) (3). The stem leaves room for
    // the number within kMostSetName, and min keeps the subtraction from wrapping below zero.
    std::string_view stem = name.substr(0, kMostSetName - std::min(number.size(), kMostSetName));
    unique = std::string(TypedSetName(stem)) + number;
  }
  return unique;
}

std::string SetsText(const std::vector<KeptSet>& sets) {
  std::string text(kFirstLine);
  std::size_t written = 0;
  for (const auto& set : sets) {
    if (written == kMostSets) break;
    if (Keepable(set)) text += setText(set), ++written;
  }
  // The sets written, not those given, or the reader would report the ones left out as lost.
  return text + std::string(kEndTag) + ' ' + std::to_string(written) + "\r\n";
}

SetsRead ReadSets(std::string_view text) {
  SetsRead read;
  read.state = SetsFileState::Read;
  if (text.size() > kSetsFileLimit) {
    read.state = SetsFileState::TooLarge;
    return read;
  }
  if (text.empty()) return read;
  std::size_t firstEnd = text.find('\n');
  // A file that stops within the first line, such as "Zandrel mod", is cut, not foreign.
  if (firstEnd == std::string_view::npos && kFirstLine.starts_with(text)) {
    read.cut = true;  // within its first line
    return read;
  }
  std::string_view first = text.substr(0, firstEnd);
  if (first.ends_with('\r')) first.remove_suffix(1);
  if (first != kFirstLine.substr(0, kFirstLine.size() - 2)) {
    read.state = first.starts_with(kMark) ? SetsFileState::OtherVersion : SetsFileState::Foreign;
    return read;
  }
  // firstEnd is a real position here: a text with no line end either was cut above or differs from
  // the first line.
  readLines(text.substr(firstEnd + 1), read);
  // After reading, as readSet compares the name as the file spells it.
  renameTwins(read);
  return read;
}

std::string SetsReadText(const SetsRead& read) {
  if (std::string why = notToWriteOver(read); !why.empty())
    return "Наборы модов не прочитаны: "_cp + why +
           ". Новые наборы модов не сохранятся, пока он в папке игры."_cp;
  std::string text;
  auto add = [&](const std::string& part) { text += (text.empty() ? "" : " ") + part; };
  if (read.skipped > 0)
    add("Файл "_cp + kSetsFile + " повреждён, пропущено: "_cp +
        base::counted(read.skipped, "набор модов"_cp, "набора модов"_cp, "наборов модов"_cp) + ".");
  if (read.cut)
    add("Файл "_cp + kSetsFile + " обрезан: часть наборов модов может быть потеряна."_cp);
  if (read.renamed > 0)
    add("Переименовано из-за повторного имени: "_cp +
        base::counted(read.renamed, "набор модов"_cp, "набора модов"_cp, "наборов модов"_cp) + ".");
  return text;
}

SetsRead LoadSets() {
  auto stamp = base::fileStamp(kSetsFile);
  if (!stamp) return {};
  SetsRead read;
  read.state = SetsFileState::TooLarge;
  if (stamp->size > kSetsFileLimit) return read;
  try {
    // ReadSets tests the size again, which covers a file that grew after the stamp.
    return ReadSets(base::readFile(kSetsFile));
  } catch (const base::Error& e) {
    read.state = SetsFileState::Unreadable;
    read.reason = e.what();
  }
  return read;
}

std::optional<std::string> SaveSets(const std::vector<KeptSet>& sets, const SetsRead& loaded) {
  const std::string refused = "Наборы модов не сохранены: "_cp;
  if (std::string why = notToWriteOver(loaded); !why.empty()) return refused + why + ".";
  std::string text = SetsText(sets);
  // The limit that ReadSets applies: a larger file would be refused on the next load.
  if (text.size() > kSetsFileLimit)
    return refused + inFile("был бы больше "_cp + std::to_string(kSetsFileLimit >> 20) + " МБ."_cp);
  try {
    base::saveFile(kSetsFile, text);
  } catch (const base::Error& e) {
    return refused + e.what();
  }
  return std::nullopt;
}

}  // namespace mods
