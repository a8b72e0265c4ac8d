/*
 * Turns a make-up into chat text and back, and sets two make-ups against each other row by row.
 * MakeupText and ReadMakeup are two halves of one line format, so a change to the mark or to the
 * order of words has to be made in both. ReadMakeup goes on past damaged lines and reports them
 * through intact and twice, which DamageText puts into words. CompareMakeups pairs archives by
 * folded name, then uses inLongestRun to tell the moved ones from those still in order.
 */
#include "mods/makeup.h"

#include <algorithm>
#include <unordered_map>

#include "base/cp1251.h"
#include "base/digits.h"
#include "base/textlist.h"
#include "mods/modset.h"

namespace mods {

namespace {

// The blank at the end is part of the mark: it keeps "v10" from being read as "v1", and the code
// starts right after it.
constexpr std::string_view kMark = "Zandrel mods v1 ";  // matched letter case aside
constexpr std::string_view kEnd = "Zandrel mods end";
constexpr std::string_view kGameTag = "game";
constexpr std::size_t kMaxName = 260;        // no file name is longer
constexpr std::size_t kMaxRecords = 100000;  // far beyond any game folder

bool isBlank(char c) { return c == ' ' || c == '\t'; }
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; }

// Takes '\r' off as well, which isBlank does not count, so a carriage return left at a line's end
// does not become part of a name.
std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (isBlank(s.front()) || s.front() == '\r')) s.remove_prefix(1);
  while (!s.empty() && (isBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// The next blank-separated word, taken off the front of s.
std::string_view word(std::string_view& s) {
  // Blanks after the word go too, so the next call starts at a word and an empty rest means that
  // nothing more follows.
  std::size_t end = 0;
  while (end < s.size() && !isBlank(s[end])) ++end;
  std::string_view w = s.substr(0, end);
  s.remove_prefix(end);
  while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
  return w;
}

// Control characters cannot be in a file name: a paste that has them shows "?".
std::string nameText(std::string_view s) {
  std::string name(s);
  // The cast matters: where char is signed, Cyrillic letters in 1251 are negative and would all
  // turn into "?".
  for (char& c : name)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return name;
}

// One parsed line; place has a meaning only when game is false.
struct Record {
  bool game = false;
  int place = 0;
  FileFacts facts;
};

// A line that starts as a record: place or "game", size, digest, name.
std::optional<Record> record(std::string_view line) {
  Record r;
  std::string_view head = word(line);
  if (head == kGameTag) {
    r.game = true;
  } else if (auto place = base::decimal(head, 1u << 30)) {
    r.place = static_cast<int>(*place);
  } else {
    return std::nullopt;
  }
  // Each call of word moves line forward, so size has to be read before digest. What is left is
  // the name, with its inner blanks kept.
  auto size = base::decimal(word(line), UINT64_MAX);
  auto digest = base::hex16(word(line));
  if (!size || !digest || line.empty()) return std::nullopt;
  r.facts = {nameText(line), *size, *digest};
  return r;
}

// Where the mark starts in a line, letter case aside.
std::size_t markAt(std::string_view line) {
  if (line.size() < kMark.size()) return std::string_view::npos;
  // Adding on the left side avoids an unsigned subtraction that could wrap. For "> Zandrel mods v1
  // ..." the result is 2, and ReadMakeup takes the two characters before it as the prefix.
  for (std::size_t i = 0; i + kMark.size() <= line.size(); ++i) {
    std::size_t k = 0;
    while (k < kMark.size() && asciiLower(line[i + k]) == asciiLower(kMark[k])) ++k;
    if (k == kMark.size()) return i;
  }
  return std::string_view::npos;
}

// A line after the first without what the chat put before it.
std::string_view undecorated(std::string_view line, std::string_view prefix) {
  // The prefix goes first, since it may itself contain ">" or blanks; a line without it is still
  // stripped of quote marks. substr cuts to the line's length, so a line shorter than the prefix
  // just fails to match.
  if (!prefix.empty() && line.substr(0, prefix.size()) == prefix) line.remove_prefix(prefix.size());
  while (!line.empty() && (isBlank(line.front()) || line.front() == '>')) line.remove_prefix(1);
  return trimmed(line);
}

// The indexes of a longest strictly increasing run of values, in O(n log n).
std::vector<bool> inLongestRun(const std::vector<int>& values) {
  // tails[k] is the smallest value that ends an increasing run of k + 1 values, tailAt[k] its
  // index, and before[i] the index that precedes i in its run. For 0, 2, 1, 3 the 1 replaces the 2
  // in tails, and the walk back from 3 keeps 0, 1, 3 and leaves out the 2.
  std::vector<int> tails, tailAt, before(values.size(), -1);
  for (std::size_t i = 0; i < values.size(); ++i) {
    // tails stays strictly increasing, which lower_bound needs; an equal value replaces its like
    // and does not lengthen the run.
    auto pos = std::lower_bound(tails.begin(), tails.end(), values[i]) - tails.begin();
    if (pos == static_cast<long>(tails.size())) {
      tails.push_back(values[i]);
      tailAt.push_back(static_cast<int>(i));
    } else {
      tails[pos] = values[i];
      tailAt[pos] = static_cast<int>(i);
    }
    before[i] = pos > 0 ? tailAt[pos - 1] : -1;
  }
  std::vector<bool> kept(values.size(), false);
  for (int i = tailAt.empty() ? -1 : tailAt.back(); i >= 0; i = before[i]) kept[i] = true;
  return kept;
}

// The first archive named again, letter case aside, with another size or digest.
std::string namedTwice(const std::vector<FileFacts>& archives) {
  std::unordered_map<std::string, const FileFacts*> seen;
  seen.reserve(archives.size());
  for (const auto& a : archives) {
    // emplace leaves the first entry in place, so each later one is compared with the first of its
    // name. Comparing with the first is enough: if any two differ, one of them differs from it.
    auto [it, first] = seen.emplace(FoldCase(a.file), &a);
    if (!first && (it->second->size != a.size || it->second->digest != a.digest)) return a.file;
  }
  return "";
}

}  // namespace

// The exe is entry 0 and is excluded by that position, so it has to stay first in kGameFiles.
// Letter case counts here, unlike in the comparisons of names.
bool IsBaseArchive(std::string_view file) {
  return file != kGameFiles[0] &&
         std::find(std::begin(kGameFiles), std::end(kGameFiles), file) != std::end(kGameFiles);
}

std::string MakeupText(const Makeup& makeup) {
  std::string text = std::string(kMark) + makeup.code + "\r\n";
  auto line = [&](const std::string& head, const FileFacts& f) {
    text +=
        head + ' ' + std::to_string(f.size) + ' ' + base::hexText(f.digest) + ' ' + f.file + "\r\n";
  };
  // Places are written from 1, and ReadMakeup requires them to run without a gap.
  for (std::size_t i = 0; i < makeup.archives.size(); ++i)
    line(std::to_string(i + 1), makeup.archives[i]);
  for (const auto& f : makeup.game) line(std::string(kGameTag), f);
  text += std::string(kEnd) + "\r\n";
  return text;
}

std::optional<PastedMakeup> ReadMakeup(std::string_view text) {
  const base::Lines lines = base::splitLines(text);
  auto next = lines.begin();
  std::size_t at = std::string_view::npos;
  while (next != lines.end() && (at = markAt(*next)) == std::string_view::npos) ++next;
  if (next == lines.end()) return std::nullopt;
  std::string_view first = *next++;
  // Whatever stands before the mark, such as a sender's name, is expected to be repeated on the
  // lines that follow.
  std::string_view prefix = first.substr(0, at);
  std::string_view rest = first.substr(at + kMark.size());
  PastedMakeup pasted;
  Makeup& m = pasted.makeup;
  m.code = std::string(word(rest));
  // Text after the code on the first line counts as damage, though reading goes on so that the
  // comparison can still show rows.
  bool readable = trimmed(rest).empty(), ended = false;
  // The record that a wrapped line continues. It points into one of the two vectors and is set
  // again after each push_back, so a reallocation never leaves it stale.
  FileFacts* last = nullptr;
  for (; next != lines.end(); ++next) {
    std::string_view line = undecorated(*next, prefix);
    if (line.empty()) continue;
    if (line == kEnd) {
      ended = true;
      break;
    }
    auto r = record(line);
    if (!r) {
      // A wrapped name, or damage.
      if (last && last->file.size() + 1 + line.size() <= kMaxName)
        last->file += ' ' + nameText(line);
      else
        readable = false;
      continue;
    }
    // Checked before the record is added, so a huge paste stops here with at most kMaxRecords
    // kept.
    if (m.archives.size() + m.game.size() == kMaxRecords) {
      readable = false;
      break;
    }
    // The next place is one more than the archives read so far. With places 1, 3 the second record
    // should be 2, so a line lost from the middle is noticed.
    if (!r->game && r->place != static_cast<int>(m.archives.size()) + 1) readable = false;
    std::vector<FileFacts>& into = r->game ? m.game : m.archives;
    into.push_back(std::move(r->facts));
    last = &into.back();
  }
  std::vector<Archive> archives;
  for (const auto& a : m.archives) archives.push_back({a.file, a.digest});
  // The code covers the archives alone: a game file's line must name one of the game's files.
  for (const auto& g : m.game)
    readable =
        readable && std::any_of(std::begin(kGameFiles), std::end(kGameFiles),
                                [&](const char* f) { return FoldCase(f) == FoldCase(g.file); });
  pasted.twice = namedTwice(m.archives);
  // The code is computed anew from the names and digests in the order read, so a changed name,
  // digest or order fails here. It comes last, and is skipped when a cheaper test has failed
  // already.
  pasted.intact =
      readable && ended && pasted.twice.empty() && SetCode(SetDigest(archives)) == m.code;
  return pasted;
}

std::string DamageText(const PastedMakeup& pasted) {
  if (pasted.intact) return "";
  // Tested before the general message, because it can name the archive at fault.
  if (!pasted.twice.empty())
    return "Список повреждён: архив "_cp + pasted.twice + " назван дважды с разным содержимым"_cp;
  return "Список повреждён или неполон: его код не сходится"_cp;
}

std::uint64_t HeaderPart(std::span<const char> first, std::uint64_t fileSize) {
  constexpr std::uint64_t kFallback = 64 << 10, kMost = 16 << 20;
  // A file under 64 KiB is covered whole: 1000 bytes without the magic give 1000.
  std::uint64_t part = std::min(fileSize, kFallback);
  if (first.size() >= 12 && std::string_view(first.data(), 4) == "bfs1") {
    // Little-endian, built byte by byte through unsigned char so that no sign bits spread. Bytes
    // 00 10 00 00 give 4096, which is taken if the file is at least that long; an end below 12
    // would fall inside the fields just read and is refused.
    std::uint64_t end = 0;
    for (int i = 0; i < 4; ++i)
      end |= std::uint64_t(static_cast<unsigned char>(first[8 + i])) << 8 * i;
    if (end >= 12 && end <= fileSize) part = end;
  }
  return std::min(part, kMost);
}

std::string DifferenceText(Difference difference) {
  switch (difference) {
    case Difference::Same: return "совпадает"_cp;
    case Difference::OnlyMine: return "только у вас"_cp;
    case Difference::OnlyTheirs: return "только у другого игрока"_cp;
    case Difference::Content: return "другое содержимое"_cp;
    case Difference::Place: return "другое место"_cp;
    case Difference::Version: return "другая версия"_cp;
  }
  return {};
}

std::vector<CompareRow> CompareMakeups(const Makeup& mine, const Makeup& theirs) {
  // Their archives by name, each name's in their order; the n-th of mine takes the n-th.
  struct Named {
    std::vector<int> places;
    std::size_t taken = 0;
  };
  std::unordered_map<std::string, Named> theirNames;
  theirNames.reserve(theirs.archives.size());
  for (std::size_t j = 0; j < theirs.archives.size(); ++j)
    theirNames[FoldCase(theirs.archives[j].file)].places.push_back(static_cast<int>(j));
  // For each of mine the index of its partner in theirs, or -1. Each index is given out once, so
  // the values passed to inLongestRun are distinct.
  std::vector<int> match(mine.archives.size(), -1);
  std::vector<bool> matched(theirs.archives.size(), false);
  for (std::size_t i = 0; i < mine.archives.size(); ++i) {
    auto it = theirNames.find(FoldCase(mine.archives[i].file));
    if (it == theirNames.end() || it->second.taken == it->second.places.size()) continue;
    match[i] = it->second.places[it->second.taken++];
    matched[match[i]] = true;
  }
  auto sameContent = [&](std::size_t i) {
    const FileFacts &a = mine.archives[i], &b = theirs.archives[match[i]];
    return a.size == b.size && a.digest == b.digest;
  };
  // Only archives of the same content take part in the run: a changed one would decide which
  // of the others moved, and each side would see another verdict.
  std::vector<int> common;
  // With mine A, B, C, D and theirs A, C, B, D, all of the same content, common is 0, 2, 1, 3. The
  // run keeps 0, 1, 3, so B alone gets Place, with mine 2 and theirs 3.
  for (std::size_t i = 0; i < mine.archives.size(); ++i)
    if (match[i] >= 0 && sameContent(i)) common.push_back(match[i]);
  std::vector<bool> inOrder = inLongestRun(common);

  std::vector<CompareRow> rows;
  // Walks inOrder, which has an entry only for pairs of the same content. It may advance only for
  // those, in the same order as the loop that filled common, or verdicts land on the wrong rows.
  std::size_t c = 0;
  for (std::size_t i = 0; i < mine.archives.size(); ++i) {
    CompareRow row{mine.archives[i].file, static_cast<int>(i) + 1, 0, Difference::OnlyMine};
    if (match[i] >= 0) {
      row.theirs = match[i] + 1;
      row.difference = !sameContent(i) ? Difference::Content
                       : inOrder[c++]  ? Difference::Same
                                       : Difference::Place;
    }
    rows.push_back(std::move(row));
  }
  for (std::size_t j = 0; j < theirs.archives.size(); ++j)
    if (!matched[j])
      rows.push_back({theirs.archives[j].file, 0, static_cast<int>(j) + 1, Difference::OnlyTheirs});

  for (const char* file : kGameFiles) {
    auto find = [&](const Makeup& m) {
      auto it = std::find_if(m.game.begin(), m.game.end(), [&](const FileFacts& f) {
        return FoldCase(f.file) == FoldCase(file);
      });
      return it == m.game.end() ? nullptr : &*it;
    };
    const FileFacts *a = find(mine), *b = find(theirs);
    if (!a && !b) continue;
    // A game file that one side lacks is Version too, not OnlyMine or OnlyTheirs.
    bool same = a && b && a->size == b->size && a->digest == b->digest;
    rows.push_back(
        {a ? a->file : b->file, 0, 0, same ? Difference::Same : Difference::Version, true});
  }
  // Those that differ first, each part in its order.
  std::vector<CompareRow> ordered;
  ordered.reserve(rows.size());
  // Two passes keep the order within each part. The second pass still reads difference from rows
  // already moved out, which works because moving an enum leaves its value.
  for (bool same : {false, true})
    for (auto& r : rows)
      if ((r.difference == Difference::Same) == same) ordered.push_back(std::move(r));
  return ordered;
}

std::string MatchText(const std::vector<CompareRow>& rows) {
  auto same = std::count_if(rows.begin(), rows.end(),
                            [](const CompareRow& r) { return r.difference == Difference::Same; });
  return "Совпадает: "_cp + std::to_string(same) + " из "_cp + std::to_string(rows.size());
}

}  // namespace mods
