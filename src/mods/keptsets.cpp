/*
 * Carries out changes to the kept mod sets and matches a set with the mod list. A change takes the
 * sets by value and gives back a SetsChange: the new sets, or a fault beside the sets as they
 * were. Nothing is on disk until KeptSetsFile::keep writes that change and takes its sets over as
 * the ones last read. KeepMakeup ends in KeepSet, so a pasted make-up passes the same checks as
 * the player's own list. ChooseSet goes the other way, from a set to a new list, and writes
 * nothing.
 */
#include "mods/keptsets.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "base/cp1251.h"
#include "base/plural.h"
#include "mods/archivename.h"
#include "mods/modset.h"

namespace mods {

namespace {

constexpr std::size_t kMostNamed = 10;  // missing archives named in a text; the rest counted

SetFault faultOfName(std::string_view name) {
  switch (NameFaultOfSet(name)) {
    case SetNameFault::None: return SetFault::None;
    case SetNameFault::Empty: return SetFault::EmptyName;
    case SetNameFault::TooLong: return SetFault::LongName;
    case SetNameFault::Character: return SetFault::NameCharacter;
  }
  return SetFault::None;
}

// The set of that name, letter case aside; end() for none.
std::vector<KeptSet>::iterator named(std::vector<KeptSet>& sets, std::string_view name) {
  // Only the name asked for goes through TypedSetName; the stored names are compared as they
  // stand, folded.
  std::string key = FoldCase(TypedSetName(name));
  return std::find_if(sets.begin(), sets.end(),
                      [&](const KeptSet& s) { return FoldCase(s.name) == key; });
}

// Sets the fault and nothing else: a caller that has already altered the sets must put them back
// first.
SetsChange refused(SetsChange change, SetFault fault) {
  change.fault = fault;
  return change;
}

// Builds the whole file's text to measure it, so it is asked only after the change is made in
// memory. A text of exactly the limit still fits.
bool tooLarge(const std::vector<KeptSet>& sets) { return SetsText(sets).size() > kSetsFileLimit; }

// A name whose bytes are all letters of 1251 that a set's name may hold.
std::string lettersOnly(std::string_view s) {
  // One byte replaces one byte, so the length stays and BeforeTheirsName can count its room on the
  // result.
  std::string out(s);
  for (char& c : out)
    if (!SetNameByte(c)) c = '?';
  return out;
}

// A pasted archive's name that a mod list could hold: a plain ".bfs" name, the short form too.
bool listable(const std::string& file) {
  NameFault fault = ArchiveNameFault(file);
  return file.size() <= 260 && (fault == NameFault::None || fault == NameFault::ShortName);
}

// The make-up's game files in kGameFiles' order and spelling, the first of each name.
std::vector<FileFacts> gameFiles(const std::vector<FileFacts>& pasted) {
  std::vector<FileFacts> game;
  for (const char* file : kGameFiles) {
    auto it = std::find_if(pasted.begin(), pasted.end(),
                           [&](const FileFacts& f) { return FoldCase(f.file) == FoldCase(file); });
    // The spelling comes from kGameFiles, the size and digest from the paste. A file that the
    // paste lacks is left out, and a pasted one that kGameFiles does not name is dropped without a
    // fault.
    if (it != pasted.end()) game.push_back({file, it->size, it->digest});
  }
  return game;
}

std::string setsCounted(std::size_t n) {
  return base::counted(static_cast<long long>(n), "набор модов"_cp, "набора модов"_cp,
                       "наборов модов"_cp);
}

}  // namespace

std::string SetsChangeText(const SetsChange& change) {
  const std::string quoted = "«"_cp + change.name + "»"_cp;
  switch (change.fault) {
    case SetFault::None: break;
    case SetFault::EmptyName: return "Введите имя набора модов."_cp;
    case SetFault::LongName:
      return "Имя набора модов длиннее "_cp +
             base::counted(kMostSetName, "символа"_cp, "символов"_cp, "символов"_cp) + ".";
    case SetFault::NameCharacter:
      return "В имени набора модов не может быть управляющих символов."_cp;
    case SetFault::NameTaken: return "Набор модов "_cp + quoted + " уже есть."_cp;
    case SetFault::NoSuchSet: return "Набора модов "_cp + quoted + " нет."_cp;
    case SetFault::TooManySets:
      return "Наборов модов не может быть больше "_cp + std::to_string(kMostSets) +
             ": удалите ненужные."_cp;
    case SetFault::TooManyEntries:
      return "В наборе модов может быть не больше "_cp +
             base::counted(kMostSetEntries, "архива"_cp, "архивов"_cp, "архивов"_cp) + ".";
    case SetFault::FileTooLarge:
      return "Наборы модов не поместятся в файл "_cp + kSetsFile + ": он был бы больше "_cp +
             std::to_string(kSetsFileLimit >> 20) + " МБ. Удалите ненужные наборы модов."_cp;
    case SetFault::CodeUnknown:
      return "Набор модов не сохранён: код списка модов ещё не посчитан."_cp;
    case SetFault::NoMakeup: return "В буфере обмена нет состава модов."_cp;
    case SetFault::DamagedMakeup:
      return "Состав модов повреждён или неполон: набор модов не сохранён."_cp;
  }
  // Reached only without a fault, so sets dropped for room are told of only when the change
  // stands.
  if (change.dropped.empty()) return {};
  return "Чтобы хватило места, удалены самые старые наборы модов, сохранённые перед чужими "
         "списками: "_cp +
         setsCounted(change.dropped.size()) + ".";
}

void KeptSetsFile::readAgainIfChanged() {
  // The stamp is taken before the load: a write by another launcher in between then shows as a new
  // stamp next time. Taken after, it would mark old content as current. Two absent stamps compare
  // equal, so a file without one is not read again at each call.
  auto stamp = base::fileStamp(kSetsFile);
  if (read_ && stamp == stamp_) return;
  read_ = LoadSets();
  stamp_ = stamp;
  noted_ = false;
}

// The reference points into read_, which a later reading or a successful keep replaces; copy the
// sets to hold them longer.
const std::vector<KeptSet>& KeptSetsFile::sets() {
  readAgainIfChanged();
  return read_->sets;
}

std::string KeptSetsFile::takeNote() {
  readAgainIfChanged();
  // The exchange marks the note as taken and tells whether it was before; the next real read
  // clears the mark.
  return std::exchange(noted_, true) ? std::string() : SetsReadText(*read_);
}

KeptSetsFile::Kept KeptSetsFile::keep(SetsChange change) {
  readAgainIfChanged();
  if (change.fault != SetFault::None) return {false, SetsChangeText(change)};
  // A failed write returns before read_ is touched, so the sets in memory stay those last read.
  if (auto failed = SaveSets(change.sets, *read_)) return {false, *failed};
  // The file is this launcher's now, whole: what the read found damaged is gone with it.
  read_ = SetsRead{};
  read_->state = SetsFileState::Read;
  read_->sets = std::move(change.sets);
  // The stamp of this very write, so that the next call does not take it for another launcher's
  // and read the file again.
  stamp_ = base::fileStamp(kSetsFile);
  noted_ = true;
  // The sets were moved out above; the text needs only the fault, the name and the dropped names.
  return {true, SetsChangeText(change)};
}

// The checks run in order and the first fault is the one told. The size comes last, as it can be
// measured only with the set in place.
SetsChange KeepSet(std::vector<KeptSet> sets, std::string_view name, const std::vector<Mod>& list,
                   const Makeup& makeup) {
  SetsChange change{std::move(sets), SetFault::None, std::string(TypedSetName(name)), {}};
  if (SetFault fault = faultOfName(change.name); fault != SetFault::None)
    return refused(std::move(change), fault);
  if (named(change.sets, change.name) != change.sets.end())
    return refused(std::move(change), SetFault::NameTaken);
  // Refused at the limit itself, as one more set is to come; the list below may hold exactly its
  // limit.
  if (change.sets.size() >= kMostSets) return refused(std::move(change), SetFault::TooManySets);
  if (list.size() > kMostSetEntries) return refused(std::move(change), SetFault::TooManyEntries);
  KeptSet set{change.name, false, list, makeup};
  if (!Keepable(set)) return refused(std::move(change), SetFault::CodeUnknown);
  change.sets.push_back(std::move(set));
  if (tooLarge(change.sets)) {
    // The new set was added last, so taking off the last one restores the sets.
    change.sets.pop_back();
    return refused(std::move(change), SetFault::FileTooLarge);
  }
  return change;
}

std::string BeforeTheirsName(std::string_view computer, std::string_view date) {
  const std::string before = "Мои моды до "_cp, between = ", ";
  std::string when = lettersOnly(date);
  std::string who = lettersOnly(computer);
  // The computer's name gets what the fixed words and the date leave. Were the limit 40 and the
  // date 10 bytes, the words' 12 and 2 would leave 26, and the name 16. The inner minimums keep
  // the unsigned subtractions from wrapping below zero.
  std::size_t room = kMostSetName - std::min(kMostSetName, before.size() + between.size());
  who.resize(std::min(who.size(), room - std::min(room, when.size())));
  std::string name = before + std::string(TypedSetName(who)) + between + when;
  // Needed when the date alone overfills the room; a blank left at the cut is then dropped below.
  name.resize(std::min(name.size(), kMostSetName));
  return std::string(TypedSetName(name));
}

SetsChange KeepBeforeTheirs(std::vector<KeptSet> sets, std::string_view computer,
                            std::string_view date, const std::vector<Mod>& list,
                            const Makeup& makeup) {
  // Order, marks and code must all match; the same mods in another order are kept as a new set.
  if (const KeptSet* last = LastBeforeTheirs(sets);
      last && last->list == list && last->makeup.code == makeup.code) {
    std::string name = last->name;
    return {std::move(sets), SetFault::None, std::move(name), {}};
  }
  std::string name = UniqueSetName(sets, BeforeTheirsName(computer, date));
  SetsChange change{std::move(sets), SetFault::None, std::move(name), {}};
  if (list.size() > kMostSetEntries) return refused(std::move(change), SetFault::TooManyEntries);
  KeptSet set{change.name, true, list, makeup};
  if (!Keepable(set)) return refused(std::move(change), SetFault::CodeUnknown);
  // A copy, since the loop may erase several sets before it finds that there is still no room.
  std::vector<KeptSet> before = change.sets;
  change.sets.push_back(std::move(set));
  while (change.sets.size() > kMostSets || tooLarge(change.sets)) {
    // New sets go to the end, so the first marked one is the oldest. The search stops short of the
    // last, the set just added, which is thus never dropped for itself. Each pass erases one set
    // or refuses, so the loop ends.
    auto oldest = std::find_if(change.sets.begin(), change.sets.end() - 1,
                               [](const KeptSet& s) { return s.beforeTheirs; });
    if (oldest == change.sets.end() - 1) {
      // Noted before the sets are put back, when the count would no longer show it.
      bool many = change.sets.size() > kMostSets;
      change.sets = std::move(before);
      change.dropped.clear();
      return refused(std::move(change), many ? SetFault::TooManySets : SetFault::FileTooLarge);
    }
    // The name is copied first: the erase invalidates the iterator.
    change.dropped.push_back(oldest->name);
    change.sets.erase(oldest);
  }
  return change;
}

// Searches from the end, where the latest are. The pointer goes into the given vector and lasts
// only while that is unchanged; null when no set is marked.
const KeptSet* LastBeforeTheirs(const std::vector<KeptSet>& sets) {
  auto last =
      std::find_if(sets.rbegin(), sets.rend(), [](const KeptSet& s) { return s.beforeTheirs; });
  return last == sets.rend() ? nullptr : &*last;
}

// Changes the name alone: the set keeps its place and its beforeTheirs mark, so a renamed one can
// still be dropped for room or returned by LastBeforeTheirs.
SetsChange RenameSet(std::vector<KeptSet> sets, std::string_view name, std::string_view to) {
  SetsChange change{std::move(sets), SetFault::None, std::string(TypedSetName(name)), {}};
  auto set = named(change.sets, name);
  if (set == change.sets.end()) return refused(std::move(change), SetFault::NoSuchSet);
  std::string newName(TypedSetName(to));
  auto other = named(change.sets, newName);
  // From here on a refusal speaks of the new name; the one above, for a set not found, of the old.
  change.name = newName;
  if (SetFault fault = faultOfName(newName); fault != SetFault::None)
    return refused(std::move(change), fault);
  // Finding the set itself is no clash, so a rename may change only the letter case.
  if (other != change.sets.end() && other != set)
    return refused(std::move(change), SetFault::NameTaken);
  std::string old = std::exchange(set->name, newName);
  if (tooLarge(change.sets)) {
    set->name = old;
    return refused(std::move(change), SetFault::FileTooLarge);
  }
  return change;
}

SetsChange DeleteSet(std::vector<KeptSet> sets, std::string_view name) {
  SetsChange change{std::move(sets), SetFault::None, std::string(TypedSetName(name)), {}};
  auto set = named(change.sets, name);
  if (set == change.sets.end()) return refused(std::move(change), SetFault::NoSuchSet);
  // The stored spelling, which may differ in letter case from the name asked for.
  change.name = set->name;
  change.sets.erase(set);
  return change;
}

SetsChange KeepMakeup(std::vector<KeptSet> sets, std::string_view name, std::string_view text) {
  SetsChange change{std::move(sets), SetFault::None, std::string(TypedSetName(name)), {}};
  std::optional<PastedMakeup> pasted = ReadMakeup(text);
  if (!pasted) return refused(std::move(change), SetFault::NoMakeup);
  const std::vector<FileFacts>& archives = pasted->makeup.archives;
  // The emptiness test must come before archives[0] is read. Only the pasted name is folded, so
  // kGameArchive has to be in folded spelling itself.
  bool whole = pasted->intact && !archives.empty() && FoldCase(archives[0].file) == kGameArchive;
  for (std::size_t i = 1; whole && i < archives.size(); ++i) whole = listable(archives[i].file);
  if (!whole) return refused(std::move(change), SetFault::DamagedMakeup);
  // Cannot wrap below zero: a whole make-up has at least the game's archive, which is not counted
  // as an entry.
  if (archives.size() - 1 > kMostSetEntries)
    return refused(std::move(change), SetFault::TooManyEntries);
  // Named as LoadOrder names them: the code is the same whatever the letter case.
  std::vector<Mod> list;
  // The code is carried over from the paste, not computed here.
  Makeup makeup{pasted->makeup.code,
                {{kGameArchive, archives[0].size, archives[0].digest}},
                gameFiles(pasted->makeup.game)};
  for (std::size_t i = 1; i < archives.size(); ++i) {
    list.push_back({Cut(archives[i].file), true});
    // Keeps the two in step: the list's entry i - 1 is the make-up's archive i, after the game's
    // own at 0.
    makeup.archives.push_back({list.back().name + ".bfs", archives[i].size, archives[i].digest});
  }
  return KeepSet(std::move(change.sets), name, list, makeup);
}

std::string SetMakeupText(const KeptSet& set) { return MakeupText(set.makeup); }

std::string SetArchivesText(const KeptSet& set) {
  // The game's archive is not counted. The cast comes before the subtraction, so an empty make-up
  // gives -1, shown as 0, and not a huge unsigned number.
  long long n = static_cast<long long>(set.makeup.archives.size()) - 1;
  return base::counted(std::max(n, 0LL), "архив"_cp, "архива"_cp, "архивов"_cp);
}

// For a set of b, A, b and x, all checked, and a list of a, b, c: b and a come first, checked,
// then c unchecked. The second b finds its one place taken and is missing, as is x. The list's
// mods each come out exactly once, so the result is as long as the list.
ChosenSet ChooseSet(const KeptSet& set, const std::vector<Mod>& list) {
  // The list's places of each name, in the list's order; the n-th of the set takes the n-th.
  struct Named {
    std::vector<std::size_t> places;
    std::size_t taken = 0;
  };
  std::unordered_map<std::string, Named> names;
  for (std::size_t i = 0; i < list.size(); ++i) names[FoldCase(list[i].name)].places.push_back(i);
  ChosenSet chosen;
  std::vector<bool> placed(list.size(), false);
  for (const auto& entry : set.list) {
    auto name = names.find(FoldCase(entry.name));
    if (name == names.end() || name->second.taken == name->second.places.size()) {
      // An entry that the set has unchecked would not be loaded anyway, so its absence is not
      // told.
      if (entry.checked) chosen.missing.push_back(entry.name + ".bfs");
      continue;
    }
    std::size_t i = name->second.places[name->second.taken++];
    // The name in the list's spelling, the mark from the set.
    chosen.list.push_back({list[i].name, entry.checked});
    placed[i] = true;
  }
  for (std::size_t i = 0; i < list.size(); ++i)
    if (!placed[i]) chosen.list.push_back({list[i].name, false});
  return chosen;
}

std::string ChosenText(const KeptSet& set, const ChosenSet& chosen) {
  std::string text = "Список модов как в наборе «"_cp + set.name + "»."_cp;
  if (chosen.missing.empty()) return text;
  text += " В папке игры нет "_cp +
          base::counted(static_cast<long long>(chosen.missing.size()), "архива"_cp, "архивов"_cp,
                        "архивов"_cp) +
          ": ";
  // With 12 missing, 10 are named and the text ends in "и ещё 2"; with exactly 10 there is no such
  // tail.
  std::size_t shown = std::min(chosen.missing.size(), kMostNamed);
  for (std::size_t i = 0; i < shown; ++i) text += (i ? ", " : "") + chosen.missing[i];
  if (shown < chosen.missing.size())
    text += " и ещё "_cp + std::to_string(chosen.missing.size() - shown);
  return text + ".";
}

}  // namespace mods
