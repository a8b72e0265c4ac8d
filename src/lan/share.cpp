/*
 * Gives out archives and piece lists from a Shared snapshot, and fetches archives from other
 * launchers. Both kinds of ask pass through asked(), which settles whether the archive may be
 * given; then a list is answered from memory, or a file is streamed while it is hashed. On the
 * fetching side FetchInto owns the temporary file and hands a writer to FetchArchive, which owns
 * the connection and its deadlines; the file is committed only after an empty fault. Sharer guards
 * the current snapshot with its mutex and gives each transfer a copy, so a later share() does not
 * alter one already running.
 */
#include "lan/share.h"

#include <algorithm>
#include <memory>
#include <span>

#include "base/cp1251.h"
#include "base/files.h"
#include "base/filestream.h"
#include "mods/archivename.h"
#include "mods/xxh3.h"

namespace lan {

namespace {

using Clock = std::chrono::steady_clock;

// The archive an ask names, byte for byte as the make-up writes it; or why not.
std::optional<mods::FileFacts> asked(std::uint64_t makeup, const std::string& name,
                                     const std::optional<Shared>& shared, Refusal& refusal) {
  // The comma sets the out-parameter first and then returns none. On success refusal keeps the
  // value the caller gave it.
  if (!shared) return refusal = Refusal::NotShared, std::nullopt;
  if (makeup != shared->makeup) return refusal = Refusal::OtherMakeup, std::nullopt;
  auto found = std::find_if(shared->archives.begin(), shared->archives.end(),
                            [&](const mods::FileFacts& f) { return f.file == name; });
  // Being in the make-up is not enough: the file is opened by this very name, so the name must
  // pass the check as well.
  if (found == shared->archives.end() ||
      mods::ArchiveNameFault(found->file) != mods::NameFault::None)
    return refusal = Refusal::NotInMakeup, std::nullopt;
  return *found;
}

}  // namespace

// The piece lists start empty, so until they are filled in, an ask for a list of an archive of
// permitted size is told to wait.
Shared SharedOf(const mods::Makeup& makeup) { return {MakeupDigest(makeup), makeup.archives, {}}; }

// A refusal's code is the status of the same meaning.
std::string PieceListAnswer(const PieceListAsk& ask, const std::optional<Shared>& shared) {
  Refusal refusal = Refusal::None;
  auto facts = asked(ask.makeup, ask.name, shared, refusal);
  if (!facts) return SwarmRefusalBytes(Asked::List, static_cast<SwarmStatus>(refusal));
  // Tested before the lists are searched, so that such an archive is refused outright and its
  // asker is not told to wait.
  if (facts->size == 0 || facts->size > mods::kMaxPiecedSize)
    return SwarmRefusalBytes(Asked::List, SwarmStatus::NoContent);
  auto list = std::find_if(shared->lists.begin(), shared->lists.end(),
                           [&](const mods::KnownPieces& p) { return p.file == facts->file; });
  if (list == shared->lists.end()) return SwarmWaitBytes(Asked::List, kListWait);
  auto stamp = base::fileStamp(facts->file);
  if (!stamp) return SwarmRefusalBytes(Asked::List, SwarmStatus::Unreadable);
  // The stamp stands for the contents, which are not hashed again here. The size test catches a
  // list made from a file of another size than the make-up names.
  if (*stamp != list->stamp || list->list.size != facts->size)
    return SwarmRefusalBytes(Asked::List, SwarmStatus::Changed);
  return SwarmAnswerBytes(Asked::List, PieceListBytes(list->list));
}

std::vector<WholeArchive> WholeArchivesOf(const Shared& shared) {
  std::vector<WholeArchive> whole;
  for (const auto& facts : shared.archives) {
    auto list = std::find_if(shared.lists.begin(), shared.lists.end(), [&](const auto& p) {
      return p.file == facts.file && p.list.size == facts.size;
    });
    // An archive whose list is missing or of another size is left out without a fault; the others
    // are still served.
    if (list != shared.lists.end() && mods::FollowsTheRule(list->list))
      whole.push_back({facts.file, list->stamp, facts.digest, list->list});
  }
  return whole;
}

void ShareArchive(base::Socket& connection, const FileAsk& ask, const std::optional<Shared>& shared,
                  std::chrono::milliseconds timeOut, const std::atomic<bool>& stop) {
  auto refuse = [&](Refusal why) {
    connection.sendAll(FileRefusal(why), Clock::now() + timeOut, &stop);
  };
  Refusal refusal = Refusal::None;
  auto facts = asked(ask.makeup, ask.name, shared, refusal);
  if (!facts) return refuse(refusal);
  base::FileReader file(facts->file);
  if (!file.stamp()) return refuse(Refusal::Unreadable);
  if (file.stamp()->size != facts->size) return refuse(Refusal::Changed);
  // From here on no refusal can be sent, as the asker would count it among the file's bytes. Each
  // later fault just returns, and the asker gets fewer bytes than the head promised.
  connection.sendAll(FileAnswerHead(facts->size), Clock::now() + timeOut, &stop);
  auto buffer = std::make_unique<char[]>(kPiece);
  mods::Xxh3 hash;
  std::uint64_t sent = 0;
  while (sent < facts->size && !stop) {
    auto got = file.read({buffer.get(), kPiece});
    // An empty read before the end means that the file shrank, and more bytes than remain mean
    // that it grew.
    if (!got || *got == 0 || *got > facts->size - sent) return;
    std::string_view piece(buffer.get(), *got);
    hash.update(piece);
    // The last piece goes only when the whole file is the one the make-up names.
    bool last = sent + *got == facts->size;
    // The hash already includes this piece, so the comparison covers the whole file. Holding the
    // piece back leaves the asker with an incomplete archive, which it cannot take for a good one.
    if (last && (hash.digest() != facts->digest || !file.unchanged())) return;
    connection.sendAll(piece, Clock::now() + timeOut, &stop);
    sent += *got;
  }
}

std::string FetchArchive(base::Endpoint at, const FileAsk& ask, const mods::FileFacts& facts,
                         const std::function<bool(std::string_view)>& write,
                         std::chrono::milliseconds timeOut, const std::atomic<bool>* stop) {
  constexpr auto kGlance = std::chrono::milliseconds(100);
  // Rounded up to whole seconds: 1500 ms is told as 2, and 1000 ms as 1.
  auto late = "нет ответа за "_cp + std::to_string((timeOut.count() + 999) / 1000) + " с"_cp;
  try {
    auto deadline = Clock::now() + timeOut;
    auto connection = base::Socket::Connect(at, deadline, stop);
    connection.sendAll(FileAskBytes(ask), deadline, stop);
    FileReader reader(facts.size, facts.digest);
    // The pieces done, and the end once the file is whole: each step renews the deadline.
    auto step = [&] {
      // The end counts as a step of its own, since the last piece may be short: an archive of two
      // and a half pieces goes through 0, 1 and 2 to 3.
      return reader.done() / kPiece + (reader.state() == FileReader::State::Done);
    };
    auto reached = step();
    // The connection and the ask shared the first deadline; the answer starts with a full one.
    deadline = Clock::now() + timeOut;
    while (reader.state() != FileReader::State::Failed) {
      if (stop && *stop) return "отменено"_cp;
      if (Clock::now() >= deadline) return late;
      // The wait is short so that stop and the deadline are looked at about every 100 ms, even
      // when nothing arrives.
      if (!connection.readable(kGlance)) continue;
      auto got = connection.receive(kPiece);
      if (!got) continue;
      // Empty bytes mean that the other side closed, whereas no result at all is only a reason to
      // try again.
      if (got->empty()) break;
      auto bytes = reader.take(*got);
      if (!bytes.empty() && !write(bytes)) return "не удалось записать файл"_cp;
      if (step() != reached) reached = step(), deadline = Clock::now() + timeOut;
    }
    // A close before the file is whole becomes a fault here; without this call it would pass as
    // success.
    reader.end();
    return reader.fault();
  } catch (const std::exception& e) {
    // A stop can also surface as an exception from the connect or a send, and is then told as a
    // cancellation, not as a socket's fault.
    return stop && *stop ? std::string("отменено"_cp) : e.what();
  }
}

std::string FetchInto(base::Endpoint at, std::uint64_t makeup, const mods::FileFacts& facts,
                      std::chrono::milliseconds timeOut, const std::atomic<bool>* stop,
                      const std::function<void(std::uint64_t)>& progress) {
  if (mods::ArchiveNameFault(facts.file) != mods::NameFault::None)
    return "имя архива не годится для файла: "_cp + facts.file;
  try {
    std::optional<base::StreamedSave> save;
    {
      // The turn is held only to open the file and later to commit it, not during the transfer, so
      // other file work need not wait for the network.
      std::lock_guard turn(base::fileTurn());
      save.emplace(facts.file);
    }
    std::uint64_t done = 0;
    std::string writeFault;
    auto write = [&](std::string_view bytes) {
      try {
        save->write(bytes);
      } catch (const std::exception& e) {
        // Caught here to keep the exact reason: FetchArchive only learns that the write failed and
        // returns a general text, which is why writeFault is looked at before fault.
        writeFault = "не удалось записать архив: "_cp + e.what();
        return false;
      }
      if (progress) progress(done += bytes.size());
      return true;
    };
    auto fault = FetchArchive(at, {makeup, facts.file}, facts, write, timeOut, stop);
    if (!writeFault.empty()) return writeFault;
    if (!fault.empty()) return fault;
    std::lock_guard turn(base::fileTurn());
    save->commit();
    return "";
  } catch (const std::exception& e) {
    return "не удалось записать архив: "_cp + e.what();
  }
}

std::string Sharer::listAnswer(const PieceListAsk& ask) {
  std::lock_guard lock(mutex_);
  return PieceListAnswer(ask, shared_);
}

void Sharer::share(std::optional<Shared> shared) {
  std::lock_guard lock(mutex_);
  shared_ = std::move(shared);
}

void Sharer::serve(std::shared_ptr<base::Socket> connection, std::uint32_t source,
                   const FileAsk& ask, const std::atomic<bool>* stop) {
  std::optional<Shared> shared;
  {
    // The lock covers only the copy, so a long transfer never holds up share().
    std::lock_guard lock(mutex_);
    shared = shared_;
  }
  // The ask is copied because the thread may outlive the caller's reference. Capturing this is
  // sound because the pool, destroyed first, waits for its threads while the other members still
  // exist.
  auto answer = [this, ask, shared = std::move(shared)](const auto& to, const auto& stopped) {
    ShareArchive(*to, ask, shared, timeOut_, stopped);
  };
  // The connection is passed as a copy, since it is still needed for the refusal, which is sent on
  // the caller's thread.
  if (transfers_.run(source, connection, answer)) return;
  try {
    connection->sendAll(FileRefusal(Refusal::Busy), Clock::now() + timeOut_, stop);
  } catch (const std::exception&) {
    // The asker went away; it sees why on its side.
  }
}

}  // namespace lan
