#include "mods/overlap.h"

#include <bit>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "base/cp1251.h"

namespace mods {

namespace {

constexpr std::uint32_t kNone = ~std::uint32_t{0};

// One number per archive: sources of the same name get the same one.
std::vector<std::uint32_t> archiveIds(const std::vector<Source>& sources) {
  std::unordered_map<std::string, std::uint32_t> ids;
  std::vector<std::uint32_t> result;
  for (const auto& s : sources)
    result.push_back(ids.try_emplace(s.name, static_cast<std::uint32_t>(ids.size())).first->second);
  return result;
}

// "мод", "мода" or "модов" after a count.
std::string_view modWord(int n) {
  int tens = n % 100, ones = n % 10;
  if (tens >= 11 && tens <= 14) return "модов"_cp;
  if (ones == 1) return "мод"_cp;
  if (ones >= 2 && ones <= 4) return "мода"_cp;
  return "модов"_cp;
}

}  // namespace

bool SameCopy(const BfsFile& a, const BfsFile& b) {
  return (a.flags & kBfsCrc) && (b.flags & kBfsCrc) && a.crc == b.crc && a.size == b.size &&
         a.packed == b.packed;
}

// Every mod's file goes into one table by its path's key; the files of a key are chained, so
// each new file meets exactly the earlier holders of its path.
std::vector<int> SharedMods(const std::vector<Source>& sources) {
  struct Item {
    std::uint64_t key;
    std::uint32_t source;
    std::uint32_t next;
    const BfsFile* file;
  };
  std::size_t total = 0;
  for (const auto& s : sources)
    if (s.listing && !s.game) total += s.listing->files.size();
  std::size_t mask = std::bit_ceil(std::max<std::size_t>(16, 2 * total)) - 1;
  std::vector<std::uint32_t> heads(mask + 1, kNone);
  std::vector<Item> items;
  items.reserve(total);
  auto ids = archiveIds(sources);
  std::unordered_set<std::uint64_t> pairs;  // (first << 32 | second) of two sharing archives
  for (std::uint32_t s = 0; s < sources.size(); ++s) {
    if (!sources[s].listing || sources[s].game) continue;
    for (const auto& file : sources[s].listing->files) {
      std::size_t slot = file.key & mask;
      while (heads[slot] != kNone && items[heads[slot]].key != file.key) slot = (slot + 1) & mask;
      for (std::uint32_t i = heads[slot]; i != kNone; i = items[i].next) {
        std::uint32_t other = items[i].source;
        if (ids[other] != ids[s] && !SameCopy(*items[i].file, file))
          pairs.insert(std::uint64_t{other} << 32 | s);
      }
      items.push_back({file.key, s, heads[slot], &file});
      heads[slot] = static_cast<std::uint32_t>(items.size() - 1);
    }
  }
  std::vector<int> counts(sources.size(), 0);
  for (std::uint64_t pair : pairs) ++counts[pair >> 32], ++counts[pair & 0xFFFFFFFF];
  return counts;
}

Report Compare(const std::vector<Source>& sources, std::size_t which) {
  const BfsListing& own = *sources[which].listing;
  Report report;
  std::unordered_multimap<std::uint64_t, std::size_t> rowsByKey;
  rowsByKey.reserve(own.files.size());
  for (const auto& file : own.files) {
    rowsByKey.emplace(file.key, report.rows.size());
    report.rows.push_back({own.path(file), &file, {}});
  }
  auto ids = archiveIds(sources);
  for (std::size_t s = 0; s < sources.size(); ++s) {
    if (!sources[s].listing || ids[s] == ids[which]) continue;
    Shared shared{s};
    for (const auto& file : sources[s].listing->files) {
      auto [from, to] = rowsByKey.equal_range(file.key);
      for (auto it = from; it != to; ++it) {
        FileRow& row = report.rows[it->second];
        if (row.path != sources[s].listing->path(file)) continue;  // a key's rare collision
        bool same = SameCopy(*row.file, file);
        // A path held twice by the other archive names it once, as the same copy only when
        // both of its entries are.
        if (!row.also.empty() && row.also.back().source == s) {
          if (row.also.back().sameCopy && !same) --shared.sameCopies, ++shared.files;
          row.also.back().sameCopy &= same;
          continue;
        }
        row.also.push_back({s, same});
        ++(same ? shared.sameCopies : shared.files);
      }
    }
    if (!sources[s].game && (shared.files || shared.sameCopies)) report.mods.push_back(shared);
  }
  for (const auto& row : report.rows)
    for (const auto& holder : row.also)
      if (sources[holder.source].game) {
        ++report.replacesGame;
        break;
      }
  return report;
}

std::string SharedNote(int mods) {
  if (mods == 0) return "";
  return "общие файлы: "_cp + std::to_string(mods) + " " + std::string(modWord(mods));
}

std::string AlsoText(const std::vector<Source>& sources, const FileRow& row) {
  std::string text;
  for (const auto& holder : row.also) {
    if (!text.empty()) text += ", ";
    text += sources[holder.source].name;
    if (holder.sameCopy) text += " (та же копия)"_cp;
  }
  return text;
}

}  // namespace mods
