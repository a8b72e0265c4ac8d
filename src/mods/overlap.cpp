/*
 * Finds the files that mod archives have in common and words the result for the player. ShareGraph
 * takes archives one at a time through add and remembers which pairs hold a path with different
 * content, so that counts can answer for a set of names without reading entries again.
 * CompareFiles does the detailed work for one archive: a row per entry with its other holders, and
 * totals per mod. Both rest on SameCopy, and the text functions turn a Report or its rows into
 * words. A Report refers to archives by index, so it has to be used with the same sources.
 */
#include "mods/overlap.h"

#include <algorithm>
#include <cstdint>
#include <unordered_map>

#include "base/cp1251.h"
#include "base/plural.h"

namespace mods {

namespace {

// Stands for a name that the graph does not know; real ids count up from 0.
constexpr std::uint32_t kEmpty = ~std::uint32_t{0};

// One number per archive: sources of the same name get the same one.
std::vector<std::uint32_t> archiveIds(const std::vector<Source>& sources) {
  // try_emplace gets the size before it inserts, so new names are numbered 0, 1, 2 and a known one
  // keeps its number: a, b, a gives 0, 1, 0.
  std::unordered_map<std::string, std::uint32_t> ids;
  std::vector<std::uint32_t> result;
  for (const auto& s : sources)
    result.push_back(ids.try_emplace(s.name, static_cast<std::uint32_t>(ids.size())).first->second);
  return result;
}

}  // namespace

// An entry without a stored checksum is never a copy of another, not even of itself, so unproven
// equality counts as a difference.
bool SameCopy(const BfsFile& a, const BfsFile& b) {
  return (a.flags & kBfsCrc) && (b.flags & kBfsCrc) && a.crc == b.crc && a.size == b.size &&
         a.packed == b.packed;
}

void ShareGraph::add(const std::string& name, std::shared_ptr<const BfsListing> listing) {
  // The id is the index into both listings_ and neighbours_, so the two have to grow together.
  auto [it, added] = ids_.try_emplace(name, static_cast<std::uint32_t>(listings_.size()));
  if (added) {
    listings_.push_back(std::move(listing));
    neighbours_.emplace_back();
    return index(it->second);
  }
  // Compared by pointer: the same object means no change, and a changed archive has to come as a
  // new listing. An archive first added with a null listing also takes the path below once it has
  // one.
  if (listings_[it->second] == listing) return;
  listings_[it->second] = std::move(listing);
  // Rare: an archive changed on disk. Everything is indexed again.
  for (auto& n : neighbours_) n.clear();
  // Items point at entries inside the listings, and the one just replaced may be gone, so they are
  // all dropped before indexing starts again.
  items_.clear();
  last_.clear();
  for (std::uint32_t id = 0; id < listings_.size(); ++id) index(id);
}

// Only the archive being indexed gains neighbours here, and it has none before.
void ShareGraph::index(std::uint32_t archive) {
  if (!listings_[archive]) return;
  // Makes each pair of archives link once, however many paths they share; counts relies on that.
  std::vector<char> linked(listings_.size(), 0);
  auto link = [&](std::uint32_t other) {
    if (linked[other]) return;
    linked[other] = 1;
    neighbours_[other].push_back(archive);
    neighbours_[archive].push_back(other);
  };
  for (const auto& file : listings_[archive]->files) {
    std::uint32_t& head = last_.of(file.key);
    // Its own item comes first once it has one: the archive was indexed last. Another entry of
    // the path matters only when its content differs from the first one's.
    if (head != kNoItem && items_[head].archive == archive) {
      // A second entry with other content differs from at least one entry of any holder, so the
      // archive is linked to all the earlier ones, and varied makes later archives link to it too.
      Item& own = items_[head];
      if (own.varied || SameCopy(*own.file, file)) continue;
      own.varied = true;
      for (std::uint32_t i = own.next; i != kNoItem; i = items_[i].next) link(items_[i].archive);
      continue;
    }
    // Walks the earlier holders of the path. If A and B hold the same copy and C another, B links
    // to nobody, while C links to both.
    for (std::uint32_t i = head; i != kNoItem; i = items_[i].next) {
      const Item& other = items_[i];  // an archive linked already needs no look at its entry
      if (!linked[other.archive] && (other.varied || !SameCopy(*other.file, file)))
        link(other.archive);
    }
    // The new item goes to the front of the path's chain, which is what the test for an own item
    // relies on. head refers to a slot of the table, not to items_, so push_back does not disturb
    // it.
    items_.push_back({archive, head, &file, false});
    head = static_cast<std::uint32_t>(items_.size() - 1);
  }
}

// Linear probing. It needs a size that is a power of two for the mask, and at least one unused
// slot, or the search for a missing key would not end; of sees to both.
std::size_t ShareGraph::LastItems::at(std::uint64_t key) const {
  std::size_t mask = slots_.size() - 1, i = key & mask;  // keys are hashes: any bits will do
  while (slots_[i].used && slots_[i].key != key) i = (i + 1) & mask;
  return i;
}

std::uint32_t& ShareGraph::LastItems::of(std::uint64_t key) {
  // Keeps the table at most half full: with 1024 slots, 512 of them used, the next call doubles
  // it. Slots move then, so a reference returned earlier must not be used after another call.
  if (2 * (used_ + 1) > slots_.size()) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(1024, 2 * old.size()), {});
    for (const Slot& s : old)
      if (s.used) slots_[at(s.key)] = s;
  }
  Slot& slot = slots_[at(key)];
  if (!slot.used) slot = {key, kNoItem, true}, ++used_;
  return slot.item;
}

