#include "mods/headerworker.h"

#include <new>
#include <unordered_map>
#include <unordered_set>

#include "base/cp1251.h"
#include "base/filestream.h"
#include "mods/mods.h"

namespace mods {

struct HeaderWorker::Lists {
  struct Known {
    base::FileStamp stamp;
    Header header;
  };
  HeaderAnswer answer(const HeaderRequest& request, const std::atomic<bool>& cancelled);
  void forget(const HeaderRequest& request);
  std::vector<int> shared(const std::vector<Header>& mods);
  FilesView view(const std::string& shown, const std::vector<Header>& game,
                 const std::vector<Header>& mods, const std::atomic<bool>& cancelled);
  Header header(const std::string& file, const std::atomic<bool>& cancelled);

  std::unordered_map<std::string, Known> known;
  ShareGraph graph;
  std::unordered_set<std::string> inGraph;  // the names the graph holds
};

HeaderWorker::HeaderWorker(Answer answer)
    : worker_(
          [lists = std::make_shared<Lists>()](HeaderRequest& request,
                                              const std::atomic<bool>& cancelled) {
            try {
              return lists->answer(request, cancelled);
            } catch (const BfsCancelled&) {
              throw;  // its answer is dropped, and the graph is whole
            } catch (...) {
              // A graph left half-indexed by a failure (short of memory) is built anew.
              lists->graph = ShareGraph{};
              lists->inGraph.clear();
              throw;
            }
          },
          std::move(answer)) {}

// A cancelled request stops between files and within a header's parse; its answer is dropped
// whatever it holds.
HeaderAnswer HeaderWorker::Lists::answer(const HeaderRequest& request,
                                         const std::atomic<bool>& cancelled) {
  forget(request);
  auto read = [&](const std::vector<std::string>& files) {
    std::vector<Header> headers;
    for (const auto& file : files) {
      if (cancelled) break;
      headers.push_back(header(file, cancelled));
    }
    return headers;
  };
  std::vector<Header> game = read(request.game);
  HeaderAnswer answer{.mods = read(request.mods), .shared = {}, .shown = std::nullopt};
  if (cancelled) return answer;
  answer.shared = shared(answer.mods);
  if (!request.shown.empty()) answer.shown = view(request.shown, game, answer.mods, cancelled);
  return answer;
}

// Keeps the lists of the archives that the request names, and drops the rest, so that a long
// session holds no more than its folder. The graph, which cannot drop one archive, is built
// anew once it holds one no longer kept.
void HeaderWorker::Lists::forget(const HeaderRequest& request) {
  std::unordered_set<std::string> kept{request.shown};
  for (const auto* files : {&request.game, &request.mods, &request.listed})
    kept.insert(files->begin(), files->end());
  bool graphHoldsOthers = false;
  for (auto it = known.begin(); it != known.end();) {
    if (kept.contains(it->first)) {
      ++it;
      continue;
    }
    graphHoldsOthers = graphHoldsOthers || inGraph.contains(it->first);
    it = known.erase(it);
  }
  if (!graphHoldsOthers) return;
  graph = ShareGraph{};
  inGraph.clear();
}

std::vector<int> HeaderWorker::Lists::shared(const std::vector<Header>& mods) {
  // An archive that cannot be read now shares nothing, whatever it held before.
  std::vector<std::string> names;
  for (const auto& m : mods)
    if (m.listing) {
      graph.add(m.file, m.listing);
      inGraph.insert(m.file);
      names.push_back(m.file);
    }
  std::vector<int> counts = graph.counts(names), all;
  std::size_t next = 0;
  for (const auto& m : mods) all.push_back(m.listing ? counts[next++] : 0);
  return all;
}

// The shown archive comes last among the sources. When it is also a checked mod, it is there
// twice, as one archive, which the comparison leaves out.
FilesView HeaderWorker::Lists::view(const std::string& shown, const std::vector<Header>& game,
                                    const std::vector<Header>& mods,
                                    const std::atomic<bool>& cancelled) {
  FilesView view{
      .archive = header(shown, cancelled), .sources = {}, .which = 0, .report = {}, .listings = {}};
  if (!view.archive.listing) return view;
  auto add = [&](const Header& h, std::string name, bool isGame) {
    if (!h.listing) return;
    view.sources.push_back({std::move(name), h.listing.get(), isGame});
    view.listings.push_back(h.listing);
  };
  for (const auto& g : game) add(g, g.file, true);
  for (const auto& m : mods) add(m, Cut(m.file), false);
  add(view.archive, Cut(shown), false);
  view.which = view.sources.size() - 1;
  view.report = CompareFiles(view.sources, view.which);
  return view;
}

// The stamp is taken before the header is read: a change made meanwhile shows as a new stamp
// next time, and the header is read again. Only what the archive itself gave is kept: a
// refusal of the system (a file locked or not readable) or a lack of memory may pass, and the
// next request tries again.
Header HeaderWorker::Lists::header(const std::string& file, const std::atomic<bool>& cancelled) {
  auto stamp = base::fileStamp(file);
  if (stamp) {
    auto it = known.find(file);
    if (it != known.end() && it->second.stamp == *stamp) return it->second.header;
  }
  Header header{file, nullptr, ""};
  bool keep = stamp.has_value();
  try {
    header.listing = std::make_shared<const BfsListing>(ReadBfs(file, &cancelled));
  } catch (const BfsRefusal& e) {
    header.error = e.what();
    keep = false;
  } catch (const BfsError& e) {
    header.error = e.what();
  } catch (const std::bad_alloc&) {
    header.error = "не хватает памяти"_cp;
    keep = false;
  }
  if (keep) known[file] = {*stamp, header};
  return header;
}

}  // namespace mods
