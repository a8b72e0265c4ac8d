// The mod-set code, computed off the window's thread. Each archive's digest is kept by its
// file name, size and last write, so a reorder or a check mark reads no archive again; the
// kept digests can be given at start and taken after each round, to keep them between runs.
// Built on base::Worker: a new request cancels the one in progress, and each answer is
// delivered once.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "base/worker.h"
#include "mods/digestfile.h"
#include "mods/makeup.h"

namespace mods {

struct CodeState {
  enum class Phase { Working, Done, Failed };
  // Why there is no code: an archive that cannot be read, one that kept changing while it was
  // read, or an error of the worker's own.
  enum class Failure { Unreadable, Changing, Error };
  Phase phase = Phase::Working;
  unsigned long request = 0;  // the request this state answers
  std::uint64_t bytesRead = 0, bytesToRead = 0;
  std::string code{};    // Done: "XXXX-XXXX"
  bool unsaved = false;  // Done: the "patch" file on disk names other files
  std::string failed{};  // Failed: the archive, or for an error its text
  Failure failure = Failure::Unreadable;
  // Done: the archives in load order with their sizes and digests; with the game's files, those
  // of them that exist and could be read.
  std::vector<FileFacts> archives{};
  bool withGame = false;
  std::vector<FileFacts> game{};
};

// Why a failed state has no code, in a few words: "нет доступа к x.bfs".
std::string CodeFailure(const CodeState& state);
// The status bar's text and tooltip for a state.
std::string CodeText(const CodeState& state);
std::string CodeTip(const CodeState& state);

class CodeWorker {
 public:
  using Answer = std::function<void(CodeState state)>;
  // Answers, Done or Failed, arrive on the worker's thread; an error of the worker's own is
  // a Failed state too.
  explicit CodeWorker(Answer answer);

  // Starts on the code of these files, in load order, and returns the request's number; with
  // the game's files, also on their digests (kGameFiles).
  unsigned long start(std::vector<std::string> files, bool withGame = false);
  // How far the latest request has read, as a Working state: for a moment after a start, the
  // figures of the request it cancelled.
  CodeState progress() const;

  // Digests to trust from the next request on, for files that still have these stamps.
  void trust(std::vector<KnownDigest> records);
  // The next request reads every file again, whatever digests were kept.
  void forget();
  // The digests kept after the last round that gave a code, of files that still have their
  // stamps then.
  std::vector<KnownDigest> digests() const;

 private:
  struct Request {
    std::vector<std::string> files;
    bool withGame;
  };
  struct Digests;  // what the step keeps between requests
  std::shared_ptr<Digests> digests_;
  base::Worker<Request, CodeState> worker_;
};

}  // namespace mods
