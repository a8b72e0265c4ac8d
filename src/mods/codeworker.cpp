#include "mods/codeworker.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/cp1251.h"
#include "base/error.h"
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

struct CodeWorker::Digests {
  // What reading an archive gave: its digest and the stamp it was read at, or why not.
  struct Read {
    std::optional<std::uint64_t> digest;
    bool changed = false;  // cut, grown or written while it was read
    base::FileStamp stamp{};
  };
  CodeState compute(const Request& request, const std::atomic<bool>& cancelled);
  std::vector<std::optional<Read>> readArchives(const std::vector<Archive>& archives,
                                                const std::vector<std::uint64_t>& sizes,
                                                const std::vector<std::size_t>& toRead);
  void readEarlier(const std::vector<Archive>& archives, const std::vector<std::size_t>& toRead,
                   std::vector<std::optional<Read>>& reads);
  // Thread-safe: each reader has a buffer of its own.
  Read digest(const std::string& file, std::vector<char>& buffer);
  Read read(const std::string& file, std::vector<char>& buffer);
  std::vector<FileFacts> gameFiles();
  Read headerDigest(const std::string& file);
  // Takes in the digests given since the last request.
  void takeTrusted();
  // Keeps for digests() what is known of files that still have their stamps.
  void publish(const std::vector<std::string>& stamped);

  // Of the request in progress; set while the step runs.
  const std::atomic<bool>* cancel = nullptr;
  bool cancelled() const { return *cancel; }
  std::atomic<std::uint64_t> bytesRead{0}, bytesToRead{0};
  // Used by the worker's thread alone. Of whole files, and of base archives' header parts.
  struct Known {
    base::FileStamp stamp;
    std::uint64_t digest;
  };
  std::unordered_map<std::string, Known> known, knownHeaders;
  std::vector<char> buffer;
  // What the window gives and takes, between requests.
  mutable std::mutex mutex;
  std::optional<std::vector<KnownDigest>> trusted;
  bool forgetAll = false;
  std::vector<KnownDigest> published;
};

namespace {

// The digest kept for a file, while it still has the stamp it had when read.
template <class Known>
std::optional<std::uint64_t> knownDigest(const Known& known, const std::string& file,
                                         const base::FileStamp& stamp) {
  auto it = known.find(file);
  if (it == known.end() || it->second.stamp != stamp) return std::nullopt;
  return it->second.digest;
}

CodeState failed(CodeState::Failure failure, std::string what) {
  return {.phase = CodeState::Phase::Failed, .failed = std::move(what), .failure = failure};
}

}  // namespace

CodeWorker::CodeWorker(Answer answer)
    : digests_(std::make_shared<Digests>()),
      worker_(
          [digests = digests_](Request& request, const std::atomic<bool>& cancelled) {
            return digests->compute(request, cancelled);
          },
          [answer = std::move(answer)](base::Reply<CodeState> reply) {
            CodeState state = reply.answer
                                  ? std::move(*reply.answer)
                                  : failed(CodeState::Failure::Error, base::errorText(reply.error));
            state.request = reply.request;
            answer(std::move(state));
          }) {}

unsigned long CodeWorker::start(std::vector<std::string> files, bool withGame) {
  return worker_.start({std::move(files), withGame});
}

void CodeWorker::trust(std::vector<KnownDigest> records) {
  std::lock_guard lock(digests_->mutex);
  // Kept as they are until a round publishes its own: a close before it saves them unchanged.
  digests_->published = records;
  digests_->trusted = std::move(records);
}

void CodeWorker::forget() {
  std::lock_guard lock(digests_->mutex);
  digests_->forgetAll = true;
  digests_->trusted.reset();
}

std::vector<KnownDigest> CodeWorker::digests() const {
  std::lock_guard lock(digests_->mutex);
  return digests_->published;
}

CodeState CodeWorker::progress() const {
  return {.bytesRead = digests_->bytesRead, .bytesToRead = digests_->bytesToRead};
}

