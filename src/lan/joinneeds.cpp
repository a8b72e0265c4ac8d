/*
 * Turns the comparison of two make-ups into what a join needs, then into the window's words.
 * NeedsOf takes the archives to fetch from MissingOf and walks the same rows again for the total
 * size, refused names, order and game differences. NeedsText and JoinQuestion read only the
 * resulting JoinNeeds.
 */
#include "lan/joinneeds.h"

#include "base/cp1251.h"
#include "base/plural.h"
#include "mods/archivename.h"
#include "mods/mods.h"
#include "mods/modset.h"

namespace lan {

namespace {

std::string archives(std::size_t n) {
  return base::counted(static_cast<long long>(n), "архив"_cp, "архива"_cp, "архивов"_cp);
}

// MissingOf leaves unfit names out of fetch, so adding the refused ones counts no archive twice.
std::size_t needed(const JoinNeeds& needs) {
  return needs.fetch.size() + static_cast<std::size_t>(needs.refused);
}

}  // namespace

JoinNeeds NeedsOf(const mods::Makeup& mine, const mods::PastedMakeup& theirs,
                  const std::function<bool(const std::string&)>& exists) {
  JoinNeeds needs;
  needs.intact = theirs.intact;
  if (!needs.intact) return needs;
  std::vector<mods::CompareRow> rows = mods::CompareMakeups(mine, theirs.makeup);
  needs.fetch = MissingOf(rows, theirs.makeup, exists).archives;
  for (const auto& row : rows) {
    // Another patch1.bfs is another version of the game, which no fetch brings.
    if (row.gameFile || mods::FoldCase(row.file) == mods::kGameArchive) {
      needs.game = needs.game || row.difference != mods::Difference::Same;
      continue;
    }
    switch (row.difference) {
      case mods::Difference::OnlyTheirs:
      case mods::Difference::Content: {
        // row.theirs counts from 1, so row.theirs 3 is archives[2].
        const mods::FileFacts& facts = theirs.makeup.archives[row.theirs - 1];
        // The sum stops at UINT64_MAX instead of wrapping round to a small size: with 10 left
        // below the limit, an archive of 20 sets it to the limit.
        needs.bytes = facts.size > UINT64_MAX - needs.bytes ? UINT64_MAX : needs.bytes + facts.size;
        if (mods::ArchiveNameFault(facts.file) != mods::NameFault::None) ++needs.refused;
        break;
      }
      // An archive that only this player has needs no fetch, but the list still has to change to
      // be like theirs.
      case mods::Difference::OnlyMine:
      case mods::Difference::Place: needs.order = true; break;
      case mods::Difference::Same:
      case mods::Difference::Version: break;
    }
  }
  return needs;
}

std::string NeedsText(const JoinNeeds& needs) {
  if (!needs.intact) return "отличаются: состав повреждён"_cp;
  std::string parts;
  auto add = [&](const std::string& part) { parts += (parts.empty() ? "" : "; ") + part; };
  // Order is named only when no archive is needed. Plural form 0 takes the singular verb: "нужен 1
  // архив", but "нужно 3 архива".
  if (std::size_t n = needed(needs); n > 0)
    add((base::pluralForm(static_cast<long long>(n)) == 0 ? "нужен "_cp : "нужно "_cp) +
        archives(n) + ", " + SizeText(needs.bytes));
  else if (needs.order)
    add("порядок"_cp);
  if (needs.game) add("версия игры"_cp);
  return parts.empty() ? "совпадают"_cp : "отличаются: "_cp + parts;
}

std::string JoinQuestion(std::string_view computer, const JoinNeeds& needs) {
  std::string get;
  // When only the order differs, get stays empty and the question goes straight to making the list
  // alike.
  if (std::size_t n = needed(needs); n > 0)
    get = "получить "_cp + archives(n) + " (" + SizeText(needs.bytes) + ") и "_cp;
  return "У "_cp + std::string(computer) + " другие моды: "_cp + get +
         "сделать список как у него?"_cp;
}

}  // namespace lan
