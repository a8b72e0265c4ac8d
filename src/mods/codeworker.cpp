#include "mods/codeworker.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <exception>
#include <functional>
#include <mutex>
#include <new>
#include <optional>
#include <span>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/cp1251.h"
#include "base/files.h"
#include "base/filestream.h"
#include "base/textlist.h"
#include "mods/mods.h"
#include "mods/modset.h"
#include "mods/xxh3.h"

namespace mods {

namespace {

// Small enough that a block read stays in the processor's cache for the hash.
constexpr std::size_t kBlock = 256 << 10;
// Two readers take the archives by turns, so that one's open and hash overlap the other's read.
// Up to this size an archive costs more to open than to read, and a disk seeks for each anyway;
// larger ones are paired only on a drive that reads without seeking, and otherwise read one
// at a time, for a disk to read each in one sweep.
constexpr std::uint64_t kSmallArchive = 4 << 20;
// Fewer small archives than this are read by one reader: a second costs more to start.
constexpr std::size_t kPairedFrom = 16;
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

// The digest kept for a file, while it still has the stamp it had when read.
template <class Known>
std::optional<std::uint64_t> knownDigest(const Known& known, const std::string& file,
                                         const base::FileStamp& stamp) {
  auto it = known.find(file);
  if (it == known.end() || it->second.stamp != stamp) return std::nullopt;
  return it->second.digest;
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
  // What reading an archive gave: its digest and the stamp it was read at, or why not.
  struct Read {
    std::optional<std::uint64_t> digest;
    bool changed = false;  // cut, grown or written while it was read
    base::FileStamp stamp{};
  };
  void run();
  void compute(const std::vector<std::string>& files, bool withGame);
  std::vector<std::optional<Read>> readArchives(const std::vector<Archive>& archives,
                                                const std::vector<std::uint64_t>& sizes,
                                                const std::vector<std::size_t>& toRead);
  // Thread-safe: each reader has a buffer of its own.
  Read digest(const std::string& file, std::vector<char>& buffer);
  Read read(const std::string& file, std::vector<char>& buffer);
  std::vector<FileFacts> gameFiles();
  Read headerDigest(const std::string& file);
  // Takes in the digests given since the last request.
  void takeTrusted(std::optional<std::vector<KnownDigest>> trusted, bool forget);
  // Keeps for digests() what is known of files that still have their stamps.
  void publish(const std::vector<std::string>& stamped);
  void fail(CodeState::Failure failure, const std::string& what);
  void update(const std::function<void(CodeState&)>& change);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<std::vector<std::string>> pending_;
  bool pendingGame_ = false;
  std::optional<std::vector<KnownDigest>> trusted_;
  bool forget_ = false;
  std::vector<KnownDigest> published_;
  unsigned long requested_ = 0;
  bool stop_ = false;
  std::atomic<bool> cancel_{false};
  std::atomic<std::uint64_t> bytesRead_{0};  // of the request in progress
  CodeState state_;
  // Used by the worker's thread alone.
  unsigned long current_ = 0;
  // Of whole files, and of base archives' header parts.
  std::unordered_map<std::string, Known> known_, knownHeaders_;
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

void CodeWorker::trust(std::vector<KnownDigest> records) {
  std::lock_guard lock(core_->mutex_);
  core_->trusted_ = std::move(records);
}

void CodeWorker::forget() {
  std::lock_guard lock(core_->mutex_);
  core_->forget_ = true;
  core_->trusted_.reset();
}

std::vector<KnownDigest> CodeWorker::digests() const {
  std::lock_guard lock(core_->mutex_);
  return core_->published_;
}

void CodeWorker::Core::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || pending_; });
    if (stop_) return;
    std::vector<std::string> files = std::move(*pending_);
    pending_.reset();
    bool withGame = pendingGame_;
    auto trusted = std::exchange(trusted_, std::nullopt);
    bool forget = std::exchange(forget_, false);
    current_ = requested_;
    cancel_ = false;
    state_ = CodeState{.request = current_};
    bytesRead_ = 0;
    lock.unlock();
    // Nothing may escape the thread, which would end the launcher; not even a failed report
    // of the error, short of memory.
    try {
      takeTrusted(std::move(trusted), forget);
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
  buffer_.resize(kBlock);  // at the first request, on the worker's thread
  std::vector<Archive> archives;
  std::vector<std::uint64_t> sizes;
  std::vector<std::size_t> toRead;
  std::uint64_t bytes = 0;
  for (const auto& file : files) {
    if (cancel_) return;
    auto stamp = base::fileStamp(file);
    if (!stamp) return fail(CodeState::Failure::Unreadable, file);
    auto known = knownDigest(known_, file, *stamp);
    archives.push_back({file, known.value_or(0)});
    sizes.push_back(stamp->size);
    if (!known) toRead.push_back(archives.size() - 1), bytes += stamp->size;
  }
  update([&](CodeState& s) { s.bytesToRead = bytes; });
  auto reads = readArchives(archives, sizes, toRead);
  if (cancel_) return;
  // The first archive in load order that gave no digest; the rest may not have been read.
  for (std::size_t k = 0; k < reads.size(); ++k) {
    if (!reads[k] || reads[k]->digest) continue;
    auto failure =
        reads[k]->changed ? CodeState::Failure::Changing : CodeState::Failure::Unreadable;
    return fail(failure, archives[toRead[k]].file);
  }
  for (std::size_t k = 0; k < reads.size(); ++k) {
    const Read& r = reads[k].value();  // with no failure, every archive was read
    std::size_t index = toRead[k];
    known_[archives[index].file] = {r.stamp, *r.digest};
    archives[index].digest = *r.digest;
    sizes[index] = r.stamp.size;  // as read, if read again
  }
  std::string code = SetCode(SetDigest(archives));
  bool unsaved = differsFromPatch(files);
  std::vector<FileFacts> facts;
  for (std::size_t i = 0; i < archives.size(); ++i)
    facts.push_back({archives[i].file, sizes[i], archives[i].digest});
  std::vector<FileFacts> game = withGame ? gameFiles() : std::vector<FileFacts>{};
  if (cancel_) return;
  publish(files);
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

// Reads the archives at these indexes into their slots: those that two readers take by turns
// first, then the rest one after another. No reader takes another archive once one gave no
// digest.
std::vector<std::optional<CodeWorker::Core::Read>> CodeWorker::Core::readArchives(
    const std::vector<Archive>& archives, const std::vector<std::uint64_t>& sizes,
    const std::vector<std::size_t>& toRead) {
  std::vector<std::size_t> paired, single;  // positions in toRead
  for (std::size_t k = 0; k < toRead.size(); ++k)
    (sizes[toRead[k]] <= kSmallArchive ? paired : single).push_back(k);
  bool pairLarge =
      single.size() >= 2 && base::readsWithoutSeeking(archives[toRead[single[0]]].file);
  if (pairLarge) {
    paired.insert(paired.end(), single.begin(), single.end());
    single.clear();
  } else if (paired.size() < kPairedFrom) {
    single.insert(single.begin(), paired.begin(), paired.end());
    paired.clear();
  }
  std::vector<std::optional<Read>> reads(toRead.size());
  std::atomic<bool> failed{false};
  auto take = [&](std::span<const std::size_t> queue, std::atomic<std::size_t>& next,
                  std::vector<char>& buffer) {
    try {
      for (std::size_t i; !failed && !cancel_ && (i = next++) < queue.size();) {
        auto& r = reads[queue[i]];
        r = digest(archives[toRead[queue[i]]].file, buffer);
        if (!r->digest) failed = true;
      }
    } catch (...) {
      failed = true;
      throw;
    }
  };
  std::atomic<std::size_t> nextPaired{0}, nextSingle{0};
  std::exception_ptr error;
  {
    std::jthread second;  // joined at the end of this block, also when the first reader throws
    if (!paired.empty())
      second = std::jthread([&] {
        try {
          std::vector<char> buffer(kBlock);
          take(paired, nextPaired, buffer);
        } catch (...) {
          error = std::current_exception();
        }
      });
    take(paired, nextPaired, buffer_);
  }
  if (error) std::rethrow_exception(error);
  take(single, nextSingle, buffer_);
  return reads;
}

// An archive's digest, read again while it changes under the reader: a read that did not see
// one content from start to end gives no digest.
CodeWorker::Core::Read CodeWorker::Core::digest(const std::string& file,
                                                std::vector<char>& buffer) {
  Read r;
  for (int attempt = 0; attempt < kReadTries && !cancel_; ++attempt) {
    r = read(file, buffer);
    if (!r.changed) break;
  }
  return r;
}

// Reads a whole archive. The digest holds for the stamp of the file as it was opened, and only
// when the file still had it at the end, with every byte of that size read.
CodeWorker::Core::Read CodeWorker::Core::read(const std::string& file, std::vector<char>& buffer) {
  base::FileReader reader(file);
  if (!reader.stamp()) return {};
  Xxh3 hash;
  std::uint64_t total = 0;
  for (;;) {
    auto n = reader.read(buffer);
    if (!n || cancel_) return {};
    if (*n == 0) break;
    hash.update({buffer.data(), *n});
    total += *n;
    bytesRead_ += *n;
  }
  if (total != reader.stamp()->size || !reader.unchanged())
    return {.digest = std::nullopt, .changed = true};
  return {hash.digest(), false, *reader.stamp()};
}

// The game's own files that exist and can be read: the exe by its whole content, the base
// archives, gigabytes each, by their header part.
std::vector<FileFacts> CodeWorker::Core::gameFiles() {
  std::vector<FileFacts> facts;
  for (const char* file : kGameFiles) {
    auto stamp = base::fileStamp(file);
    if (!stamp || cancel_) continue;
    bool base = IsBaseArchive(file);
    auto& known = base ? knownHeaders_ : known_;
    auto found = knownDigest(known, file, *stamp);
    if (!found) {
      Read r = base ? headerDigest(file) : digest(file, buffer_);
      if (r.digest && !r.changed) known[file] = {r.stamp, *r.digest};
      found = r.digest;
    }
    if (found) facts.push_back({file, stamp->size, *found});
  }
  return facts;
}

// The digest of a base archive's header part; changed when the file did not keep its stamp
// meanwhile, so that the digest is not kept.
CodeWorker::Core::Read CodeWorker::Core::headerDigest(const std::string& file) {
  base::FileReader reader(file);
  if (!reader.stamp()) return {};
  std::vector<char> head;
  std::uint64_t part = 12;  // until the first block tells the header's end
  for (bool first = true; head.size() < part; first = false) {
    auto n = reader.read(buffer_);
    if (!n || cancel_) return {};
    if (*n == 0) break;
    head.insert(head.end(), buffer_.begin(), buffer_.begin() + *n);
    if (first) part = HeaderPart(head, reader.stamp()->size);
  }
  head.resize(std::min<std::uint64_t>(head.size(), part));
  return {Xxh3::of({head.data(), head.size()}), !reader.unchanged(), *reader.stamp()};
}

void CodeWorker::Core::takeTrusted(std::optional<std::vector<KnownDigest>> trusted, bool forget) {
  if (forget) known_.clear(), knownHeaders_.clear();
  if (!trusted) return;
  for (auto& r : *trusted)
    (r.header ? knownHeaders_ : known_)[std::move(r.file)] = {r.stamp, r.digest};
}

// The files of this round were stamped as it began; any other is stamped now, and its digest
// dropped when it is gone or has changed since.
void CodeWorker::Core::publish(const std::vector<std::string>& stamped) {
  std::unordered_set<std::string_view> inRound(stamped.begin(), stamped.end());
  std::vector<KnownDigest> records;
  for (auto* known : {&known_, &knownHeaders_}) {
    std::erase_if(*known, [&](const auto& entry) {
      return !inRound.contains(entry.first) && base::fileStamp(entry.first) != entry.second.stamp;
    });
    for (const auto& [file, k] : *known)
      records.push_back({file, known == &knownHeaders_, k.stamp, k.digest});
  }
  std::lock_guard lock(mutex_);
  if (!cancel_) published_ = std::move(records);
}

// A cancelled request's state is left as it is: the next one replaces it.
void CodeWorker::Core::update(const std::function<void(CodeState&)>& change) {
  std::lock_guard lock(mutex_);
  if (!cancel_) change(state_);
}

}  // namespace mods
