#include "lan/fetchmissing.h"

#include <condition_variable>
#include <cstdio>
#include <unordered_set>
#include <utility>

#include "base/cp1251.h"
#include "base/files.h"
#include "base/plural.h"
#include "lan/beacon.h"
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
    if (!wanted || row.gameFile || row.theirs < 1 ||
        static_cast<std::size_t>(row.theirs) > theirs.archives.size())
      continue;
    const mods::FileFacts& facts = theirs.archives[row.theirs - 1];
    // The game's own archives are never fetched, by design; other names no file may have.
    if (auto fault = mods::ArchiveNameFault(facts.file); fault != mods::NameFault::None) {
      if (fault != mods::NameFault::GameArchive) ++missing.unfit;
      continue;
    }
    if (!taken.insert(mods::FoldCase(facts.file)).second) continue;
    // An archive here that the make-up leaves out (an unchecked mod) is replaced too.
    bool replaces = row.difference == mods::Difference::Content || exists(facts.file);
    missing.archives.push_back({facts, replaces ? row.file : std::string()});
  }
  return missing;
}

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

std::string SpaceFault(const std::vector<Missing>& archives, std::optional<base::DiskSpace> disk) {
  constexpr std::uint64_t kMostFile = INT64_MAX;  // a file's offsets are signed 64-bit
  std::uint64_t total = 0;
  for (const auto& m : archives) {
    std::uint64_t size = m.facts.size;
    if (size > kMostFile - total) return "Архивы такого размера не поместятся ни на один диск"_cp;
    total += size;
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

std::string NewsText(const FetchNews& news) {
  double seconds = std::chrono::duration<double>(news.spent).count();
  std::string speed =
      seconds > 0.2 ? ", "_cp + SizeText(static_cast<std::uint64_t>(news.done / seconds)) + "/с"_cp
                    : std::string();
  return news.file + ": " + SizeText(news.done) + " из "_cp + SizeText(news.total) + speed;
}

namespace {

std::string keptText(const std::vector<KeptAside>& kept) {
  std::vector<const KeptAside*> renamed;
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
  if (unfit == 0) return "";
  return (base::pluralForm(unfit) == 0 ? " Пропущен "_cp : " Пропущено "_cp) +
         base::counted(unfit, "архив"_cp, "архива"_cp, "архивов"_cp) +
         (unfit == 1 ? ": его имя не годится для файла."_cp
                     : ": их имена не годятся для файла."_cp);
}

}  // namespace

std::string FetchEndText(const FetchResult& result, int unfit) {
  std::string text = "Получено архивов: "_cp + std::to_string(result.fetched.size()) + ".";
  if (result.cancelled)
    text += " Получение отменено."_cp;
  else if (!result.fault.empty())
    text += " " + Sentence(result.fault);
  text += keptText(result.kept) + unfitText(unfit);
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
    std::lock_guard lock(mutex);
    if (stop) return;
    latest = std::move(now);
    if (posted) return;
    posted = true;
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
      std::lock_guard lock(mutex);
      now = latest;
      posted = false;
    }
    news(std::move(now));
  }
};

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
  shared_->idle.wait_for(lock, kEndBound, [&] { return !shared_->running; });
}

void MissingFetcher::start(base::Endpoint at, std::uint64_t makeup, std::vector<Missing> archives) {
  shared_->stop = false;
  worker_.start({at, makeup, std::move(archives)});
}

void MissingFetcher::cancel() {
  std::lock_guard lock(shared_->mutex);
  shared_->stop = true;
}

FetchResult MissingFetcher::run(Shared& shared, const Job& job) {
  FetchResult result;
  if (auto fault = SpaceFault(job.archives, base::diskSpace()); !fault.empty())
    return {{}, {}, fault};
  std::uint64_t total = 0;
  for (const auto& m : job.archives) total += m.facts.size;
  auto began = std::chrono::steady_clock::now();
  std::uint64_t before = 0;
  for (const auto& m : job.archives) {
    const std::string& name = m.facts.file;
    auto tell = [&](std::uint64_t done) {
      shared.tell({name, before + done, total, std::chrono::steady_clock::now() - began});
    };
    if (shared.stop) {
      result.cancelled = true;
      result.fault = name + ": " + "отменено"_cp;
      return result;
    }
    tell(0);
    std::string kept;
    auto failed = [&](const std::string& why) {
      result.fault = "Не удалось получить "_cp + name + ": " + why;
      return result;
    };
    try {
      if (!m.replaces.empty()) kept = base::moveIntoFolder(m.replaces, OldModsFolder());
    } catch (const std::exception& e) {
      return failed(e.what());
    }
    std::string fault = FetchInto(job.at, job.makeup, m.facts, kTimeOut, &shared.stop, tell);
    // An archive already in place when the cancel came stays, and counts.
    if (!fault.empty() && shared.stop) {
      result.cancelled = true;
      fault = "отменено"_cp;
    }
    if (!fault.empty()) {
      try {
        if (!kept.empty()) base::moveOutOfFolder(kept, OldModsFolder(), m.replaces);
      } catch (const std::exception& e) {
        fault += "; "_cp + e.what();
      }
      return failed(fault);
    }
    result.fetched.push_back(name);
    if (!kept.empty()) result.kept.push_back({m.replaces, kept});
    before += m.facts.size;
  }
  return result;
}

}  // namespace lan