CodeState CodeWorker::Digests::compute(const Request& request, const std::atomic<bool>& cancelled) {
  cancel = &cancelled;
  bytesRead = 0;
  bytesToRead = 0;
  takeTrusted();
  buffer.resize(kBlock);  // at the first request, on the worker's thread
  const auto& files = request.files;
  std::vector<Archive> archives;
  std::vector<std::uint64_t> sizes;
  std::vector<std::size_t> toRead;
  std::uint64_t bytes = 0;
  for (const auto& file : files) {
    if (cancelled) return {};
    auto stamp = base::fileStamp(file);
    if (!stamp) return failed(CodeState::Failure::Unreadable, file);
    auto digest = knownDigest(known, file, *stamp);
    archives.push_back({file, digest.value_or(0)});
    sizes.push_back(stamp->size);
    if (!digest) toRead.push_back(archives.size() - 1), bytes += stamp->size;
  }
  bytesToRead = bytes;
  auto reads = readArchives(archives, sizes, toRead);
  // The flag stays set from a cancel until the step returns: when it is clear now, no reader
  // stopped for it, and every slot before the first failure, or every slot, was read.
  if (cancelled) return {};
  for (std::size_t k = 0; k < reads.size(); ++k) {
    if (reads[k].value().digest) continue;
    auto failure =
        reads[k]->changed ? CodeState::Failure::Changing : CodeState::Failure::Unreadable;
    return failed(failure, archives[toRead[k]].file);
  }
  for (std::size_t k = 0; k < reads.size(); ++k) {
    const Read& r = reads[k].value();
    std::size_t index = toRead[k];
    known[archives[index].file] = {r.stamp, *r.digest};
    archives[index].digest = *r.digest;
    sizes[index] = r.stamp.size;  // as read, if read again
  }
  CodeState done{.phase = CodeState::Phase::Done, .bytesRead = bytesRead, .bytesToRead = bytes};
  done.code = SetCode(SetDigest(archives));
  done.unsaved = differsFromPatch(files);
  for (std::size_t i = 0; i < archives.size(); ++i)
    done.archives.push_back({archives[i].file, sizes[i], archives[i].digest});
  done.withGame = request.withGame;
  if (request.withGame) done.game = gameFiles();
  if (cancelled) return {};
  publish(files);
  return done;
}

// Reads the archives at these indexes into their slots: those that two readers take by turns
// first, then the rest one after another, each queue in load order. No reader takes another
// archive once one gave no digest; then the slots before the failed one that no reader took
// are read, so that the first slot without a digest is the first archive in load order that
// gives none.
std::vector<std::optional<CodeWorker::Digests::Read>> CodeWorker::Digests::readArchives(
    const std::vector<Archive>& archives, const std::vector<std::uint64_t>& sizes,
    const std::vector<std::size_t>& toRead) {
  auto small = [&](std::size_t k) { return sizes[toRead[k]] <= kSmallArchive; };
  std::vector<std::size_t> large;  // positions in toRead
  for (std::size_t k = 0; k < toRead.size(); ++k)
    if (!small(k)) large.push_back(k);
  bool pairLarge = large.size() >= 2 && base::readsWithoutSeeking(archives[toRead[large[0]]].file);
  bool pairSmall = pairLarge || toRead.size() - large.size() >= kPairedFrom;
  std::vector<std::size_t> paired, single;
  for (std::size_t k = 0; k < toRead.size(); ++k)
    ((small(k) ? pairSmall : pairLarge) ? paired : single).push_back(k);
  std::vector<std::optional<Read>> reads(toRead.size());
  std::atomic<bool> gaveNone{false};
  auto take = [&](std::span<const std::size_t> queue, std::atomic<std::size_t>& next,
                  std::vector<char>& buffer) {
    try {
      for (std::size_t i; !gaveNone && !cancelled() && (i = next++) < queue.size();) {
        auto& r = reads[queue[i]];
        r = digest(archives[toRead[queue[i]]].file, buffer);
        if (!r->digest) gaveNone = true;
      }
    } catch (...) {
      gaveNone = true;
      throw;
    }
  };
  std::atomic<std::size_t> nextPaired{0}, nextSingle{0};
  std::exception_ptr errors[2];  // the two readers'
  {
    std::jthread second;  // joined at the end of this block
    if (!paired.empty())
      second = std::jthread([&] {
        try {
          std::vector<char> own(kBlock);
          take(paired, nextPaired, own);
        } catch (...) {
          errors[1] = std::current_exception();
        }
      });
    try {
      take(paired, nextPaired, buffer);
    } catch (...) {
      errors[0] = std::current_exception();
    }
  }
  if (errors[0] && errors[1]) {
    std::string first = base::errorText(errors[0]), other = base::errorText(errors[1]);
    throw base::Error(first == other ? first : first + "; " + other);
  }
  for (const auto& error : errors)
    if (error) std::rethrow_exception(error);
  take(single, nextSingle, buffer);
  if (gaveNone) readEarlier(archives, toRead, reads);
  return reads;
}

