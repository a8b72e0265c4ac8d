// The mod set's session: what the main window asks of the code's and the headers' workers for
// the list as shown, and their answers as events on the window's thread. It keeps what the
// window would otherwise have to: the latest request of each worker, what the make-up waits
// for, the pasted make-up, each mod's mark, and the requests held while the window is made.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "mods/codeworker.h"
#include "mods/digestfile.h"
#include "mods/headerworker.h"
#include "mods/makeup.h"
#include "mods/mods.h"

namespace mods {

// What the headers say of a checked mod.
struct Mark {
  bool read = false;
  int shared = 0;     // read: how many of the other checked mods share paths with it
  std::string error;  // not read: why
};

class Session {
 public:
  // Runs a task on the window's thread; any thread may call it.
  using Post = std::function<void(std::function<void()>)>;
  // What the window shows of the answers. Each runs on the window's thread, for the latest
  // request only.
  class View {
   public:
    virtual void codeStarted() = 0;                         // its progress may show
    virtual void codeAnswered(const CodeState& state) = 0;  // Done or Failed
    virtual void showMarks() = 0;                           // see mark()
    // The shown archive's files; an error of the whole request as its archive's.
    virtual void filesRead(const FilesView& view) = 0;
    // The code that a make-up waited for, Done or Failed: to copy, or to compare with theirs.
    virtual void makeupReady(const CodeState& state, const PastedMakeup* theirs) = 0;
    virtual void likedTheirs(const std::vector<Mod>& list) = 0;  // see likeTheirs()
    // The digests asked by digestFiles(): Done with each file's facts in the order asked, or
    // Failed.
    virtual void filesDigested(const CodeState& state) = 0;
    // A list made like theirs, or digests asked, that a newer request of the code overtook.
    virtual void overtaken() = 0;

   protected:
    ~View() = default;
  };
  // The view outlives the session.
  Session(Post post, View& view);
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // While held, requests wait; release() starts the latest of each.
  void hold() { held_ = true; }
  void release();

  // The list as shown changed: the code and the marks follow it. shown is the mod that the
  // files window shows, "" for none.
  void listChanged(const std::vector<Mod>& list, const std::string& shown);
  // The files window shows another mod: the marks and its files follow.
  void filesShown(const std::vector<Mod>& list, const std::string& shown);
  // The make-up of the list to copy, or to compare with a pasted one: the code again, with
  // the game's files.
  void copyMakeup(const std::vector<Mod>& list);
  void compareMakeup(const std::vector<Mod>& list, PastedMakeup theirs);
  // The list ordered and checked like another player's (LikeTheirs), once the digests of the
  // mods they load are read; a read that fails is a failed makeupReady, and the code follows the
  // list again. A change of the list before then drops it, and the view hears so.
  void likeTheirs(const std::vector<Mod>& list, Makeup theirs);
  // The digests of these files, read on the code's worker with the digests it keeps: the view
  // hears them (filesDigested), and then asks the code of its list again.
  void digestFiles(std::vector<std::string> files);

  // While on, every code comes with the game's files, as the players' window announces them;
  // turned on, the code is asked again.
  void withGame(bool on, const std::vector<Mod>& list);

  // The archives' digests kept between runs: trusted from the next request on, and written
  // after each code and here.
  void trustKeptDigests() { code_.trust(digestFile_.load()); }
  void keepDigests() { digestFile_.save(code_.digests()); }
  // The piece lists kept with the digests, and lists hashed since, kept there from now on: each
  // in the place of one of its name, for as long as its archive's digest stays.
  const std::vector<KnownPieces>& keptPieceLists() const { return digestFile_.pieces(); }
  void keepPieceLists(const std::vector<KnownPieces>& lists);
  // The code again, every archive read whatever digests were kept.
  void recount(const std::vector<Mod>& list);

  // How far the code has read, while it is computed.
  CodeState progress() const { return code_.progress(); }
  // The code of the latest answer, "" for none.
  const std::string& code() const { return shownCode_; }
  // A checked mod's mark by its name in the list; none before its header was read.
  const Mark* mark(const std::string& mod) const;
  // Whether the latest request of each worker has had its answer, held ones too.
  bool answered() const { return codeAnswered_ && headersAnswered_; }

 private:
  enum class MakeupUse { None, Copy, Compare, Like, Digests };
  void startCode(const std::vector<Mod>& list) { startCode(LoadOrder(list)); }
  void startCode(std::vector<std::string> files);
  void startHeaders(const std::vector<Mod>& list, const std::string& shown);
  void codeAnswered(CodeState state);
  void likeAnswered(const CodeState& state);
  void headersAnswered(base::Reply<HeaderAnswer> reply);
  // Posts an answer's handling, which is dropped once the session is gone.
  void later(std::function<void()> task);

  Post post_;
  View& view_;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  bool held_ = false;
  std::optional<std::pair<std::vector<std::string>, bool>> heldCode_;
  std::optional<HeaderRequest> heldHeaders_;
  HeaderRequest asked_;  // the latest request started
  unsigned long codeRequest_ = 0, headerRequest_ = 0;
  bool codeAnswered_ = true, headersAnswered_ = true;
  MakeupUse makeupUse_ = MakeupUse::None;
  bool withGame_ = false;
  PastedMakeup pasted_;
  std::vector<Mod> likeList_;  // Like: the list as it was asked
  Makeup likeTheirs_;
  std::string shownCode_;
  std::unordered_map<std::string, Mark> marks_;
  DigestFile digestFile_;
  // Last, so that they are gone, and deliver nothing, before what their answers use.
  CodeWorker code_;
  HeaderWorker headers_;
};

}  // namespace mods