std::vector<int> ShareGraph::counts(const std::vector<std::string>& names) const {
  // A flag per archive, so a name given twice counts once as a neighbour, though it still gets its
  // own number in the result.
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

Report CompareFiles(const std::vector<Source>& sources, std::size_t which) {
  const BfsListing& own = *sources[which].listing;
  Report report;
  // The rows of each path, grouped once; a key names more than one path only by a collision.
  struct Group {
    std::string_view path;
    std::vector<std::size_t> rows;
    std::size_t seenIn = SIZE_MAX;  // the source whose entries `first` and `varied` are
    const BfsFile* first = nullptr;
    bool varied = false;
  };
  // Filled completely before any pointer to a group is kept in held, since growing would move the
  // groups.
  std::vector<Group> groups;
  std::unordered_multimap<std::uint64_t, std::size_t> groupsByKey;
  auto groupOf = [&](std::uint64_t key, std::string_view path) -> Group* {
    auto [from, to] = groupsByKey.equal_range(key);
    // The key only narrows the search; the path decides.
    for (auto it = from; it != to; ++it)
      if (groups[it->second].path == path) return &groups[it->second];
    return nullptr;
  };
  report.rows.reserve(own.files.size());
  // All rows are made first and none is added later, so the paths that groups view and the row
  // numbers they hold stay valid.
  for (const auto& file : own.files) report.rows.push_back({own.path(file), &file, {}});
  for (std::size_t r = 0; r < report.rows.size(); ++r) {
    const FileRow& row = report.rows[r];
    Group* group = groupOf(row.file->key, row.path);
    if (!group) {
      groupsByKey.emplace(row.file->key, groups.size());
      group = &groups.emplace_back(Group{row.path, {}});
    }
    group->rows.push_back(r);
  }
  auto ids = archiveIds(sources);
  for (std::size_t s = 0; s < sources.size(); ++s) {
    // Sources that share the name of the chosen one are the same archive and are not compared with
    // it.
    if (!sources[s].listing || ids[s] == ids[which]) continue;
    // Its entries of each path: the first, and whether any other has other content.
    std::vector<Group*> held;
    for (const auto& file : sources[s].listing->files) {
      if (!groupsByKey.count(file.key)) continue;
      Group* group = groupOf(file.key, sources[s].listing->path(file));
      if (!group) continue;
      // Group fields left from an earlier source are reset on the first meeting with this one,
      // which saves clearing every group for each source.
      if (group->seenIn != s) {
        group->seenIn = s;
        group->first = &file;
        group->varied = false;
        held.push_back(group);
      } else if (!SameCopy(*group->first, file)) {
        group->varied = true;
      }
    }
    // A path held twice by the other archive names it once, as the same copy only when both
    // of its entries are.
    Shared shared{s};
    for (Group* group : held)
      for (std::size_t r : group->rows) {
        FileRow& row = report.rows[r];
        bool same = !group->varied && SameCopy(*row.file, *group->first);
        row.also.push_back({s, same});
        // Counts rows, not paths: a path that the chosen archive lists twice adds two.
        ++(same ? shared.sameCopies : shared.files);
      }
    if (!sources[s].game && (shared.files || shared.sameCopies)) report.mods.push_back(shared);
  }
  // The break counts a row once even when several of the game's archives hold its path.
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
  // One holder with other content is enough to outweigh any number of same copies.
  bool other = std::any_of(row.also.begin(), row.also.end(),
                           [](const Holder& holder) { return !holder.sameCopy; });
  return other ? "общий файл"_cp : "та же копия"_cp;
}

std::string FilesSummary(const std::vector<Source>& sources, std::size_t which,
                         const Report& report) {
  const BfsListing& own = *sources[which].listing;
  std::string text = "Файлов в архиве: "_cp + std::to_string(own.files.size()) +
                     ", из них заменяют файлы игры: "_cp + std::to_string(report.replacesGame) +
                     ".";
  if (report.mods.empty()) {
    text += "\r\nОбщих файлов с другими отмеченными модами нет."_cp;
  } else {
    text += "\r\nОбщие файлы с другими отмеченными модами: "_cp;
    for (std::size_t i = 0; i < report.mods.size(); ++i) {
      const Shared& m = report.mods[i];
      int all = m.files + m.sameCopies;
      text += (i ? ", " : "") + sources[m.source].name + " — "_cp +
              base::counted(all, "файл"_cp, "файла"_cp, "файлов"_cp);
      // Has to come before the next test, which a single same copy would also pass. With files 2
      // and sameCopies 3, all is 5 and the last branch says that 3 of them are the same copy; with
      // no same copies nothing is added.
      if (m.sameCopies == 1 && all == 1)
        text += " (та же копия)"_cp;
      else if (m.sameCopies == all)
        text += " (все — те же копии)"_cp;
      else if (m.sameCopies)
        text += " ("_cp + std::to_string(m.sameCopies) + " из них — та же копия)"_cp;
    }
    text += ".\r\nКакой из архивов с общим файлом возьмёт игра, по самим архивам не узнать."_cp;
  }
  auto zstd = std::count_if(own.files.begin(), own.files.end(),
                            [](const BfsFile& f) { return f.flags & kBfsZstd; });
  if (zstd)
    text += "\r\nСжатых zstd файлов: "_cp + std::to_string(zstd) +
            ". Игра без доработки такой архив не прочтёт."_cp;
  return text;
}

}  // namespace mods
