#include "mods/overlap.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>

#include "base/cp1251.h"
#include "base/plural.h"

namespace mods {

namespace {

constexpr std::uint32_t kEmpty = ~std::uint32_t{0};

// One number per archive: sources of the same name get the same one.
std::vector<std::uint32_t> archiveIds(const std::vector<Source>& sources) {
  std::unordered_map<std::string, std::uint32_t> ids;
  std::vector<std::uint32_t> result;
  for (const auto& s : sources)
    result.push_back(ids.try_emplace(s.name, static_cast<std::uint32_t>(ids.size())).first->second);
  return result;
}

}  // namespace

bool SameCopy(const BfsFile& a, const BfsFile& b) {
  return (a.flags & kBfsCrc) && (b.flags & kBfsCrc) && a.crc == b.crc && a.size == b.size &&
         a.packed == b.packed;
}

void ShareGraph::add(const std::string& name, std::shared_ptr<const BfsListing> listing) {
  auto [it, added] = ids_.try_emplace(name, static_cast<std::uint32_t>(listings_.size()));
  if (added) {
    listings_.push_back(std::move(listing));
    neighbours_.emplace_back();
    return index(it->second);
  }
  if (listings_[it->second] == listing) return;
  listings_[it->second] = std::move(listing);
  // Rare: an archive changed on disk. Everything is indexed again.
  for (auto& n : neighbours_) n.clear();
  edges_.clear();
  items_.clear();
  slots_.clear();
  used_ = 0;
  for (std::uint32_t id = 0; id < listings_.size(); ++id) index(id);
}

ShareGraph::Slot& ShareGraph::slot(std::uint64_t key) {
  std::size_t mask = slots_.size() - 1, at = key & mask;
  while (slots_[at].head != kEmpty && slots_[at].key != key) at = (at + 1) & mask;
  return slots_[at];
}

void ShareGraph::grow() {
  std::vector<Slot> old = std::move(slots_);
  slots_.assign(std::max<std::size_t>(1024, 2 * old.size()), {0, kEmpty});
  for (const Slot& s : old)
    if (s.head != kEmpty) slot(s.key) = s;
}

void ShareGraph::index(std::uint32_t archive) {
  if (!listings_[archive]) return;
  const auto& files = listings_[archive]->files;
  while (2 * (used_ + files.size()) > slots_.size()) grow();
  std::uint32_t last = kEmpty;  // the archive met last: mostly the next one too
  for (const auto& file : files) {
    Slot& s = slot(file.key);
    if (s.head == kEmpty) {
      s = {file.key, kEmpty};
      ++used_;
    }
    for (std::uint32_t i = s.head; i != kEmpty; i = items_[i].next) {
      std::uint32_t other = items_[i].archive;
      if (other == archive || other == last || SameCopy(*items_[i].file, file)) continue;
      last = other;
      if (edges_.insert(std::uint64_t{std::min(other, archive)} << 32 | std::max(other, archive))
              .second) {
        neighbours_[other].push_back(archive);
        neighbours_[archive].push_back(other);
      }
    }
    items_.push_back({archive, s.head, &file});
    s.head = static_cast<std::uint32_t>(items_.size() - 1);
  }
}

std::vector<int> ShareGraph::counts(const std::vector<std::string>& names) const {
  std::vector<char> checked(listings_.size(), 0);
  std::vector<std::uint32_t> ids;
  for (const auto& name : names) {
    auto it = ids_.find(name);
    ids.push_back(it == ids_.end() ? kEmpty : it->second);
    if (it != ids_.end()) checked[it->second] = 1;
  }
  std::vector<int> counts;
  for (std::uint32_t id : ids) {
    int n = 0;
    if (id != kEmpty)
      for (std::uint32_t other : neighbours_[id]) n += checked[other];
    counts.push_back(n);
  }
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
  return "общие файлы: "_cp + base::counted(mods, "мод"_cp, "мода"_cp, "модов"_cp);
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

std::string ShareText(const FileRow& row) {
  if (row.also.empty()) return "";
  bool other = std::any_of(row.also.begin(), row.also.end(),
                           [](const Holder& holder) { return !holder.sameCopy; });
  return other ? "общий файл"_cp : "та же копия"_cp;
}

}  // namespace mods