void CodeWorker::Digests::readEarlier(const std::vector<Archive>& archives,
                                      const std::vector<std::size_t>& toRead,
                                      std::vector<std::optional<Read>>& reads) {
  std::size_t first = 0;
  while (first < reads.size() && (!reads[first] || reads[first]->digest)) ++first;
  for (std::size_t k = 0; k < first && !cancelled(); ++k) {
    if (reads[k]) continue;
    reads[k] = digest(archives[toRead[k]].file, buffer);
    if (!reads[k]->digest) first = k;
  }
}

// An archive's digest, read again while it changes under the reader: a read that did not see
// one content from start to end gives no digest.
CodeWorker::Digests::Read CodeWorker::Digests::digest(const std::string& file,
                                                      std::vector<char>& buffer) {
  Read r;
  for (int attempt = 0; attempt < kReadTries && !cancelled(); ++attempt) {
    r = read(file, buffer);
    if (!r.changed) break;
  }
  return r;
}

// Reads a whole archive. The digest holds for the stamp of the file as it was opened, and only
// when the file still had it at the end, with every byte of that size read.
CodeWorker::Digests::Read CodeWorker::Digests::read(const std::string& file,
                                                    std::vector<char>& buffer) {
  base::FileReader reader(file);
  if (!reader.stamp()) return {};
  Xxh3 hash;
  std::uint64_t total = 0;
  for (;;) {
    auto n = reader.read(buffer);
    if (!n || cancelled()) return {};
    if (*n == 0) break;
    hash.update({buffer.data(), *n});
    total += *n;
    bytesRead += *n;
  }
  if (total != reader.stamp()->size || !reader.unchanged())
    return {.digest = std::nullopt, .changed = true};
  return {hash.digest(), false, *reader.stamp()};
}

// The game's own files that exist and can be read: the exe by its whole content, the base
// archives, gigabytes each, by their header part.
std::vector<FileFacts> CodeWorker::Digests::gameFiles() {
  std::vector<FileFacts> facts;
  for (const char* file : kGameFiles) {
    auto stamp = base::fileStamp(file);
    if (!stamp || cancelled()) continue;
    bool base = IsBaseArchive(file);
    auto& kept = base ? knownHeaders : known;
    auto found = knownDigest(kept, file, *stamp);
    if (!found) {
      Read r = base ? headerDigest(file) : digest(file, buffer);
      if (r.digest && !r.changed) kept[file] = {r.stamp, *r.digest};
      found = r.digest;
    }
    if (found) facts.push_back({file, stamp->size, *found});
  }
  return facts;
}

// The digest of a base archive's header part; changed when the file did not keep its stamp
// meanwhile, so that the digest is not kept.
CodeWorker::Digests::Read CodeWorker::Digests::headerDigest(const std::string& file) {
  base::FileReader reader(file);
  if (!reader.stamp()) return {};
  std::vector<char> head;
  std::uint64_t part = 12;  // until the first block tells the header's end
  for (bool first = true; head.size() < part; first = false) {
    auto n = reader.read(buffer);
    if (!n || cancelled()) return {};
    if (*n == 0) break;
    head.insert(head.end(), buffer.begin(), buffer.begin() + *n);
    if (first) part = HeaderPart(head, reader.stamp()->size);
  }
  head.resize(std::min<std::uint64_t>(head.size(), part));
  return {Xxh3::of({head.data(), head.size()}), !reader.unchanged(), *reader.stamp()};
}

void CodeWorker::Digests::takeTrusted() {
  std::optional<std::vector<KnownDigest>> given;
  {
    std::lock_guard lock(mutex);
    given = std::exchange(trusted, std::nullopt);
    if (std::exchange(forgetAll, false)) known.clear(), knownHeaders.clear();
  }
  if (!given) return;
  for (auto& r : *given) (r.header ? knownHeaders : known)[std::move(r.file)] = {r.stamp, r.digest};
}

// The files of this round were stamped as it began; any other is stamped now, and its digest
// dropped when it is gone or has changed since.
void CodeWorker::Digests::publish(const std::vector<std::string>& stamped) {
  std::unordered_set<std::string_view> inRound(stamped.begin(), stamped.end());
  std::vector<KnownDigest> records;
  for (auto* kept : {&known, &knownHeaders}) {
    std::erase_if(*kept, [&](const auto& entry) {
      return !inRound.contains(entry.first) && base::fileStamp(entry.first) != entry.second.stamp;
    });
    for (const auto& [file, k] : *kept)
      records.push_back({file, kept == &knownHeaders, k.stamp, k.digest});
  }
  std::lock_guard lock(mutex);
  if (!cancelled()) published = std::move(records);
}

}  // namespace mods
