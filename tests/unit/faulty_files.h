// Faults for saveFile and the listing, injected through its set of system calls while the object
// lives; and a hook at the commit of a save.
#pragma once

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <vector>

#include "base/files.h"

struct Fault {
  enum Kind {
    DiskFull,
    ShortWrite,
    AccessDenied,
    SharingViolation,
    FailedReplace,
    FailedFlush,  // a full disk found only when the data goes out, as delayed allocation does
    FailedClose,  // a delayed write error reported by the close, as network shares do
    NameTaken,    // another process holds the first temporary names tried
    None,
  } kind;
  std::size_t atByte = 0;  // where a full disk or a short write stops the writing
  int taken = 0;           // how many temporary names are taken
  int held = -1;           // how many replaces a sharing violation fails; -1: every one
};

class FaultyFiles : public base::FileOps {
 public:
  explicit FaultyFiles(Fault fault) : fault_(fault) { base::setFileOps(this); }
  ~FaultyFiles() override { base::setFileOps(nullptr); }

  Result checkWritable(const std::string& p) override { return sys().checkWritable(p); }
  Result createNew(const std::string& p, Handle& h) override {
    created.push_back(p);
    if (fault_.kind == Fault::AccessDenied) return {false, EACCES};
    if (fault_.kind == Fault::NameTaken && static_cast<int>(created.size()) <= fault_.taken)
      return {false, EEXIST};
    return sys().createNew(p, h);
  }
  bool nameTaken(int error) override { return sys().nameTaken(error); }
  Result write(Handle h, std::string_view bytes, std::size_t& written) override {
    // A save that goes on writing when nothing goes out would hang the suite: it fails here.
    if (++writes > kMostWrites) {
      ADD_FAILURE() << "the save wrote " << kMostWrites << " times and goes on";
      written = 0;
      return {false, EIO};
    }
    bool stops = fault_.kind == Fault::DiskFull || fault_.kind == Fault::ShortWrite;
    if (!stops) return sys().write(h, bytes, written);
    std::size_t room = fault_.atByte > written_ ? fault_.atByte - written_ : 0;
    written = 0;
    if (room > 0) sys().write(h, bytes.substr(0, std::min(room, bytes.size())), written);
    written_ += written;
    if (written == bytes.size()) return {true, 0};
    // A short write reports success with fewer bytes; a full disk reports its error.
    return fault_.kind == Fault::ShortWrite ? Result{true, 0} : Result{false, ENOSPC};
  }
  Result flush(Handle h) override {
    if (fault_.kind == Fault::FailedFlush) return {false, ENOSPC};
    return sys().flush(h);
  }
  Result close(Handle h) override {
    Result r = sys().close(h);  // a failed close still lets the handle go
    return fault_.kind == Fault::FailedClose ? Result{false, EIO} : r;
  }
  Result keepAttributes(const std::string& target, const std::string& temp) override {
    return sys().keepAttributes(target, temp);
  }
  Result replace(const std::string& from, const std::string& to) override {
    if (beforeReplace) beforeReplace(to);
    ++replaces;
    bool held = fault_.held < 0 || replaces <= fault_.held;
    if (fault_.kind == Fault::SharingViolation && held) return {false, EBUSY};
    if (fault_.kind == Fault::FailedReplace) return {false, EIO};
    return sys().replace(from, to);
  }
  bool inUse(int error) override { return sys().inUse(error); }
  // The pauses are counted, not waited for.
  void pause(int milliseconds) override { paused += milliseconds; }
  void remove(const std::string& p) override { sys().remove(p); }
  std::string reason(int error) override { return sys().reason(error); }
  base::Listing list(const std::string& pattern) override { return sys().list(pattern); }

  // Runs on the saving thread as a replace begins, with the target's name: a test acts there
  // at the moment of the commit.
  std::function<void(const std::string&)> beforeReplace;
  std::vector<std::string> created;  // the names createNew was asked for, in order
  int replaces = 0;                  // the replaces tried
  int paused = 0;                    // milliseconds of pauses between them
  int writes = 0;                    // the writes tried
  static constexpr int kMostWrites = 1000;

 private:
  static base::FileOps& sys() { return base::systemFileOps(); }
  Fault fault_;
  std::size_t written_ = 0;
};
