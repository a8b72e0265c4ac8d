// The window-free parts of a fetch in pieces as the 32-bit exe builds them, under Wine: SHA-256
// from CNG against the standard's examples (the native tests run libcrypto's), the Windows file
// read and written at any offset, and a file's piece list and kept pieces through it. Works in
// a temporary folder of its own. Prints what comes out wrong; the exit status is how many.
#include <windows.h>

#include <atomic>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "lan/partial.h"
#include "mods/pieces.h"
#include "sha256_vectors.h"

namespace {

constexpr std::uint32_t kMiB = 1 << 20;

std::string readAt(base::RandomAccessFile& file, std::uint64_t offset, std::size_t n) {
  std::vector<char> buffer(n);
  return std::string(buffer.data(), file.read(offset, buffer));
}

// Writes out of order and past the end, reads back, cuts and grows.
std::vector<std::string> wrongOffsets() {
  std::vector<std::string> wrong;
  auto expect = [&](bool ok, const char* what) {
    if (!ok) wrong.push_back(std::string("positional file: ") + what);
  };
  base::RandomAccessFile file("a.zpart");
  file.write(6, "world");
  file.write(0, "hello ");
  file.write(3, "LO");
  file.flush();
  expect(file.size() == 11, "its size");
  expect(readAt(file, 2, 4) == "lLO ", "a read inside");
  expect(readAt(file, 8, 100) == "rld", "a read past the end");
  expect(readAt(file, 50, 10).empty(), "a read beyond the end");
  file.resize(14);
  expect(readAt(file, 9, 10) == std::string("ld\0\0\0", 5), "grown with zeros");
  file.resize(5);
  expect(readAt(file, 0, 10) == "helLO", "cut");
  return wrong;
}

// A piece goes out through a handle of its own, beside the fetch's; the finished file is moved
// into place while a piece still goes out.
std::vector<std::string> wrongReaders() {
  std::vector<std::string> wrong;
  auto expect = [&](bool ok, const char* what) {
    if (!ok) wrong.push_back(std::string("read-only file: ") + what);
  };
  auto writer = std::make_unique<base::RandomAccessFile>("r.zpart");
  writer->write(0, "hello");
  base::RandomAccessFile reader("r.zpart", base::RandomAccessFile::Access::Read);
  writer->write(5, "!");
  expect(readAt(reader, 0, 10) == "hello!", "read beside the writer");
  writer.reset();
  expect(MoveFileExW(L"r.zpart", L"r.bfs", MOVEFILE_REPLACE_EXISTING) != FALSE,
         "moved while it is read");
  expect(readAt(reader, 1, 3) == "ell", "read after the move");
  try {
    base::RandomAccessFile missing("missing.zpart", base::RandomAccessFile::Access::Read);
    expect(false, "a missing file opens");
  } catch (const base::Error&) {
  }
  expect(GetFileAttributesW(L"missing.zpart") == INVALID_FILE_ATTRIBUTES, "nothing is made");
  return wrong;
}

// An archive of three pieces hashed from its file, and a partial file of it checked again.
std::vector<std::string> wrongPieces() {
  std::vector<std::string> wrong;
  std::string archive(2 * kMiB + 5, 'x');
  archive[kMiB] = 'y';
  {
    base::RandomAccessFile file("a.bfs");
    file.write(0, archive);
  }
  std::atomic<bool> cancel{false};
  auto hashed = mods::HashPieces("a.bfs", cancel);
  if (!hashed || hashed->list.digests.size() != 3) return {"the piece list: none of three"};
  for (std::size_t i = 0; i < 3; ++i)
    if (hashed->list.digests[i] !=
        base::Sha256::of(std::string_view(archive).substr(i * kMiB, kMiB)))
      wrong.push_back("the piece list: piece " + std::to_string(i));
  lan::PartialRecord record{1, hashed->list, lan::PieceMap(3, true)};
  base::RandomAccessFile data("a.bfs.zpart");
  data.write(kMiB, std::string_view(archive).substr(kMiB));
  auto kept = lan::CheckedPieces(record, data, cancel);
  if (kept.has(0) || !kept.has(1) || !kept.has(2)) wrong.push_back("the kept pieces");
  return wrong;
}

// A folder of its own under the prefix's temporary folder, the current one while it lives.
struct OwnFolder {
  std::wstring path;
  OwnFolder() {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    path = std::wstring(temp) + L"zandrel-pieces-" + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(path.c_str(), nullptr);
    SetCurrentDirectoryW(path.c_str());
  }
  ~OwnFolder() {
    for (const wchar_t* name : {L"a.zpart", L"a.bfs", L"a.bfs.zpart", L"r.zpart", L"r.bfs"})
      DeleteFileW((path + L"\\" + name).c_str());
    SetCurrentDirectoryW(L"..");
    RemoveDirectoryW(path.c_str());
  }
};

}  // namespace

int main() {
  std::vector<std::string> wrong;
  try {
    OwnFolder folder;
    for (auto* part : {&sha256_vectors::wrongDigests, &wrongOffsets, &wrongReaders, &wrongPieces})
      for (auto& w : part()) wrong.push_back(std::move(w));
  } catch (const std::exception& e) {
    wrong.push_back(std::string("FAILED: ") + e.what());
  }
  for (const auto& w : wrong) std::printf("%s\n", w.c_str());
  std::printf("%s\n", wrong.empty() ? "every check" : "FAILED");
  return static_cast<int>(wrong.size());
}
