// The settings file at start-up: the bytes are config.cfg in a game folder, and a headless
// main window starts from it. Start-up reports only the known errors and goes on; closing
// writes eleven CR LF lines; and those lines start a second window without an error and are
// written back unchanged.
//
// The game folder is made once per process and is the current directory only while an input
// runs, so that the fuzzer's relative paths work between inputs. A finding stops the process
// inside the folder: give -artifact_prefix as an absolute path.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "Unit1.h"
#include "base/encoding.h"
#include "base/error.h"
#include "base/textlist.h"
#include "check.h"
#include "fake_services.h"
#include "game_folder.h"

namespace {

class InGameFolder {
 public:
  InGameFolder() : home_(std::filesystem::current_path()) {
    static const std::filesystem::path folder = makeFolder();
    std::filesystem::current_path(folder);
  }
  ~InGameFolder() { std::filesystem::current_path(home_); }
  InGameFolder(const InGameFolder&) = delete;
  InGameFolder& operator=(const InGameFolder&) = delete;

 private:
  static std::filesystem::path makeFolder() {
    static GameFolder folder;
    GameFolder::write("patch1.bfs", "");
    GameFolder::write("ServList_cn.txt", "a\r\nb\r\n");
    GameFolder::write("ServList_morg.txt", "c\r\n");
    return std::filesystem::current_path();
  }

  std::filesystem::path home_;
};

bool isKnownError(const std::string& error, const base::Lines& lines) {
  for (int number = 0; number <= 10; ++number)
    if (error == "List index out of bounds (" + std::to_string(number) + ")") return true;
  for (std::size_t number = 0; number < 3 && number < lines.size(); ++number)
    if (error == "'" + base::withZeroMarks(lines[number]) + "' is not a valid integer value.")
      return true;
  return error.starts_with("Cannot open file \"");
}

// Eleven lines, each ended by CR LF, and no other break.
bool isElevenLines(std::string_view text) {
  int breaks = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n') return false;
    if (text[i] != '\r') continue;
    if (i + 1 == text.size() || text[i + 1] != '\n') return false;
    ++breaks, ++i;
  }
  return breaks == 11 && text.ends_with("\r\n");
}

// Starts a window from the current config.cfg and closes it; returns what it saved.
std::string startAndClose(FakeServices& services) {
  auto form = std::make_unique<TForm1>(services);
  try {
    form->create();
  } catch (const ProcessExit&) {
    check(false, "the launcher goes on while the game is there");
  }
  check(form->requestClose(), "closing saves the settings");
  return GameFolder::read(settings::kFile);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  InGameFolder inFolder;
  std::string bytes(reinterpret_cast<const char*>(data), size);
  GameFolder::write(settings::kFile, bytes);

  FakeServices first;
  std::string saved = startAndClose(first);
  // The lines as the launcher reads them: a file with a byte-order mark is decoded first.
  base::Lines lines = base::splitLines(base::decodeText(bytes));
  for (const auto& error : first.errors) check(isKnownError(error, lines), "a known error");
  check(isElevenLines(saved), "closing writes eleven CR LF lines");

  FakeServices second;
  check(startAndClose(second) == saved, "saved settings come back unchanged");
  check(second.errors.empty(), "saved settings restore without an error");
  return 0;
}
