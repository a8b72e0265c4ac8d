#include "base/files.h"

#include <algorithm>
#include <iterator>

namespace base {

namespace {

FileOps* testOps = nullptr;

// Names of one process's temporary files that are already taken, tried before giving up.
constexpr int kTempAttempts = 100;

// A target held by another handle is tried again for about a second, as long as an editor or
// another launcher closing at the same moment needs to let it go.
constexpr int kReplaceRetries = 20;
constexpr int kReplacePauseMs = 50;

// Copies of one archive kept aside, far beyond any player's: past them a move fails.
constexpr int kMostCopies = 9999;

}  // namespace

std::mutex& fileTurn() {
  static std::mutex turn;
  return turn;
}

StreamedSave::StreamedSave(std::string target) : ops_(fileOps()), target_(std::move(target)) {
  if (auto r = ops_.checkWritable(target_); !r.ok) cannotCreate(r.error);
  create();
}

StreamedSave::~StreamedSave() {
  if (open_) ops_.close(handle_);
  if (created_) ops_.remove(temp_);
}

void StreamedSave::write(std::string_view bytes) {
  while (!bytes.empty()) {
    std::size_t written = 0;
    auto r = ops_.write(handle_, bytes, written);
    // A full disk can report success with fewer bytes, and then nothing more.
    if (!r.ok || written == 0 || written > bytes.size()) throw Error("Stream write error");
    bytes.remove_prefix(written);
  }
}

void StreamedSave::commit() {
  if (auto r = ops_.flush(handle_); !r.ok) throw Error("Stream write error");
  open_ = false;
  if (auto r = ops_.close(handle_); !r.ok) throw Error("Stream write error");
  if (auto r = ops_.keepAttributes(target_, temp_); !r.ok) cannotCreate(r.error);
  replace();
  created_ = false;
}

// A name of this process's own: another launcher saving the same file, or a stale file that a
// crash left, keeps its temporary file, which is not ours to remove.
void StreamedSave::create() {
  std::string prefix = target_ + "." + std::to_string(processId()) + "-";
  FileOps::Result r{};
  for (int attempt = 0; attempt < kTempAttempts; ++attempt) {
    temp_ = prefix + std::to_string(attempt) + ".tmp";
    r = ops_.createNew(temp_, handle_);
    if (r.ok || !ops_.nameTaken(r.error)) break;
  }
  if (!r.ok) cannotCreate(r.error);
  created_ = open_ = true;
}

namespace {

// Under Wine a target that any handle holds cannot be replaced, whatever it shares.
FileOps::Result replaced(FileOps& ops, const std::string& from, const std::string& to) {
  FileOps::Result r = ops.replace(from, to);
  for (int retry = 0; !r.ok && ops.inUse(r.error) && retry < kReplaceRetries; ++retry) {
    ops.pause(kReplacePauseMs);
    r = ops.replace(from, to);
  }
  return r;
}

}  // namespace

void StreamedSave::replace() {
  if (auto r = replaced(ops_, temp_, target_); !r.ok) cannotCreate(r.error);
}

void replaceFile(const std::string& from, const std::string& to) {
  FileOps& ops = fileOps();
  if (auto r = replaced(ops, from, to); !r.ok)
    throw Error("Cannot create file \"" + fullPath(to) + "\". " + ops.reason(r.error));
}

void StreamedSave::cannotCreate(int error) {
  throw Error("Cannot create file \"" + fullPath(target_) + "\". " + ops_.reason(error));
}

void saveFile(const std::string& name, std::string_view content) {
  std::lock_guard turn(fileTurn());
  StreamedSave save(name);
  save.write(content);
  save.commit();
}

// No trail byte of a double-byte ANSI code page is a dot, so the last dot is the extension's.
std::string copyName(const std::string& name, int n) {
  std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) dot = name.size();
  return name.substr(0, dot) + " (" + std::to_string(n) + ")" + name.substr(dot);
}

// Each name is tried by a move that refuses to replace, so a file that another process puts
// there meanwhile is passed over, never overwritten.
std::string moveIntoFolder(const std::string& name, const std::string& folder) {
  for (int n = 1; n <= kMostCopies; ++n) {
    std::string kept = n == 1 ? name : copyName(name, n);
    if (moveIntoFolderAs(name, folder, kept)) return kept;
  }
  throw Error("Cannot move file \"" + fullPath(name) + "\". Every name for it is taken");
}

AnsiConversion ansiConversion(unsigned codePage) {
  // UTF-8 and GB18030 take only the flag that refuses an invalid character; the symbol code
  // page, ISO-2022, HZ-GB2312, ISCII and UTF-7 take none.
  if (codePage == 65001 || codePage == 54936) return {kErrInvalidChars, false};
  constexpr unsigned kNoFlags[] = {42, 50220, 50221, 50222, 50225, 50227, 50229, 52936, 65000};
  if (std::find(std::begin(kNoFlags), std::end(kNoFlags), codePage) != std::end(kNoFlags) ||
      (codePage >= 57002 && codePage <= 57011))
    return {0, false};
  return {kNoBestFitChars, true};
}

Listing listDirectory(const std::string& pattern) { return fileOps().list(pattern); }

FileOps& fileOps() { return testOps ? *testOps : systemFileOps(); }

void setFileOps(FileOps* ops) { testOps = ops; }

}  // namespace base
