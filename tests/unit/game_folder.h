// A fresh temporary game folder as the current directory, for as long as the object lives.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string>
#include <utility>

class GameFolder {
 public:
  GameFolder() : home_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zandrel-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder");
    folder_ = pattern;
    std::filesystem::current_path(folder_);
  }
  ~GameFolder() {
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(folder_);
  }
  GameFolder(const GameFolder&) = delete;
  GameFolder& operator=(const GameFolder&) = delete;

  static void write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  // Each file of the table, by name and bytes.
  static void write(std::initializer_list<std::pair<std::string, std::string>> files) {
    for (const auto& [name, bytes] : files) write(name, bytes);
  }
  static std::string read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
  }
  // The names of the folder's entries.
  static std::set<std::string> names() {
    std::set<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator("."))
      names.insert(e.path().filename().string());
    return names;
  }
  // The temporary files that saves left behind: none, after any save that ended.
  static std::set<std::string> temporaries() {
    std::set<std::string> found;
    for (const auto& name : names())
      if (name.ends_with(".tmp")) found.insert(name);
    return found;
  }

 private:
  std::filesystem::path home_, folder_;
};
