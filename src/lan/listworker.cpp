/*
 * Collects piece lists for shared archives, reusing known ones and hashing the rest. ListsOf and
 * KeptListsOf share one loop, and the cancel flag they pass or omit decides whether it may hash.
 * ListWorker runs ListsOf through base::Worker and hands on each reply with its request number.
 */
#include "lan/listworker.h"

#include <algorithm>

namespace lan {

namespace {

std::vector<mods::KnownPieces> lists(const ListsRequest& request, const std::atomic<bool>* cancel) {
  std::vector<mods::KnownPieces> lists;
  for (const auto& file : request.files) {
    // A cancel ends the loop with the lists gathered so far.
    if (cancel && *cancel) break;
    auto stamp = base::fileStamp(file);
    if (!stamp || stamp->size == 0 || stamp->size > mods::kMaxPiecedSize) continue;
    auto known = std::find_if(request.known.begin(), request.known.end(), [&](const auto& k) {
      return k.file == file && k.stamp == *stamp && k.list.size == stamp->size &&
             mods::FollowsTheRule(k.list);
    });
    if (known != request.known.end()) {
      lists.push_back(*known);
      continue;
    }
    // A null cancel means known lists only, so a file without one is skipped unread.
    if (!cancel) continue;
    if (auto hashed = mods::HashPieces(file, *cancel))
      lists.push_back({file, hashed->stamp, std::move(hashed->list)});
  }
  return lists;
}

}  // namespace

std::vector<mods::KnownPieces> ListsOf(const ListsRequest& request,
                                       const std::atomic<bool>& cancel) {
  return lists(request, &cancel);
}

std::vector<mods::KnownPieces> KeptListsOf(const ListsRequest& request) {
  return lists(request, nullptr);
}

ListWorker::ListWorker(std::function<void(ListsAnswer)> answer)
    : worker_(
          [](ListsRequest& request, const std::atomic<bool>& cancel) {
            return ListsAnswer{0, ListsOf(request, cancel)};
          },
          [answer = std::move(answer)](base::Reply<ListsAnswer> reply) {
            // A reply without an answer is still passed on, as an empty list under its request
            // number.
            ListsAnswer got = reply.answer ? std::move(*reply.answer) : ListsAnswer{};
            got.request = reply.request;
            answer(std::move(got));
          }) {}

}  // namespace lan
