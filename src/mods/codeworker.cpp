#include "mods/codeworker.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <unordered_map>

#include "base/cp1251.h"
#include "base/files.h"
#include "base/filestream.h"
#include "base/textlist.h"
#include "mods/mods.h"
#include "mods/modset.h"
#include "mods/xxh3.h"

namespace mods {

namespace {

constexpr std::size_t kBlock = 1 << 20;
// An archive that changes while it is read is read again, this many times in all.
constexpr int kReadTries = 3;

// The most bytes a "patch" naming these files can have: four for each character in the widest
// encoding (a UTF-8 sequence or a UTF-16 pair stands for one), a CR LF after each name, and a
// byte-order mark. A larger file names other files, and is not read at all.
std::uint64_t largestPatch(const std::vector<std::string>& files) {
  std::uint64_t chars = 0;
  for (const auto& file : files) chars += file.size() + 2;
  return 4 * chars + 4;
}

// Whether "patch" on disk names other files than these, so that the list is not saved.
bool differsFromPatch(const std::vector<std::string>& files) {
  auto stamp = base::fileStamp(kPatchFile);
  if (!stamp || stamp->size > largestPatch(files)) return true;
  try {
    return base::loadLines(kPatchFile) != files;
  } catch (const base::Error&) {
    return true;
  }
}

// The words for an error that stopped the worker.
std::string errorText(std::exception_ptr error) {
  try {
    std::rethrow_exception(error);
  } catch (const std::bad_alloc&) {
    return "не хватает памяти"_cp;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
  }
  return "неизвестная ошибка"_cp;
}

}  // namespace

std::string CodeFailure(const CodeState& state) {
  switch (state.failure) {
    case CodeState::Failure::Unreadable: return "нет доступа к "_cp + state.failed;
    case CodeState::Failure::Changing: return "меняется "_cp + state.failed;
    case CodeState::Failure::Error: return "ошибка: "_cp + state.failed;
  }
  return state.failed;
}

std::string CodeText(const CodeState& state) {
  switch (state.phase) {
    case CodeState::Phase::Done: return "Моды: "_cp + state.code + (state.unsaved ? " *" : "");
    case CodeState::Phase::Failed: return "Моды: "_cp + CodeFailure(state);
    case CodeState::Phase::Working: break;
  }
  std::string text = "Моды: …"_cp;
  if (state.bytesToRead == 0) return text;
  // An archive that grew since it was measured would read past 100%.
  auto percent = std::min<std::uint64_t>(100, state.bytesRead * 100 / state.bytesToRead);
  return text + " " + std::to_string(percent) + "%";
}

std::string CodeTip(const CodeState& state) {
  using F = CodeState::Failure;
  switch (state.phase) {
    case CodeState::Phase::Done:
      return state.unsaved ? "Список не сохранён"_cp : "Код набора модов. Щелчок копирует его"_cp;
    case CodeState::Phase::Failed:
      switch (state.failure) {
        case F::Unreadable: return "Архив не читается: "_cp + state.failed;
        case F::Changing:
          return "Архив меняется, пока его читают: "_cp + state.failed +
                 ". «Обновить» подсчитает код снова"_cp;
        case F::Error: return "Код набора модов не подсчитан: "_cp + state.failed;
      }
      break;
    case CodeState::Phase::Working: break;
  }
  return "Идёт подсчёт кода набора модов"_cp;
}

struct CodeWorker::Core {
  struct Known {
    base::FileStamp stamp;
    std::uint64_t digest;
  };
  // What reading an archive gave: its digest, or why not.
  struct Read {
    std::optional<std::uint64_t> digest;
    bool changed = false;  // cut, grown or written while it was read
  };
  void run();
  void compute(const std::vector<std::string>& files, bool withGame);
  std::optional<std::uint64_t> digest(const std::string& file, CodeState::Failure& failure);
  Read read(const std::string& file);
  std::vector<FileFacts> gameFiles();
  // The digest kept for a file, while it still has the stamp it had when read.
  std::optional<std::uint64_t> knownDigest(const std::string& file,
                                           const base::FileStamp& stamp) const;
  std::optional<std::uint64_t> headerDigest(const std::string& file, std::uint64_t size);
  void fail(CodeState::Failure failure, const std::string& what);
  void update(const std::function<void(CodeState&)>& change);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<std::vector<std::string>> pending_;
  bool pendingGame_ = false;
  unsigned long requested_ = 0;
  bool stop_ = false;
  std::atomic<bool> cancel_{false};
  std::atomic<std::uint64_t> bytesRead_{0};  // of the request in progress
  CodeState state_;
  // Used by the worker's thread alone.
  unsigned long current_ = 0;
  std::unordered_map<std::string, Known> known_;
  std::vector<char> buffer_;
};

CodeWorker::CodeWorker() : core_(std::make_shared<Core>()) {}

CodeWorker::~CodeWorker() {
  {
    std::lock_guard lock(core_->mutex_);
    core_->stop_ = true;
  }
  core_->cancel_ = true;
  core_->wake_.notify_one();
  if (thread_.joinable()) thread_.detach();
}

unsigned long CodeWorker::start(std::vector<std::string> files, bool withGame) {
  std::lock_guard lock(core_->mutex_);
  core_->pending_ = std::move(files);
  core_->pendingGame_ = withGame;
  core_->cancel_ = true;
  if (!thread_.joinable()) thread_ = std::thread([core = core_] { core->run(); });
  core_->wake_.notify_one();
  return ++core_->requested_;
}

CodeState CodeWorker::state() const {
  std::lock_guard lock(core_->mutex_);
  CodeState state = core_->state_;
  state.bytesRead = core_->bytesRead_;
  return state;
}

void CodeWorker::Core::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || pending_; });
    if (stop_) return;
    std::vector<std::string> files = std::move(*pending_);
    pending_.reset();
    bool withGame = pendingGame_;
    current_ = requested_;
    cancel_ = false;
    state_ = CodeState{.request = current_};
    bytesRead_ = 0;
    lock.unlock();
    // Nothing may escape the thread, which would end the launcher; not even a failed report
    // of the error, short of memory.
    try {
      compute(files, withGame);
    } catch (...) {
      try {
        fail(CodeState::Failure::Error, errorText(std::current_exception()));
      } catch (...) {
      }
    }
    lock.lock();
  }
}

