/*
 * Works out which archives another player has and this computer lacks or holds differently,
 * fetches them one by one on a worker's thread, and words the progress and the outcome in Russian.
 * MissingOf makes the list that start takes; run then checks the disk's room, sets aside each
 * archive to be replaced, fetches the new one, and puts the old one back if that fails. The worker
 * and its owner meet in Shared, whose mutex guards the latest news and the running mark. News and
 * the result reach the window through the post function, where NewsText and FetchEndText can word
 * them.
 */
#include "lan/fetchmissing.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <unordered_set>
#include <utility>

#include "base/cp1251.h"
#include "base/files.h"
#include "base/plural.h"
#include "lan/beacon.h"
#include "lan/partial.h"
#include "lan/piecefetch.h"
#include "lan/share.h"
#include "mods/archivename.h"
#include "mods/modset.h"

namespace lan {

std::string OldModsFolder() { return "Старые моды"_cp; }

MissingList MissingOf(const std::vector<mods::CompareRow>& rows, const mods::Makeup& theirs,
                      const std::function<bool(const std::string&)>& exists) {
  MissingList missing;
  std::unordered_set<std::string> taken;  // a second of a name would replace the first
  for (const auto& row : rows) {
    bool wanted = row.difference == mods::Difference::OnlyTheirs ||
                  row.difference == mods::Difference::Content;
    // row.theirs counts from 1, with less than 1 for no archive of theirs, so both bounds are
    // checked before it becomes an index.
    if (!wanted || row.gameFile || row.theirs < 1 ||
        static_cast<std::size_t>(row.theirs) > theirs.archives.size())
      continue;
    const mods::FileFacts& facts = theirs.archives[row.theirs - 1];
    // The game's own archives are never fetched, by design; other names no file may have.
    if (auto fault = mods::ArchiveNameFault(facts.file); fault != mods::NameFault::None) {
      // A game archive is passed over silently; the other unfit names are counted, so that the end
      // text can tell of them.
      if (fault != mods::NameFault::GameArchive) ++missing.unfit;
      continue;
    }
    // Names that differ in case alone count as one, and the first row wins.
    if (!taken.insert(mods::FoldCase(facts.file)).second) continue;
    // An archive here that the make-up leaves out (an unchecked mod) is replaced too.
    bool replaces = row.difference == mods::Difference::Content || exists(facts.file);
    // An empty replaces means that there is nothing to set aside before the fetch.
    missing.archives.push_back({facts, replaces ? row.file : std::string()});
  }
  return missing;
}

// Divides by 1024 until the value is below 1024 or the unit is ГБ, the largest: 1572864 bytes
// become 1536 КБ, then "1,5 МБ".
std::string SizeText(std::uint64_t bytes) {
  if (bytes < 1024) return std::to_string(bytes) + " байт"_cp;
  std::string unit = "КБ"_cp;
  double value = static_cast<double>(bytes) / 1024;
  for (std::string next : {"МБ"_cp, "ГБ"_cp}) {
    if (value < 1024) break;
    value /= 1024;
    unit = next;
  }
  char text[32];
  std::snprintf(text, sizeof text, "%.1f", value);
  std::string shown = text;
  for (char& c : shown)
    if (c == '.') c = ',';
  return shown + " " + unit;
}

// Returns an empty string when the archives fit. With the disk's state unknown, the limit on the
// sum is still checked, but not the room.
std::string SpaceFault(const std::vector<Missing>& archives, std::optional<base::DiskSpace> disk) {
  constexpr std::uint64_t kMostFile = INT64_MAX;  // a file's offsets are signed 64-bit
  std::uint64_t total = 0;
  for (const auto& m : archives) {
    std::uint64_t size = m.facts.size;
    // Compared by subtraction, so that the sum itself cannot overflow; total never passes
    // kMostFile, so the difference does not wrap either.
    if (size > kMostFile - total) return "Архивы такого размера не поместятся ни на один диск"_cp;
    // Counts what is still to be written: 1000 bytes with 700 in the partial file add 300. The min
    // keeps a larger partial figure from wrapping the difference.
    total += size - std::min(size, m.partial);
    // The whole size is compared here, not the remainder, since the finished archive must fit on
    // the disk whatever has already come.
    if (disk && size > disk->total)
      return m.facts.file + " не поместится на этот диск: архив "_cp + SizeText(size) +
             ", весь диск "_cp + SizeText(disk->total);
  }
  if (disk && disk->free < total)
    return "На диске не хватает места: нужно "_cp + SizeText(total) + ", свободно "_cp +
           SizeText(disk->free);
  return "";
}

std::string Sentence(std::string text) {
  if (!text.empty() && text.back() != '.') text += '.';
  return text;
}

namespace {

std::string keptText(const std::vector<KeptAside>& kept) {
  std::vector<const KeptAside*> renamed;
  // An archive kept under its own name is not mentioned; the player is told of new names.
  for (const auto& k : kept)
    if (k.as != k.file) renamed.push_back(&k);
  if (renamed.empty()) return "";
  if (renamed.size() == 1)
    return " Прежний "_cp + renamed[0]->file + " сохранён в папке «"_cp + OldModsFolder() +
           "» как "_cp + renamed[0]->as + ".";
  std::string names;
  for (const auto* k : renamed) names += (names.empty() ? "" : ", ") + k->as;
  return " Прежние архивы сохранены в папке «"_cp + OldModsFolder() + "» как "_cp + names + ".";
}

std::string unfitText(int unfit) {
  // The verb follows the number's plural form but the ending its exact value: in Russian 21
  // archives take a singular verb, yet have many names.
  if (unfit == 0) return "";
  return (base::pluralForm(unfit) == 0 ? " Пропущен "_cp : " Пропущено "_cp) +
         base::counted(unfit, "архив"_cp, "архива"_cp, "архивов"_cp) +
         (unfit == 1 ? ": его имя не годится для файла."_cp
                     : ": их имена не годятся для файла."_cp);
}

// With end set this is a sentence of its own for the final text; otherwise it is a clause that
// continues the progress line, hence the leading semicolon.
std::string droppedText(const std::vector<std::string>& dropped, bool end) {
  if (dropped.empty()) return "";
  std::string names;
  for (const auto& d : dropped) names += (names.empty() ? "" : ", ") + d;
  if (end)
    return (dropped.size() == 1 ? " Отброшен "_cp : " Отброшены "_cp) + names +
           ": неверные части архива."_cp;
  return (dropped.size() == 1 ? "; отброшен "_cp : "; отброшены "_cp) + names +
         ": неверные части"_cp;
}

// "7 с", "2 мин 5 с", "1 ч 20 мин".
std::string timeText(std::uint64_t seconds) {
  if (seconds < 60) return std::to_string(seconds) + " с"_cp;
  if (seconds < 3600)
    return std::to_string(seconds / 60) + " мин "_cp + std::to_string(seconds % 60) + " с"_cp;
  // 4800 seconds give 1 hour and 4800 % 3600 / 60 = 20 minutes; the odd seconds are dropped.
  return std::to_string(seconds / 3600) + " ч "_cp + std::to_string(seconds % 3600 / 60) +
         " мин"_cp;
}

}  // namespace

// The rate counts what came, not what a partial file held: the time left follows it.
std::string NewsText(const FetchNews& news) {
  std::string text = news.file + ": " + SizeText(news.fileDone) + " из "_cp +
                     SizeText(news.fileTotal) + "; всего "_cp + SizeText(news.done) + " из "_cp +
                     SizeText(news.total) + "\r\n";
  // No rate is shown in the first 0.2 seconds or before a byte has come: the rate would be
  // meaningless, and a rate of zero would be divided by below.
  double seconds = std::chrono::duration<double>(news.spent).count();
  if (news.waiting) {
    text += "Ожидание: другие игроки заняты"_cp;
  } else if (seconds > 0.2 && news.came > 0) {
    double rate = static_cast<double>(news.came) / seconds;
    text += SizeText(static_cast<std::uint64_t>(rate)) + "/с"_cp;
    if (news.sources > 0)
      text += " от "_cp + base::counted(static_cast<long long>(news.sources), "игрока"_cp,
                                        "игроков"_cp, "игроков"_cp);
    // With 10,000,000 bytes come in 4 seconds the rate is 2,500,000 a second, so 25,000,000 left
    // take 10 seconds. The min gives zero left, not a wrapped number, if done passes total.
    auto left = static_cast<double>(news.total - std::min(news.total, news.done)) / rate;
    text += ", осталось "_cp + timeText(static_cast<std::uint64_t>(left + 0.5));
  }
  return text + droppedText(news.dropped, false);
}

std::string FetchEndText(const FetchResult& result, int unfit) {
  std::string text = "Получено архивов: "_cp + std::to_string(result.fetched.size()) + ".";
  // A cancel is told in place of the fault, because run fills in a fault for a cancel too. The
  // closing advice needs a run that ended with neither.
  if (result.cancelled)
    text += " Получение отменено."_cp;
  else if (!result.fault.empty())
    text += " " + Sentence(result.fault);
  text += droppedText(result.dropped, true) + keptText(result.kept) + unfitText(unfit);
  if (!result.cancelled && result.fault.empty())
    text += " Теперь нажмите «Сделать как у другого игрока»."_cp;
  return text;
}

// What the worker's thread leaves for the window: the latest news, posted once until read.
struct MissingFetcher::Shared {
  Shared(PostTask p, std::function<void(FetchNews)> n) : post(std::move(p)), news(std::move(n)) {}
  PostTask post;
  std::function<void(FetchNews)> news;
  std::mutex mutex;
  FetchNews latest;
  bool posted = false;
  std::atomic<bool> stop{false};  // the player's cancel, or the fetcher's end
  std::condition_variable idle;   // a fetch's step ended
  bool running = false;           // a fetch's step runs, under the mutex

