#include "lan/fetchmissing.h"

#include <cstdio>
#include <utility>

#include "base/cp1251.h"
#include "base/files.h"
#include "lan/beacon.h"
#include "lan/share.h"
#include "mods/archivename.h"

namespace lan {

std::string OldModsFolder() { return "Старые моды"_cp; }

std::vector<Missing> MissingOf(const std::vector<mods::CompareRow>& rows,
                               const mods::Makeup& theirs,
                               const std::function<bool(const std::string&)>& exists) {
  std::vector<Missing> missing;
  for (const auto& row : rows) {
    bool wanted = row.difference == mods::Difference::OnlyTheirs ||
                  row.difference == mods::Difference::Content;
    if (!wanted || row.gameFile || row.theirs < 1 ||
        static_cast<std::size_t>(row.theirs) > theirs.archives.size())
      continue;
    const mods::FileFacts& facts = theirs.archives[row.theirs - 1];
    if (mods::ArchiveNameFault(facts.file) != mods::NameFault::None) continue;
    // An archive here that the make-up leaves out (an unchecked mod) is replaced too.
    bool replaces = row.difference == mods::Difference::Content || exists(facts.file);
    missing.push_back({facts, replaces ? row.file : std::string()});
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

// What the worker's thread leaves for the window: the latest news, posted once until read.
struct MissingFetcher::Shared {
  Shared(PostTask p, std::function<void(FetchNews)> n) : post(std::move(p)), news(std::move(n)) {}
  PostTask post;
  std::function<void(FetchNews)> news;
  std::mutex mutex;
  FetchNews latest;
  bool posted = false;
  std::atomic<bool> stop{false};  // the player's cancel, or the fetcher's end

  // Nothing after a cancel or the fetcher's end: the window then waits only for done.
  void tell(FetchNews now) {
    std::lock_guard lock(mutex);
    if (stop) return;
    latest = std::move(now);
    if (posted) return;
    posted = true;
    post([self = this] { self->show(); });  // the fetcher's window outlives its posts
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
      worker_([shared = shared_](Job& job, const std::atomic<bool>&) { return run(*shared, job); },
              [post = shared_->post, done = std::move(done)](base::Reply<FetchResult> reply) {
                FetchResult result;
                if (reply.answer) result = std::move(*reply.answer);
                if (reply.error) result.fault = "сбой при получении архивов"_cp;
                post([done, result = std::move(result)] { done(result); });
              }) {}

MissingFetcher::~MissingFetcher() {
  cancel();
  worker_.cancel();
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
  std::uint64_t total = 0;
  for (const auto& m : job.archives) total += m.facts.size;
  if (auto free = base::freeSpace(); free && *free < total)
    return {{},
            "На диске не хватает места: нужно "_cp + SizeText(total) + ", свободно "_cp +
                SizeText(*free)};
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
    try {
      if (!m.replaces.empty()) base::moveIntoFolder(m.replaces, OldModsFolder());
    } catch (const std::exception& e) {
      result.fault = name + ": " + e.what();
      return result;
    }
    std::string fault = FetchInto(job.at, job.makeup, m.facts, kTimeOut, &shared.stop, tell);
    // An archive already in place when the cancel came stays, and counts.
    if (!fault.empty() && shared.stop) {
      result.cancelled = true;
      fault = "отменено"_cp;
    }
    if (!fault.empty()) {
      try {
        if (!m.replaces.empty()) base::moveOutOfFolder(m.replaces, OldModsFolder());
      } catch (const std::exception& e) {
        fault += "; "_cp + e.what();
      }
      result.fault = name + ": " + fault;
      return result;
    }
    result.fetched.push_back(name);
    before += m.facts.size;
  }
  return result;
}

}  // namespace lan