void CodeWorker::Core::compute(const std::vector<std::string>& files, bool withGame) {
  std::vector<Archive> archives;
  std::vector<std::uint64_t> sizes;
  std::vector<std::size_t> toRead;
  std::uint64_t bytes = 0;
  for (const auto& file : files) {
    if (cancel_) return;
    auto stamp = base::fileStamp(file);
    if (!stamp) return fail(CodeState::Failure::Unreadable, file);
    auto known = knownDigest(file, *stamp);
    archives.push_back({file, known.value_or(0)});
    sizes.push_back(stamp->size);
    if (!known) toRead.push_back(archives.size() - 1), bytes += stamp->size;
  }
  update([&](CodeState& s) { s.bytesToRead = bytes; });
  for (std::size_t index : toRead) {
    auto failure = CodeState::Failure::Unreadable;
    auto found = digest(archives[index].file, failure);
    if (cancel_) return;
    if (!found) return fail(failure, archives[index].file);
    archives[index].digest = *found;
    sizes[index] = known_.at(archives[index].file).stamp.size;  // as read, if read again
  }
  std::string code = SetCode(SetDigest(archives));
  bool unsaved = differsFromPatch(files);
  std::vector<FileFacts> facts;
  for (std::size_t i = 0; i < archives.size(); ++i)
    facts.push_back({archives[i].file, sizes[i], archives[i].digest});
  std::vector<FileFacts> game = withGame ? gameFiles() : std::vector<FileFacts>{};
  if (cancel_) return;
  update([&](CodeState& s) {
    s.phase = CodeState::Phase::Done;
    s.code = code;
    s.unsaved = unsaved;
    s.archives = std::move(facts);
    s.withGame = withGame;
    s.game = std::move(game);
  });
}