  // Nothing after a cancel or the fetcher's end: the window then waits only for done.
  void tell(FetchNews now) {
    // News that comes while a post is waiting just overwrites latest, so a slow window gets the
    // newest state and no queue of old ones.
    std::lock_guard lock(mutex);
    if (stop) return;
    latest = std::move(now);
    if (posted) return;
    posted = true;
    // Posted with the mutex held, and show() locks it again: post has to queue the task, not run
    // it on the spot, or the thread would deadlock.
    post([self = this] { self->show(); });  // the fetcher's window outlives its posts
  }
  void setRunning(bool on) {
    {
      std::lock_guard lock(mutex);
      running = on;
    }
    idle.notify_all();
  }
  void show() {
    FetchNews now;
    {
      // posted is cleared together with the copy, so later news makes a new post. The callback
      // runs after the lock is released and does not hold up the worker.
      std::lock_guard lock(mutex);
      now = latest;
      posted = false;
    }
    news(std::move(now));
  }
};

// shared_ must be initialised before worker_, whose callbacks copy from it. The step holds its own
// pointer to the shared state, which therefore stays alive even if the destructor's wait runs out
// first.
MissingFetcher::MissingFetcher(PostTask post, std::function<void(FetchNews)> news,
                               std::function<void(FetchResult)> done)
    : shared_(std::make_shared<Shared>(std::move(post), std::move(news))),
      worker_(
          [shared = shared_](Job& job, const std::atomic<bool>&) {
            // Marked as running however the step ends, for the fetcher's end to wait on.
            struct Running {
              Shared& shared;
              explicit Running(Shared& s) : shared(s) { shared.setRunning(true); }
              ~Running() { shared.setRunning(false); }
            } running(*shared);
            return run(*shared, job);
          },
          [post = shared_->post, done = std::move(done)](base::Reply<FetchResult> reply) {
            FetchResult result;
            if (reply.answer) result = std::move(*reply.answer);
            if (reply.error) result.fault = "Сбой при получении архивов"_cp;
            post([done, result = std::move(result)] { done(result); });
          }) {}

// A step that has not begun yet sees the stop before it touches anything.
MissingFetcher::~MissingFetcher() {
  cancel();
  worker_.cancel();
  std::unique_lock lock(shared_->mutex);
  // Returns at once when no step is running, and after kEndBound in any case, so a stuck fetch
  // cannot hold the window for good.
  shared_->idle.wait_for(lock, kEndBound, [&] { return !shared_->running; });
}

void MissingFetcher::start(base::Endpoint at, std::uint64_t makeup, std::vector<Missing> archives,
                           std::shared_ptr<Swarm> swarm) {
  // Cleared before the job is handed over; afterwards, the job could still see the last cancel and
  // end at once, or a new cancel could be lost.
  shared_->stop = false;
  worker_.start({at, makeup, std::move(archives), std::move(swarm)});
}

void MissingFetcher::cancel() {
  // stop is atomic, yet the lock matters: tell() checks it and posts under the same mutex, so no
  // news is posted once this has returned, until the next start. A post already queued still
  // arrives.
  std::lock_guard lock(shared_->mutex);
  shared_->stop = true;
}

// The bytes that an archive's partial file holds, which need no more room.
std::uint64_t partialBytes(const mods::FileFacts& facts) {
  auto names = PartialNamesOf(facts.file);
  auto stamp = names ? base::fileStamp(names->data) : std::nullopt;
  // No usable name or no partial file counts as zero, and a file larger than the archive counts as
  // the archive's size.
  return stamp ? std::min(stamp->size, facts.size) : 0;
}

// Takes the archives in order and ends at the first failure or cancel. What was fetched before
// that stays in the result and on the disk.
FetchResult MissingFetcher::run(Shared& shared, const Job& job) {
  FetchResult result;
  auto archives = job.archives;
  for (auto& m : archives) m.partial = partialBytes(m.facts);
  if (auto fault = SpaceFault(archives, base::diskSpace()); !fault.empty()) return {{}, {}, fault};
  std::uint64_t total = 0;
  // Progress is measured against whole sizes, unlike the space check, which leaves out what the
  // partial files hold.
  for (const auto& m : job.archives) total += m.facts.size;
  auto began = std::chrono::steady_clock::now();
  // before adds up the sizes of finished archives, cameBefore the bytes that came for them. A 100
  // MB archive that began with 40 MB in its partial file adds 100 to the first and, if nothing
  // came twice, 60 to the second.
  std::uint64_t before = 0, cameBefore = 0;
  bool old = false;  // once the other launcher knew no pieces, each archive is asked whole
  for (const auto& m : job.archives) {
    const std::string& name = m.facts.file;
    auto tell = [&](const PieceFetchNews& n) {
      FetchNews now{name, before + n.done, total, std::chrono::steady_clock::now() - began};
      now.fileDone = n.done, now.fileTotal = m.facts.size;
      now.came = cameBefore + n.came, now.sources = n.sources, now.waiting = n.waiting;
      now.dropped = result.dropped;
      // result.dropped holds the names from earlier archives until this fetch ends, so the current
      // ones are merged in here, each name once.
      for (const auto& d : n.dropped)
        if (std::find(now.dropped.begin(), now.dropped.end(), d) == now.dropped.end())
          now.dropped.push_back(d);
      shared.tell(std::move(now));
    };
    // Checked before anything is moved, so a cancel between two archives leaves nothing to put
    // back.
    if (shared.stop) {
      result.cancelled = true;
      result.fault = name + ": " + "отменено"_cp;
      return result;
    }
    // Shows the new archive's name with nothing done yet, before the fetch has news of its own.
    tell({0, m.facts.size, 0, 0, false, {}});
    std::string kept;
    // Returns a copy of the result with the lists filled so far, so a failure does not lose the
    // count of what came.
    auto failed = [&](const std::string& why) {
      result.fault = "Не удалось получить "_cp + name + ": " + why;
      return result;
    };
    try {
      // The name in the folder may differ from the old one, so it is held for moving the archive
      // back. It stays empty when nothing was set aside.
      if (!m.replaces.empty()) kept = base::moveIntoFolder(m.replaces, OldModsFolder());
    } catch (const std::exception& e) {
      return failed(e.what());
    }
    PieceFetch fetch{job.at, job.makeup, m.facts};
    fetch.old = old;
    auto got = FetchInPieces(fetch, job.swarm.get(), &shared.stop, tell);
    old |= got.old;
    for (const auto& d : got.dropped)
      if (std::find(result.dropped.begin(), result.dropped.end(), d) == result.dropped.end())
        result.dropped.push_back(d);
    cameBefore += got.came;
    std::string fault = got.fault;
    // An archive already in place when the cancel came stays, and counts.
    if (!fault.empty() && shared.stop) {
      // Any fault that comes with stop set is told as a cancel, whatever words the fetch gave for
      // it.
      result.cancelled = true;
      fault = "отменено"_cp;
    }
    if (!fault.empty()) {
      try {
        // The old archive goes back under its former name. If that fails too, its reason is added
        // to the first, so that both are told.
        if (!kept.empty()) base::moveOutOfFolder(kept, OldModsFolder(), m.replaces);
      } catch (const std::exception& e) {
        fault += "; "_cp + e.what();
      }
      return failed(fault);
    }
    // Recorded once the new archive is in place: an entry made earlier in kept would name an
    // archive that a failure has moved back.
    result.fetched.push_back(name);
    if (!kept.empty()) result.kept.push_back({m.replaces, kept});
    // Adds the full size, however much came over the network, so that done reaches total after the
    // last archive.
    before += m.facts.size;
  }
  return result;
}

}  // namespace lan
