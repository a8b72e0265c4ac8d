// An archive of 1 GiB fetched from another launcher over loopback into the game folder, its
// size and digest checked on both sides, beside a plain copy of the same file's bytes through
// a socket into a file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "base/files.h"
#include "base/socket.h"
#include "lan/beacon.h"
#include "lan/share.h"
#include "mods/xxh3.h"
#include "plaincopy.h"

namespace {

constexpr std::uint32_t kLoopback = 0x7F000001;
constexpr std::size_t kSize = std::size_t{1} << 30;
constexpr auto kTimeOut = std::chrono::seconds(30);
const char* const kName = "fetched.bfs";

// A game folder of its own as the current directory, with the archive, for the run.
struct Folder {
  std::filesystem::path home = std::filesystem::current_path();
  std::filesystem::path path = std::filesystem::temp_directory_path() / "zandrel-fetch-bench";
  mods::FileFacts facts{kName, kSize, 0};
  Folder() {
    std::filesystem::create_directories(path);
    std::filesystem::current_path(path);
    std::string piece(lan::kPiece, '\0');
    mods::Xxh3 hash;
    std::ofstream out(kName, std::ios::binary);
    for (std::size_t done = 0; done < kSize; done += piece.size()) {
      for (std::size_t i = 0; i < piece.size(); i += 64) piece[i] = static_cast<char>(done + i);
      hash.update(piece);
      out.write(piece.data(), static_cast<std::streamsize>(piece.size()));
    }
    facts.digest = hash.digest();
  }
  ~Folder() {
    std::filesystem::current_path(home);
    std::filesystem::remove_all(path);
  }
};

std::uint16_t freePort() { return base::Socket::Udp({kLoopback, 0}, false).local().port; }

void FetchArchive(benchmark::State& state) {
  Folder folder;
  auto port = freePort();
  lan::Beacon other({kLoopback, port, lan::kPeriod});
  mods::Makeup makeup{"", {folder.facts}, {}};
  other.share(lan::SharedOf(makeup));
  for (auto _ : state) {
    auto fault =
        lan::FetchInto({kLoopback, port}, lan::MakeupDigest(makeup), folder.facts, kTimeOut);
    if (!fault.empty()) {
      state.SkipWithError("the fetch failed");
      break;
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(FetchArchive)->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the file's bytes alone through a socket, saved the same way.
void PlainSocketCopy(benchmark::State& state) {
  Folder folder;
  for (auto _ : state) {
    auto listener = base::Socket::Listen({kLoopback, 0});
    std::thread sender([&] {
      while (!listener.readable(std::chrono::milliseconds(100))) {
      }
      bench::SendFile(listener.accept()->first, kName);
    });
    auto connection =
        base::Socket::Connect(listener.local(), base::Socket::Clock::now() + kTimeOut);
    bench::ReceiveInto(connection, "copied.bfs");
    sender.join();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kSize));
}
BENCHMARK(PlainSocketCopy)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
