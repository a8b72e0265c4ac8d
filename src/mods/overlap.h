// Where archives hold the same paths: the checked mods among each other, and against the
// game's own archives. No source says which archive the game takes a shared path from, so
// nothing here names a winner: a path is shared, or it is the same copy in both.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "mods/bfs.h"

namespace mods {

struct Source {
  std::string name;                     // as the window shows it
  const BfsListing* listing = nullptr;  // none when it could not be read
  bool game = false;                    // one of the game's own archives
};

// Both entries carry a CRC, and it and both sizes are the same: the same stored bytes.
bool SameCopy(const BfsFile& a, const BfsFile& b);

// Which mods share paths, kept as their lists come, for a worker that answers many check
// marks: each archive's paths are indexed once, a path it repeats as one item, and the pairs
// of archives that hold a path with other content are kept, so a set of names costs a count over
// their neighbours only. Names are archives: one listed twice shares nothing with itself. A name's
// new list (its file changed) indexes everything again.
class ShareGraph {
 public:
  void add(const std::string& name, std::shared_ptr<const BfsListing> listing);
  // For each name: how many of the other names hold a path it holds, other than as the same
  // copy; an unknown name shares nothing.
  std::vector<int> counts(const std::vector<std::string>& names) const;

 private:
  // An archive's first entry of a path; varied when it holds the path again with other
  // content, which makes it no one's same copy.
  struct Item {
    std::uint32_t archive;
    std::uint32_t next;  // the item of the same path indexed before
    const BfsFile* file;
    bool varied;
  };
  static constexpr std::uint32_t kNoItem = ~std::uint32_t{0};
  // Each path's last item, by the path's key: open addressing, at most half full, which takes
  // half the time of std::unordered_map here (bench: ShareGraphBuild).
  class LastItems {
   public:
    // The key's item, kNoItem for a key not seen before, which is then added with it.
    std::uint32_t& of(std::uint64_t key);
    void clear() { *this = {}; }

   private:
    struct Slot {
      std::uint64_t key = 0;
      std::uint32_t item = kNoItem;
      bool used = false;
    };
    std::size_t at(std::uint64_t key) const;  // the key's slot, or the free one it would take
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
  };
  void index(std::uint32_t archive);

  std::unordered_map<std::string, std::uint32_t> ids_;
  std::vector<std::shared_ptr<const BfsListing>> listings_;
  std::vector<std::vector<std::uint32_t>> neighbours_;
  std::vector<Item> items_;  // one per archive and path
  LastItems last_;
};

struct Holder {
  std::size_t source;  // index into the sources
  bool sameCopy;
};

struct FileRow {
  std::string path;
  const BfsFile* file;
  std::vector<Holder> also;  // the other archives that hold the path, in source order
};

struct Shared {
  std::size_t source;
  int files = 0;       // paths shared with other content
  int sameCopies = 0;  // paths held as the same copy
};

struct Report {
  std::vector<FileRow> rows;  // the archive's files, in its order
  int replacesGame = 0;       // rows whose path one of the game's archives holds
  std::vector<Shared> mods;   // the other mods that share paths with it, in source order
};

// The files of the source at index `which` against the other sources': who else holds each
// path, and as what. It needs a listing.
Report CompareFiles(const std::vector<Source>& sources, std::size_t which);

// "общие файлы: 2 мода", the mark of a mod in the list; "" for none.
std::string SharedNote(int mods);
// The "также в" cell of a row: the other archives' names, the same copies marked.
std::string AlsoText(const std::vector<Source>& sources, const FileRow& row);
// What a row is to the others: "общий файл" where another archive holds other content at its
// path, "та же копия" where every other holder has the same bytes, "" where none holds it.
std::string ShareText(const FileRow& row);
// The files window's summary of the source at index which: its files, those that replace
// the game's, the mods it shares with, and the files the unmodified game cannot read.
std::string FilesSummary(const std::vector<Source>& sources, std::size_t which,
                         const Report& report);

}  // namespace mods
