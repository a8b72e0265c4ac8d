/*
 * Works out how to turn a mod list into another player's load order, as plain functions that
 * change none of their input. LikeTheirsFiles names the archives whose size and digest have to be
 * known, and LikeTheirs takes those facts as held and builds the new list. Both match by fileKey,
 * because a Mod has no extension while a make-up's archives do.
 */
#include "mods/liketheirs.h"

#include <unordered_map>
#include <unordered_set>

#include "mods/modset.h"

namespace mods {

namespace {

std::string fileKey(const Mod& mod) { return FoldCase(mod.name + ".bfs"); }

}  // namespace

std::vector<std::string> LikeTheirsFiles(const std::vector<Mod>& list, const Makeup& theirs) {
  std::unordered_set<std::string> loaded;
  for (const auto& a : theirs.archives) loaded.insert(FoldCase(a.file));
  std::vector<std::string> files;
  // erase succeeds once per key, so a mod listed twice gives its file once.
  for (const auto& mod : list)
    if (loaded.erase(fileKey(mod))) files.push_back(mod.name + ".bfs");
  return files;
}

std::vector<Mod> LikeTheirs(const std::vector<Mod>& list, const std::vector<FileFacts>& held,
                            const Makeup& theirs) {
  std::unordered_map<std::string, const FileFacts*> content;
  for (const auto& f : held) content.emplace(FoldCase(f.file), &f);
  // The list's places of each name, in the list's order; the n-th of theirs takes the n-th.
  struct Named {
    std::vector<std::size_t> places;
    std::size_t taken = 0;
  };
  std::unordered_map<std::string, Named> names;
  for (std::size_t i = 0; i < list.size(); ++i) names[fileKey(list[i])].places.push_back(i);

  std::vector<Mod> result;
  std::vector<bool> placed(list.size(), false);
  for (const auto& a : theirs.archives) {
    std::string key = FoldCase(a.file);
    auto name = names.find(key);
    if (name == names.end() || name->second.taken == name->second.places.size()) continue;
    // The place counts as taken even if the mod is passed over below; the last loop then adds it
    // unchecked. With list A, B, C, where C alone is checked, and theirs C (other content), A
    // (same), the result is C, A checked, then B unchecked.
    std::size_t i = name->second.places[name->second.taken++];
    auto c = content.find(key);
    bool same = c != content.end() && c->second->size == a.size && c->second->digest == a.digest;
    // Another version keeps its mark, so that the comparison shows it at its place.
    if (!same && !list[i].checked) continue;
    result.push_back({list[i].name, true});
    placed[i] = true;
  }
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!placed[i]) result.push_back({list[i].name, false});
  return result;
}

}  // namespace mods
