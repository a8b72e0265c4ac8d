// What joining a host takes once its make-up is known: the archives to fetch and their size,
// or only another order, from the comparison of the two make-ups; and the words of the
// players' window for it, the "Моды" column of the host's row and the join's question.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "lan/fetchmissing.h"
#include "mods/makeup.h"

namespace lan {

struct JoinNeeds {
  bool intact = false;         // their make-up read whole; a damaged one tells nothing more
  std::vector<Missing> fetch;  // the archives to fetch, as MissingOf gives them
  std::uint64_t bytes = 0;     // their size together, and with the refused ones
  int refused = 0;             // archives needed whose names no fetch takes
  bool order = false;          // the list made like theirs changes its order or check marks
  bool game = false;           // the game's own files differ
  // Whether a join may fetch and make the list like theirs: a whole make-up whose archives
  // can all be fetched, and something to do.
  bool fetchable() const { return intact && refused == 0 && (!fetch.empty() || order); }
};

// exists tells whether the folder holds a file of a name, as for MissingOf.
JoinNeeds NeedsOf(const mods::Makeup& mine, const mods::PastedMakeup& theirs,
                  const std::function<bool(const std::string&)>& exists);

// The "Моды" column of a host's row: «совпадают», «отличаются: порядок», «отличаются: нужно 3
// архива, 1,2 ГБ», and «версия игры» after either when the game's files differ.
std::string NeedsText(const JoinNeeds& needs);
// The question "Подключиться" asks of a host whose mods differ: «У <computer> другие моды:
// получить 3 архива (1,2 ГБ) и сделать список как у него?».
std::string JoinQuestion(std::string_view computer, const JoinNeeds& needs);

}  // namespace lan
