// Mod lists and kept sets written short for the tests: "a* b c*" is the list of the mods a
// (checked), b and c (checked). Each archive holds its name lower-cased, "a!" something else,
// and "c:1288490189" that many bytes.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "mods/makeup.h"
#include "mods/mods.h"
#include "mods/modset.h"
#include "mods/setsfile.h"
#include "mods/xxh3.h"

namespace kept {

inline std::vector<std::string> words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> out;
  for (std::string w; in >> w;) out.push_back(w);
  return out;
}

inline std::vector<mods::Mod> mods_(const std::string& text) {
  std::vector<mods::Mod> list;
  for (auto w : words(text)) {
    bool checked = w.back() == '*';
    if (checked) w.pop_back();
    list.push_back({w, checked});
  }
  return list;
}

// The archive of a mod written as above, named as patch names it.
inline mods::FileFacts facts(std::string name) {
  std::uint64_t size = 0;
  if (auto colon = name.find(':'); colon != std::string::npos) {
    size = std::stoull(name.substr(colon + 1));
    name.resize(colon);
  }
  bool other = name.back() == '!';
  if (other) name.pop_back();
  std::string content = mods::FoldCase(name) + (other ? "?" : "");
  return {name + ".bfs", size ? size : content.size(), mods::Xxh3::of(content)};
}

inline mods::Makeup makeup(std::vector<mods::FileFacts> archives,
                           std::vector<mods::FileFacts> game = {}) {
  std::vector<mods::Archive> records;
  for (const auto& a : archives) records.push_back({a.file, a.digest});
  return {mods::SetCode(mods::SetDigest(records)), std::move(archives), std::move(game)};
}

// "patch1 b a!": a load order.
inline mods::Makeup loading(const std::string& text, std::vector<mods::FileFacts> game = {}) {
  std::vector<mods::FileFacts> archives;
  for (const auto& w : words(text)) archives.push_back(facts(w));
  return makeup(std::move(archives), std::move(game));
}

// The make-up of a list: patch1.bfs, then each checked mod's archive.
inline mods::Makeup makeupOf(const std::vector<mods::Mod>& list,
                             std::vector<mods::FileFacts> game = {}) {
  std::vector<mods::FileFacts> archives{facts("patch1")};
  for (const auto& m : list)
    if (m.checked) archives.push_back(facts(m.name));
  return makeup(std::move(archives), std::move(game));
}

inline mods::KeptSet set(const std::string& name, const std::string& list,
                         bool beforeTheirs = false, std::vector<mods::FileFacts> game = {}) {
  auto mods = mods_(list);
  return {name, beforeTheirs, mods, makeupOf(mods, std::move(game))};
}

inline std::vector<std::string> names(const std::vector<mods::KeptSet>& sets) {
  std::vector<std::string> out;
  for (const auto& s : sets) out.push_back(s.name);
  return out;
}

// The list back in the short form.
inline std::string text(const std::vector<mods::Mod>& list) {
  std::string out;
  for (const auto& m : list) out += (out.empty() ? "" : " ") + m.name + (m.checked ? "*" : "");
  return out;
}

}  // namespace kept
