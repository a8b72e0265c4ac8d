/*
 * Passes the window's requests to two workers and hands their answers back to the view. A request
 * marks its worker unanswered, and the number that the worker returns is kept; later() brings the
 * answer to the window's thread, where one with another number is dropped. makeupUse_ tells what
 * the next code answer is for: codeAnswered reads it to choose between the shown code, a list made
 * like theirs and bare digests.
 */
#include "mods/session.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "base/error.h"
#include "mods/liketheirs.h"

namespace mods {

Session::Session(Post post, View& view)
    : post_(std::move(post)),
      view_(view),
      code_([this](CodeState state) {
        later([this, state = std::move(state)]() mutable { codeAnswered(std::move(state)); });
      }),
      headers_([this](base::Reply<HeaderAnswer> reply) {
        later([this, reply = std::move(reply)]() mutable { headersAnswered(std::move(reply)); });
      }) {}

// The workers deliver on their own thread while the session lives (base::Worker), and the
// task runs on the window's thread, where the session may be gone by then.
void Session::later(std::function<void()> task) {
  // The task holds only a weak_ptr: a shared one would keep alive_ going in the queue, and the
  // test would pass with the session gone.
  post_([alive = std::weak_ptr<int>(alive_), task = std::move(task)] {
    if (!alive.expired()) task();
  });
}

void Session::release() {
  held_ = false;
  // Straight to the worker, not through startCode, which would drop a waiting Like or Digests and
  // tell the view of the start twice.
  if (heldCode_) {
    auto [files, withGame] = std::move(*heldCode_);
    heldCode_.reset();
    codeRequest_ = code_.start(std::move(files), withGame);
  }
  if (heldHeaders_) {
    asked_ = std::move(*heldHeaders_);
    heldHeaders_.reset();
    headerRequest_ = headers_.start(asked_);
  }
}

void Session::listChanged(const std::vector<Mod>& list, const std::string& shown) {
  startCode(list);
  startHeaders(list, shown);
}

void Session::filesShown(const std::vector<Mod>& list, const std::string& shown) {
  startHeaders(list, shown);
}

void Session::copyMakeup(const std::vector<Mod>& list) {
  // Set before startCode, which asks for the game's files when a use is set.
  makeupUse_ = MakeupUse::Copy;
  startCode(list);
}

void Session::compareMakeup(const std::vector<Mod>& list, PastedMakeup theirs) {
  pasted_ = std::move(theirs);
  makeupUse_ = MakeupUse::Compare;
  startCode(list);
}

void Session::withGame(bool on, const std::vector<Mod>& list) {
  withGame_ = on;
  if (on) startCode(list);
}

void Session::likeTheirs(const std::vector<Mod>& list, Makeup theirs) {
  startCode(LikeTheirsFiles(list, theirs));
  // Only after startCode, which takes a Like already set for one overtaken: set earlier, the
  // request would cancel itself.
  makeupUse_ = MakeupUse::Like;
  likeList_ = list;
  likeTheirs_ = std::move(theirs);
}

void Session::digestFiles(std::vector<std::string> files) {
  startCode(std::move(files));
  makeupUse_ = MakeupUse::Digests;
}

void Session::recount(const std::vector<Mod>& list) {
  code_.forget();
  startCode(list);
}

const Mark* Session::mark(const std::string& mod) const {
  auto it = marks_.find(mod);
  return it == marks_.end() ? nullptr : &it->second;
}

// Any request of the code overtakes a list made like theirs, or digests, that wait for theirs.
void Session::startCode(std::vector<std::string> files) {
  if (makeupUse_ == MakeupUse::Like || makeupUse_ == MakeupUse::Digests) {
    makeupUse_ = MakeupUse::None;
    view_.overtaken();
  }
  // Worked out after a waiting Like or Digests is dropped, so just Copy and Compare bring the
  // game's files in by themselves.
  bool withGame = withGame_ || makeupUse_ != MakeupUse::None;
  codeAnswered_ = false;
  if (held_)
    heldCode_.emplace(std::move(files), withGame);
  else
    codeRequest_ = code_.start(std::move(files), withGame);
  view_.codeStarted();
}

void Session::startHeaders(const std::vector<Mod>& list, const std::string& shown) {
  HeaderRequest request{.game = {std::begin(kGameArchives), std::end(kGameArchives)},
                        .mods = {},
                        .listed = {},
                        .shown = shown.empty() ? "" : shown + ".bfs"};
  for (const auto& mod : list) {
    request.listed.push_back(mod.name + ".bfs");
    if (mod.checked) request.mods.push_back(mod.name + ".bfs");
  }
  headersAnswered_ = false;
  if (held_) return void(heldHeaders_ = std::move(request));
  // The names are kept, since headersAnswered marks them when the reply is only an error.
  asked_ = request;
  headerRequest_ = headers_.start(std::move(request));
}

void Session::keepPieceLists(const std::vector<KnownPieces>& lists) {
  std::vector<KnownPieces> kept = lists;
  // An old list stays unless a new one has its file name: with a and b kept, and b and c given,
  // the result is b, c, a.
  for (const auto& old : digestFile_.pieces())
    if (std::none_of(lists.begin(), lists.end(), [&](const auto& l) { return l.file == old.file; }))
      kept.push_back(old);
  digestFile_.save(code_.digests(), std::move(kept));
}

void Session::codeAnswered(CodeState state) {
  if (state.request != codeRequest_) return;  // overtaken by a newer request
  codeAnswered_ = true;
  // Before the phase is looked at, so digests are saved after a failed code too.
  keepDigests();
  // Its code is that of other files than the list's.
  if (makeupUse_ == MakeupUse::Like) return likeAnswered(state);
  if (makeupUse_ == MakeupUse::Digests) {
    makeupUse_ = MakeupUse::None;
    return view_.filesDigested(state);
  }
  shownCode_ = state.phase == CodeState::Phase::Done ? state.code : "";
  view_.codeAnswered(state);
  // Cleared before makeupReady is called, so a make-up asked from within it keeps its use.
  MakeupUse use = std::exchange(makeupUse_, MakeupUse::None);
  if (use != MakeupUse::None)
    view_.makeupReady(state, use == MakeupUse::Compare ? &pasted_ : nullptr);
}

void Session::likeAnswered(const CodeState& state) {
  // Cleared first, or the startCode below would tell the view that this list was overtaken.
  makeupUse_ = MakeupUse::None;
  if (state.phase == CodeState::Phase::Done)
    return view_.likedTheirs(LikeTheirs(likeList_, state.archives, likeTheirs_));
  view_.makeupReady(state, nullptr);
  startCode(likeList_);
}

// A request that failed as a whole (short of memory) marks every mod it asked about, and the
// shown archive, with its error.
void Session::headersAnswered(base::Reply<HeaderAnswer> reply) {
  if (reply.request != headerRequest_) return;
  headersAnswered_ = true;
  marks_.clear();
  if (reply.error) {
    std::string error = base::errorText(reply.error);
    for (const auto& file : asked_.mods) marks_[Cut(file)] = {false, 0, error};
    view_.showMarks();
    if (!asked_.shown.empty()) view_.filesRead({{asked_.shown, nullptr, error}, {}, 0, {}, {}});
    return;
  }
  const HeaderAnswer& answer = *reply.answer;
  for (std::size_t i = 0; i < answer.mods.size(); ++i) {
    const Header& h = answer.mods[i];
    // shared runs parallel to mods, and Cut gives the name that mark() is asked by.
    marks_[Cut(h.file)] = {h.listing != nullptr, answer.shared[i], h.error};
  }
  view_.showMarks();
  if (answer.shown) view_.filesRead(*answer.shown);
}

}  // namespace mods
