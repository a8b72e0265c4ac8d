// The mod-set code, computed off the window's thread. Each archive's digest is kept by its
// file name, size and last write, so a reorder or a check mark reads no archive again. A new
// request cancels the one in progress; the window polls state().
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/filestream.h"

namespace mods {

struct CodeState {
  enum class Phase { Working, Done, Failed };
  Phase phase = Phase::Working;
  unsigned long request = 0;  // the request this state answers
  std::uint64_t bytesRead = 0, bytesToRead = 0;
  std::string code{};    // Done: "XXXX-XXXX"
  bool unsaved = false;  // Done: the "patch" file on disk names other files
  std::string failed{};  // Failed: the file that could not be read
};

// The status bar's text and tooltip for a state.
std::string CodeText(const CodeState& state);
std::string CodeTip(const CodeState& state);

class CodeWorker {
 public:
  CodeWorker() = default;
  // Waits for the block being read, if any, and no longer.
  ~CodeWorker();
  CodeWorker(const CodeWorker&) = delete;
  CodeWorker& operator=(const CodeWorker&) = delete;

  // Starts on the code of these files, in load order, and returns the request's number.
  unsigned long start(std::vector<std::string> files);
  CodeState state() const;

 private:
  struct Known {
    base::FileStamp stamp;
    std::uint64_t digest;
  };
  void run();
  void compute(const std::vector<std::string>& files);
  std::optional<std::uint64_t> digest(const std::string& file);
  void fail(const std::string& file);
  void update(const std::function<void(CodeState&)>& change);

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<std::vector<std::string>> pending_;
  unsigned long requested_ = 0;
  bool stop_ = false;
  std::atomic<bool> cancel_{false};
  std::atomic<std::uint64_t> bytesRead_{0};  // of the request in progress
  CodeState state_;
  // Used by the worker's thread alone.
  unsigned long current_ = 0;
  std::unordered_map<std::string, Known> known_;
  std::vector<char> buffer_;
  std::thread thread_;
};

}  // namespace mods
