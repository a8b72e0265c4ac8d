// Files, relative to the current directory. Names are the bytes that an ANSI program such as
// the game uses for them. The Windows twin opens every file by its full path, built with the
// W API from the folder's real name, so a folder whose name has letters outside the ANSI code
// page works too.
//
// Every save is atomic: a temporary file in the same folder, under a name that no other
// process uses, every write checked, flushed, then moved over the target. When any step fails
// the old file stays whole, the temporary file is removed and an Error is thrown.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace base {

// True for a regular file; a directory of that name does not count.
bool fileExists(const std::string& name);
// The full path as messages show it: 1251, with "?" for a letter that 1251 lacks.
std::string fullPath(const std::string& name);
#ifdef _WIN32
// The full path for the W API, from the current folder's real name.
std::wstring widePath(const std::string& name);
#endif

// The whole file. shareable=false opens it without sharing, so it fails while another
// program has the file open. Throws "Cannot open file "<full path>". <reason>".
std::string readFile(const std::string& name, bool shareable = true);

// Replaces the file's content atomically. Throws "Cannot create file "<full path>". <reason>"
// when the file cannot be created or is read-only, "Stream write error" when it cannot be
// written in full.
void saveFile(const std::string& name, std::string_view content);

// The current directory's entries that match a wildcard such as "*.bfs", every kind of entry
// included, in the order the system lists them. Case is ignored, as on Windows.
struct Listing {
  // Each by a name that an ANSI program can open: its own, or its 8.3 short name where its
  // own has letters outside the ANSI code page.
  std::vector<std::string> names;
  // The real names (as 1251) of the entries that have neither.
  std::vector<std::string> unnamed;
};
Listing listDirectory(const std::string& pattern);

// The system calls behind the saves and the listing, replaceable by tests to inject faults.
class FileOps {
 public:
  using Handle = long long;
  struct Result {
    bool ok;
    int error;  // the system's error code when !ok
  };
  virtual ~FileOps() = default;
  // Fails with an access error for a read-only file; a missing one is fine.
  virtual Result checkWritable(const std::string& path) = 0;
  virtual Result createNew(const std::string& path, Handle& handle) = 0;
  // Whether createNew failed because the name is already taken.
  virtual bool nameTaken(int error) = 0;
  // Writes what it can; written says how much.
  virtual Result write(Handle handle, std::string_view bytes, std::size_t& written) = 0;
  virtual Result flush(Handle handle) = 0;
  virtual Result close(Handle handle) = 0;
  virtual Result replace(const std::string& from, const std::string& to) = 0;
  virtual void remove(const std::string& path) = 0;
  virtual std::string reason(int error) = 0;  // the system's words for an error code
  virtual Listing list(const std::string& pattern) = 0;
};

FileOps& systemFileOps();
// The calls the saves and the listing use: the system's unless a test set others (nullptr
// restores them).
FileOps& fileOps();
void setFileOps(FileOps* ops);

// This process's id: it makes the names of its temporary files its own.
unsigned long processId();

}  // namespace base
