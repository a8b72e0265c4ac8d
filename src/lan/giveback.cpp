/*
 * Moves archives back from the old mods' folder by two separate paths. PutBack undoes a fetch
 * straight from its record of replaced files. The other path restores a kept set in steps:
 * ReadingFor narrows the candidates by name and size, the caller digests what files() lists,
 * ComebacksOf matches the digests to the set, and BringBack does the moves. The digests must stay
 * in the order of files(). Both movers stop at the first failure and return it as a sentence.
 */
#include "lan/giveback.h"

#include <algorithm>
#include <exception>
#include <unordered_set>

#include "base/cp1251.h"
#include "base/files.h"
#include "base/filestream.h"
#include "base/plural.h"
#include "mods/modset.h"

namespace lan {

namespace {

std::string inOldMods() { return " в папке «"_cp + OldModsFolder() + "»"_cp; }

}  // namespace

// Runs backwards so that a name replaced twice ends with its oldest archive: for A kept as A1 and
// then as A2, A2 returns first, then is removed to let A1 in. On a failure the entries not yet
// reached stay as they are.
std::string PutBack(const std::vector<KeptAside>& kept) {
  for (auto k = kept.rbegin(); k != kept.rend(); ++k) {
    try {
      base::removeFile(k->file);
    } catch (const std::exception& e) {
      return Sentence("Не удалось убрать полученный "_cp + k->file + ": " + e.what()) +
             " Прежний остался"_cp + inOldMods() + " как "_cp + k->as + ".";
    }
    try {
      base::moveOutOfFolder(k->as, OldModsFolder(), k->file);
    } catch (const std::exception& e) {
      return Sentence("Не удалось вернуть "_cp + k->file + ": " + e.what()) + " Он остался"_cp +
             inOldMods() + " как "_cp + k->as + ".";
    }
  }
  return "";
}

std::vector<AsideFile> AsideFiles() {
  std::vector<AsideFile> files;
  auto pattern = base::inOwnFolder(OldModsFolder(), "*.bfs");
  if (!pattern) return files;
  for (const auto& name : base::listDirectory(*pattern).names) {
    auto path = base::inOwnFolder(OldModsFolder(), name);
    // A file whose stamp cannot be read is left out, as its size is what ReadingFor selects by.
    auto stamp = path ? base::fileStamp(*path) : std::nullopt;
    if (stamp) files.push_back({name, *path, stamp->size});
  }
  return files;
}

std::vector<Comeback> ComebacksOf(const mods::KeptSet& set, const std::vector<mods::FileFacts>& now,
                                  const std::vector<mods::FileFacts>& aside,
                                  const std::vector<KeptAside>& unchecked,
                                  const std::function<bool(const std::string&)>& exists) {
  auto same = [](const mods::FileFacts& x, const mods::FileFacts& y) {
    return x.size == y.size && x.digest == y.digest;
  };
  std::vector<Comeback> comebacks;
  std::unordered_set<std::string> names;
  // A file aside can be moved out once, so two names of equal content need two files there.
  std::vector<bool> taken(aside.size(), false);
  const auto& archives = set.makeup.archives;
  for (std::size_t i = 1; i < archives.size(); ++i) {
    const mods::FileFacts& wanted = archives[i];
    std::string name = mods::FoldCase(wanted.file);
    if (!names.insert(name).second) continue;
    auto here = std::find_if(now.begin(), now.end(), [&](const mods::FileFacts& f) {
      return mods::FoldCase(f.file) == name;
    });
    if (here != now.end() && same(*here, wanted)) continue;
    std::size_t found = aside.size();
    // Keeps the first match by content but goes on looking for one of the same name: with B.bfs
    // and a.bfs aside, both holding what A.bfs needs, found is 0 after B.bfs and ends as 1.
    for (std::size_t k = 0; k < aside.size(); ++k) {
      if (taken[k] || !same(aside[k], wanted)) continue;
      if (found == aside.size()) found = k;
      if (mods::FoldCase(aside[k].file) == name) {
        found = k;
        break;
      }
    }
    if (found == aside.size()) continue;
    taken[found] = true;
    comebacks.push_back({wanted.file, aside[found].file, here != now.end()});
  }
  for (const auto& mod : set.list) {
    std::string name = mods::FoldCase(mod.name + ".bfs");
    // names still holds the set's archives from the loop above, so a mod handled there is not
    // brought back a second time.
    if (mod.checked || !names.insert(name).second) continue;
    auto k = std::find_if(unchecked.begin(), unchecked.end(),
                          [&](const KeptAside& k) { return mods::FoldCase(k.file) == name; });
    if (k != unchecked.end()) comebacks.push_back({k->file, k->as, exists(k->file)});
  }
  return comebacks;
}

std::vector<std::string> Reading::files() const {
  std::vector<std::string> all = here;
  for (const auto& f : aside) all.push_back(f.path);
  return all;
}

Reading ReadingFor(const mods::KeptSet& set, const std::vector<KeptAside>& latestJoin,
                   const std::function<bool(const std::string&)>& exists) {
  Reading reading;
  std::unordered_set<std::uint64_t> sizes;
  const auto& archives = set.makeup.archives;
  for (std::size_t i = 1; i < archives.size(); ++i) {
    // Sizes are gathered for absent archives too, since those are the ones most in need of a file
    // aside.
    sizes.insert(archives[i].size);
    if (exists(archives[i].file)) reading.here.push_back(archives[i].file);
  }
  std::vector<AsideFile> aside = AsideFiles();
  for (const auto& k : latestJoin)
    if (std::any_of(aside.begin(), aside.end(), [&](const AsideFile& f) { return f.name == k.as; }))
      reading.unchecked.push_back(k);
  // Must follow the loop over latestJoin, which compares names that the move here takes out of
  // aside.
  for (auto& f : aside)
    if (sizes.contains(f.size)) reading.aside.push_back(std::move(f));
  return reading;
}

std::vector<Comeback> ComebacksOf(const mods::KeptSet& set, const Reading& reading,
                                  const std::vector<mods::FileFacts>& digested,
                                  const std::function<bool(const std::string&)>& exists) {
  std::size_t here = reading.here.size();
  if (digested.size() != here + reading.aside.size()) return {};
  std::vector<mods::FileFacts> now(digested.begin(), digested.begin() + static_cast<long>(here));
  std::vector<mods::FileFacts> aside;
  // Digests of the files aside start right after those here: with 2 here and 3 aside, they are
  // entries 2 to 4. The name comes from the reading, because BringBack needs it as it is within
  // the folder.
  for (std::size_t k = 0; k < reading.aside.size(); ++k)
    aside.push_back({reading.aside[k].name, digested[here + k].size, digested[here + k].digest});
  return ComebacksOf(set, now, aside, reading.unchecked, exists);
}

std::string ComebackQuestion(const std::vector<Comeback>& comebacks) {
  std::string text = "Вернуть из папки «"_cp + OldModsFolder() + "» "_cp +
                     base::counted(static_cast<long long>(comebacks.size()), "архив"_cp,
                                   "архива"_cp, "архивов"_cp) +
                     "?";
  bool replaces =
      std::any_of(comebacks.begin(), comebacks.end(), [](const Comeback& c) { return c.replaces; });
  if (replaces) text += " Архивы, которые сейчас на их месте, будут перенесены туда."_cp;
  return text;
}

std::string BringBack(const std::vector<Comeback>& comebacks) {
  for (const auto& c : comebacks) {
    std::string successor;
    try {
      // successor stays empty until this move succeeds, which tells the handler below whether
      // there is anything to put back.
      if (c.replaces) successor = base::moveIntoFolder(c.file, OldModsFolder());
      base::moveOutOfFolder(c.kept, OldModsFolder(), c.file);
    } catch (const std::exception& e) {
      std::string why = Sentence("Не удалось вернуть "_cp + c.file + ": " + e.what());
      try {
        // Undoes the first move when the second failed, so the name is not left without its
        // archive. Comebacks completed earlier in the list are not undone.
        if (!successor.empty()) base::moveOutOfFolder(successor, OldModsFolder(), c.file);
      } catch (const std::exception&) {
        return why + " Архив, который был на его месте, теперь"_cp + inOldMods() + " как "_cp +
               successor + ".";
      }
      return why;
    }
  }
  return "";
}

}  // namespace lan