void CodeWorker::Core::fail(CodeState::Failure failure, const std::string& what) {
  update([&](CodeState& s) {
    s.phase = CodeState::Phase::Failed;
    s.failure = failure;
    s.failed = what;
  });
}

// An archive's digest, read again while it changes under the reader: a read that did not see
// one content from start to end gives no digest.
std::optional<std::uint64_t> CodeWorker::Core::digest(const std::string& file,
                                                      CodeState::Failure& failure) {
  for (int attempt = 0; attempt < kReadTries && !cancel_; ++attempt) {
    Read r = read(file);
    failure = r.changed ? CodeState::Failure::Changing : CodeState::Failure::Unreadable;
    if (!r.changed) return r.digest;
  }
  return std::nullopt;
}

// Reads a whole archive. The digest is kept under the stamp of the file as it was opened, and
// only when the file still had it at the end, with every byte of that size read.
CodeWorker::Core::Read CodeWorker::Core::read(const std::string& file) {
  base::FileReader reader(file);
  if (!reader.stamp()) return {};
  buffer_.resize(kBlock);
  Xxh3 hash;
  std::uint64_t total = 0;
  for (;;) {
    auto n = reader.read(buffer_);
    if (!n || cancel_) return {};
    if (*n == 0) break;
    hash.update({buffer_.data(), *n});
    total += *n;
    bytesRead_ += *n;
  }
  if (total != reader.stamp()->size || !reader.unchanged())
    return {.digest = std::nullopt, .changed = true};
  known_[file] = {*reader.stamp(), hash.digest()};
  return {hash.digest()};
}

// The game's own files that exist and can be read: the exe by its whole content, the base
// archives, gigabytes each, by their header part.
std::vector<FileFacts> CodeWorker::Core::gameFiles() {
  std::vector<FileFacts> facts;
  for (const char* file : kGameFiles) {
    auto stamp = base::fileStamp(file);
    if (!stamp || cancel_) continue;
    auto failure = CodeState::Failure::Unreadable;
    bool base = IsBaseArchive(file);
    auto found = base ? headerDigest(file, stamp->size) : knownDigest(file, *stamp);
    if (!found && !base) found = digest(file, failure);
    if (found) facts.push_back({file, stamp->size, *found});
  }
  return facts;
}

std::optional<std::uint64_t> CodeWorker::Core::headerDigest(const std::string& file,
                                                            std::uint64_t size) {
  base::FileReader reader(file);
  if (!reader.stamp()) return std::nullopt;
  buffer_.resize(kBlock);
  std::vector<char> head;
  std::uint64_t part = 12;  // until the first block tells the header's end
  for (bool first = true; head.size() < part; first = false) {
    auto n = reader.read(buffer_);
    if (!n || cancel_) return std::nullopt;
    if (*n == 0) break;
    head.insert(head.end(), buffer_.begin(), buffer_.begin() + *n);
    if (first) part = HeaderPart(head, size);
  }
  head.resize(std::min<std::uint64_t>(head.size(), part));
  return Xxh3::of({head.data(), head.size()});
}

std::optional<std::uint64_t> CodeWorker::Core::knownDigest(const std::string& file,
                                                           const base::FileStamp& stamp) const {
  auto it = known_.find(file);
  if (it == known_.end() || it->second.stamp != stamp) return std::nullopt;
  return it->second.digest;
}

// A cancelled request's state is left as it is: the next one replaces it.
void CodeWorker::Core::update(const std::function<void(CodeState&)>& change) {
  std::lock_guard lock(mutex_);
  if (!cancel_) change(state_);
}

}  // namespace mods
