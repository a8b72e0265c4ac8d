// Files, relative to the current directory. Names are the bytes that an ANSI program such as
// the game uses for them. The Windows twin opens every file by its full path, built with the
// W API from the folder's real name, so a folder whose name has letters outside the ANSI code
// page works too.
//
// Every save is atomic: a temporary file in the same folder, under a name that no other
// process uses, every write checked, flushed, then moved over the target. When any step fails
// the old file stays whole, the temporary file is removed and an Error is thrown.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace base {

// The turn that this process's reads and saves of whole files take, so that a save never
// meets a read of another thread: under Wine a file that any handle holds cannot be replaced.
std::mutex& fileTurn();

// True for a regular file; a directory of that name does not count.
bool fileExists(const std::string& name);
// The full path as messages show it: 1251, with "?" for a letter that 1251 lacks.
std::string fullPath(const std::string& name);
#ifdef _WIN32
// The full path for the W API, from the current folder's real name.
std::wstring widePath(const std::string& name);
// The same for a name of the launcher's own (a folder it makes), which is Windows-1251 bytes
// whatever the system's ANSI code page; with an ANSI name inside it when one is given.
std::wstring ownWidePath(const std::string& own, const std::string& inside = {});
#endif

// The current folder's drive: the bytes free to this process and its whole size, as this
// process may use it; none when the system cannot tell.
struct DiskSpace {
  std::uint64_t free = 0, total = 0;
};
std::optional<DiskSpace> diskSpace();

// The name the n-th copy of a file gets beside the first, as Windows names copies: "a (2).bfs".
std::string copyName(const std::string& name, int n);
// Moves the file into a subfolder of the current folder, made when missing, and returns the
// name it got there: its own when free, else the first free copyName for n = 2, 3, …. Nothing
// there is ever replaced. folder is a name of the launcher's own (Windows-1251). Throws with
// the system's reason and then leaves the file where it was.
std::string moveIntoFolder(const std::string& name, const std::string& folder);
// Moves the file kept in the folder under that name back to name, never over a file there;
// the folder goes when it is left empty. Throws as above.
void moveOutOfFolder(const std::string& kept, const std::string& folder, const std::string& name);
// The move into the folder under one name: false, and nothing moved, when the name is taken
// there.
bool moveIntoFolderAs(const std::string& name, const std::string& folder, const std::string& kept);
// A name inside a folder of the launcher's own as the other functions here take it: the
// folder by its ANSI name, or by its 8.3 short name where the ANSI code page lacks its
// letters; none where it has neither (or is missing then).
std::optional<std::string> inOwnFolder(const std::string& folder, const std::string& name);

// Deletes the file. Throws "Cannot delete file "<full path>". <reason>".
void removeFile(const std::string& name);

// Moves the file over the target, on the same drive, as a save's last step does: while another
// program holds the target it is tried again for about a second. Throws "Cannot create file
// "<full path of the target>". <reason>".
void replaceFile(const std::string& from, const std::string& to);

// The whole file. shareable=false opens it sharing only deleting, so it fails while another
// program has the file open; either way the player may delete or rename it meanwhile. Throws
// "Cannot open file "<full path>". <reason>", also for a file too large to hold.
std::string readFile(const std::string& name, bool shareable = true);

// Replaces the file's content atomically, keeping the attributes of the file it replaces
// (hidden, system). Throws "Cannot create file "<full path>". <reason>" when the file cannot be
// created or is read-only, "Stream write error" when it cannot be written in full. While
// another program holds the file the replace is tried again for about a second.
void saveFile(const std::string& name, std::string_view content);

// Whether a name matches a wildcard of "*" and "?" with ASCII letters in either case, as the
// system's search matches a long name. The search also matches the 8.3 short name, so
// "*.bfs" finds "old.bfsx" there, which this rules out.
template <class Char>
bool matchesWildcard(std::basic_string_view<Char> pattern, std::basic_string_view<Char> name) {
  auto fold = [](Char c) { return c >= 'A' && c <= 'Z' ? static_cast<Char>(c - 'A' + 'a') : c; };
  std::size_t p = 0, n = 0, star = std::basic_string_view<Char>::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++, resume = n;  // first let the star match nothing
    } else if (p < pattern.size() && (pattern[p] == '?' || fold(pattern[p]) == fold(name[n]))) {
      ++p, ++n;
    } else if (star != std::basic_string_view<Char>::npos) {
      p = star + 1, n = ++resume;  // then one more character, and so on
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// How to ask the system's conversion to an ANSI code page for a name that converts exactly:
// the flags it accepts there, and whether it can say that a letter was lost. UTF-8, UTF-7 and
// a few East Asian code pages refuse the usual flags; a round trip then tells instead.
struct AnsiConversion {
  unsigned flags;
  bool reportsLoss;
};
inline constexpr unsigned kNoBestFitChars = 0x400;  // WC_NO_BEST_FIT_CHARS
inline constexpr unsigned kErrInvalidChars = 0x80;  // WC_ERR_INVALID_CHARS
AnsiConversion ansiConversion(unsigned codePage);

// The current directory's entries that match a wildcard such as "*.bfs", or those of a folder
// in it ("old\\*.bfs" on Windows, "old/*.bfs" elsewhere, as inOwnFolder gives it), every kind of
// entry included, by their names within it, in the order the system lists them. Case is
// ignored, as on Windows.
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
  // Gives the temporary file the attributes of the target it will replace; nothing for a
  // target that is missing or has none worth keeping.
  virtual Result keepAttributes(const std::string& target, const std::string& temp) = 0;
  virtual Result replace(const std::string& from, const std::string& to) = 0;
  // Whether a replace failed because another handle holds the target, which may be gone soon.
  virtual bool inUse(int error) = 0;
  virtual void pause(int milliseconds) = 0;  // between two tries of a replace
  virtual void remove(const std::string& path) = 0;
  virtual std::string reason(int error) = 0;  // the system's words for an error code
  virtual Listing list(const std::string& pattern) = 0;
};

FileOps& systemFileOps();
// The calls the saves and the listing use: the system's unless a test set others (nullptr
// restores them).
FileOps& fileOps();
void setFileOps(FileOps* ops);

// A save written piece by piece, for content too large to hold: the temporary file is made at
// once, and moved over the target by commit(); dropped uncommitted, or after any failure, it is
// removed and the target stays as it was. Throws as saveFile does. The caller takes fileTurn()
// around the construction and the commit, not the writes, which touch only its own file.
class StreamedSave {
 public:
  explicit StreamedSave(std::string target);
  ~StreamedSave();
  StreamedSave(const StreamedSave&) = delete;
  StreamedSave& operator=(const StreamedSave&) = delete;
  void write(std::string_view bytes);
  void commit();

 private:
  void create();
  void replace();
  [[noreturn]] void cannotCreate(int error);

  FileOps& ops_;
  std::string target_, temp_;
  FileOps::Handle handle_ = 0;
  bool created_ = false, open_ = false;
};

// This process's id: it makes the names of its temporary files its own.
unsigned long processId();

}  // namespace base
