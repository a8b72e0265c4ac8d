// The program's narrow string literals: one with letters beyond ASCII is written with _cp, so
// that it is Windows-1251 inside like every other text. Without it the UTF-8 bytes of the source
// compile as they are and show as other letters.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Scan {
  int literals = 0;          // narrow literals, adjacent pieces counted as one
  std::vector<int> lacking;  // the lines of those beyond ASCII without _cp
};

bool wordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Skips spaces and comments from i.
std::size_t skipBlank(const std::string& s, std::size_t i) {
  while (i < s.size()) {
    if (std::isspace(static_cast<unsigned char>(s[i]))) {
      ++i;
    } else if (s.compare(i, 2, "//") == 0) {
      i = s.find('\n', i);
    } else if (s.compare(i, 2, "/*") == 0) {
      i = s.find("*/", i + 2);
      i = i == std::string::npos ? i : i + 2;
    } else {
      break;
    }
  }
  return std::min(i, s.size());
}

// The encoding prefix and the raw mark before the quote at q: "L", "u8R", "" and so on.
std::string prefixOf(const std::string& s, std::size_t q) {
  std::size_t b = q;
  while (b > 0 && wordChar(s[b - 1])) --b;
  return s.substr(b, q - b);
}

// One literal from its opening quote at q: returns the index past its closing quote, and
// whether its characters go beyond ASCII.
std::size_t literalEnd(const std::string& s, std::size_t q, bool raw, bool& beyondAscii) {
  std::size_t end;
  if (raw) {
    std::size_t open = s.find('(', q);
    std::string close = ")" + s.substr(q + 1, open - q - 1) + "\"";
    end = s.find(close, open);
    end = end == std::string::npos ? s.size() : end + close.size();
  } else {
    end = q + 1;
    while (end < s.size() && s[end] != '"' && s[end] != '\n') end += s[end] == '\\' ? 2 : 1;
    end = std::min(end + 1, s.size());
  }
  for (std::size_t i = q; i < end; ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) beyondAscii = true;
  return end;
}

Scan scan(const std::string& s) {
  Scan out;
  std::size_t i = 0;
  while (i < s.size()) {
    if (s.compare(i, 2, "//") == 0 || s.compare(i, 2, "/*") == 0) {
      i = skipBlank(s, i);
    } else if (s[i] == '\'' && (i == 0 || !wordChar(s[i - 1]))) {  // not a digit separator
      for (++i; i < s.size() && s[i] != '\''; i += s[i] == '\\' ? 2 : 1) {
      }
      ++i;
    } else if (s[i] == '"') {
      std::string prefix = prefixOf(s, i);
      bool raw = !prefix.empty() && prefix.back() == 'R';
      if (raw) prefix.pop_back();
      bool narrow = prefix.empty();
      int line = 1 + static_cast<int>(std::count(s.begin(), s.begin() + i, '\n'));
      // Adjacent pieces are one literal; a suffix on any of them applies to all.
      bool beyondAscii = false, cp = false;
      for (;;) {
        i = literalEnd(s, i, raw, beyondAscii);
        cp = cp || s.compare(i, 3, "_cp") == 0;
        std::size_t next = skipBlank(s, i);
        std::size_t quote = next;
        while (quote < s.size() && wordChar(s[quote])) ++quote;
        if (quote >= s.size() || s[quote] != '"' ||
            !(prefixOf(s, quote) == "" || prefixOf(s, quote) == "R"))
          break;
        raw = prefixOf(s, quote) == "R";
        i = quote;
      }
      if (narrow) {
        ++out.literals;
        if (beyondAscii && !cp) out.lacking.push_back(line);
      }
    } else {
      ++i;
    }
  }
  return out;
}

TEST(Cp1251Literals, TheScanFindsALiteralBeyondAsciiWithoutCp) {
  struct Case {
    const char* source;
    std::vector<int> lacking;
  } cases[] = {
      {R"(f("Запуск"_cp, "Lan");)", {}},
      {R"(f("Оконный режим");)", {1}},
      {"a();\nf(\"Включено: \" + n);", {2}},
      {R"(f("в их именах есть буквы, "
            "которых нет"_cp);)",
       {}},  // the suffix of one piece is the whole literal's
      {R"(f("в их именах " "нет");)", {1}},
      {R"(// "Сохранить" saves it
          /* "Запуск" */ f(L"Запуск", u"Вася", u8"ё");)",
       {}},  // comments, and literals that are no narrow text
      {R"(f(R"x(Сеть")x");)", {1}},
      {R"(f('"', 0x5a41'4e44, "Сеть"_cp, "\"Да\"");)", {1}},  // quotes in a character and escaped
  };
  for (const auto& c : cases) EXPECT_EQ(scan(c.source).lacking, c.lacking) << c.source;
}

TEST(Cp1251Literals, EveryRussianLiteralOfTheProgramIsWrittenWithCp) {
  auto src = std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "src";
  ASSERT_TRUE(std::filesystem::is_directory(src)) << src;
  int literals = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(src)) {
    auto ext = entry.path().extension();
    if (ext != ".h" && ext != ".cpp") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    Scan found = scan(text.str());
    literals += found.literals;
    for (int line : found.lacking)
      ADD_FAILURE() << std::filesystem::relative(entry.path(), src).string() << ":" << line
                    << ": a literal beyond ASCII without _cp";
  }
  EXPECT_GT(literals, 100);  // the scan saw the program's texts
}

}  // namespace
