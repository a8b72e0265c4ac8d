// The players' guide quotes the program's own texts in «…»: every quote must be a text that
// the program shows, so that the guide cannot drift from the windows. A quote may stand for
// values with a placeholder (<имя>, …, XXXX-XXXX or a number), and may run over texts that the
// program puts together ("Сервер [" and "CN"); each piece of it is then found in the program's
// string literals, in order.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "game_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = fs::path(ZANDREL_TEST_DATA) / ".." / "..";

bool wordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The string literals of a C++ source, their escapes read; comments and character literals
// skipped (a quote after a digit is a digit separator).
std::vector<std::string> literalsOf(const std::string& code) {
  std::vector<std::string> out;
  for (std::size_t i = 0; i < code.size(); ++i) {
    if (code.compare(i, 2, "//") == 0) {
      i = code.find('\n', i);
    } else if (code.compare(i, 2, "/*") == 0) {
      i = code.find("*/", i + 2);
      if (i != std::string::npos) ++i;
    } else if (code[i] == '\'' && (i == 0 || !wordChar(code[i - 1]))) {
      for (++i; i < code.size() && code[i] != '\''; ++i)
        if (code[i] == '\\') ++i;
    } else if (code[i] == '"') {
      std::string text;
      for (++i; i < code.size() && code[i] != '"'; ++i) {
        char c = code[i];
        if (c == '\\' && i + 1 < code.size()) {
          c = code[++i];
          c = c == 'r' ? '\r' : c == 'n' ? '\n' : c == 't' ? '\t' : c;
        }
        text += c;
      }
      out.push_back(text);
    }
    if (i == std::string::npos) break;
  }
  return out;
}

std::vector<std::string> programTexts() {
  std::vector<std::string> texts;
  for (const auto& entry : fs::recursive_directory_iterator(kRoot / "src")) {
    auto ext = entry.path().extension();
    if (ext != ".cpp" && ext != ".h") continue;
    for (auto& text : literalsOf(GameFolder::read(entry.path().string())))
      texts.push_back(std::move(text));
  }
  return texts;
}

// The guide's quotes, each with its line breaks and indents as single blanks. The marks are
// found as whole letters: a byte class such as [^»] would stop at any letter that shares a byte
// with "»" in UTF-8 ("л" ends in the same byte), and skip its quote.
std::vector<std::string> quotesOf(const std::string& guide) {
  const std::string open = "«", close = "»";
  std::string joined = std::regex_replace(guide, std::regex("\r?\n[ ]*"), " ");
  std::vector<std::string> quotes;
  for (auto at = joined.find(open); at != std::string::npos; at = joined.find(open, at)) {
    at += open.size();
    auto end = joined.find(close, at);
    if (end == std::string::npos) break;
    quotes.push_back(joined.substr(at, end - at));
    at = end + close.size();
  }
  return quotes;
}

// Whether the piece is within one text, or runs from the end of one text over whole texts
// into the start of another.
bool shown(const std::string& piece, const std::vector<std::string>& texts) {
  std::vector<bool> reached(piece.size() + 1, false);
  for (const auto& t : texts) {
    if (t.find(piece) != std::string::npos) return true;
    for (std::size_t n = 1; n <= std::min(t.size(), piece.size()); ++n)
      if (t.compare(t.size() - n, n, piece, 0, n) == 0) reached[n] = true;
  }
  for (std::size_t at = 1; at < piece.size(); ++at) {
    if (!reached[at]) continue;
    for (const auto& t : texts) {
      if (t.empty()) continue;
      std::size_t n = std::min(t.size(), piece.size() - at);
      if (piece.compare(at, n, t, 0, n) != 0) continue;
      if (at + n == piece.size()) return true;
      reached[at + n] = true;
    }
  }
  return reached[piece.size()];
}

// A quote's pieces between its placeholders, without their outer blanks.
std::vector<std::string> piecesOf(const std::string& quote) {
  std::vector<std::string> pieces;
  std::regex placeholder("<[^>]*>|…|XXXX-XXXX|[0-9]+");
  for (std::sregex_token_iterator it(quote.begin(), quote.end(), placeholder, -1), end; it != end;
       ++it) {
    std::string piece = *it;
    piece.erase(0, piece.find_first_not_of(' '));
    piece.erase(piece.find_last_not_of(' ') + 1);
    if (!piece.empty()) pieces.push_back(piece);
  }
  return pieces;
}

// The guide's quotes of which some piece is a text that the program does not show.
std::vector<std::string> misquotes(const std::string& guide,
                                   const std::vector<std::string>& texts) {
  std::vector<std::string> wrong;
  for (const auto& quote : quotesOf(guide))
    for (const auto& piece : piecesOf(quote))
      if (!shown(piece, texts)) {
        wrong.push_back(quote);
        break;
      }
  return wrong;
}

std::string listed(const std::vector<std::string>& quotes) {
  std::string out;
  for (const auto& quote : quotes) out += " «" + quote + "»";
  return out;
}

TEST(Guide, EveryQuotedTextIsOneThatTheProgramShows) {
  std::string guide = GameFolder::read((kRoot / "docs" / "ЧИТАЙМЕНЯ.txt").string());
  ASSERT_GT(quotesOf(guide).size(), 40u) << "the guide and the sources are where they were";
  std::vector<std::string> wrong = misquotes(guide, programTexts());
  EXPECT_TRUE(wrong.empty()) << "the guide quotes texts that the program does not show:"
                             << listed(wrong);
}

TEST(Guide, EveryQuoteIsCheckedWhateverLettersItHolds) {
  const std::vector<std::string> texts = {"Получить недостающие", "Сделать как у другого игрока",
                                          "Старые моды"};
  struct Case {
    std::string guide;
    std::vector<std::string> wrong;
  } cases[] = {
      // "л" ends in the byte that "»" ends in.
      {"Кнопка «Получить недостающее».", {"Получить недостающее"}},
      {"«Сделать как у\n  другого игрока» и «Старые моды»", {}},
      {"«Сделать как у другого игрока», «Старые мады», «Получить», «Старые", {"Старые мады"}},
  };
  for (const auto& c : cases) {
    std::string wrong = listed(misquotes(c.guide, texts));
    EXPECT_TRUE(wrong == listed(c.wrong)) << c.guide << "\nfound misquoted:" << wrong;
  }
}

TEST(Guide, AQuoteIsFoundWithinATextOrAcrossWholeOnes) {
  const std::vector<std::string> texts = {"Моды: ", "нет доступа к ", "Сервер [", "CN", "]"};
  struct Case {
    std::string piece;
    bool shown;
  } cases[] = {
      {"доступа", true},              // within one
      {"Моды: нет доступа к", true},  // the end of one, the start of the next
      {"Сервер [CN]", true},          // over a whole text
      {"Моды: нет связи", false},     // the second text is another
      {"Сервер [MORG]", false},       // no text "MORG"
      {"Моды: CN нет", false},        // no text starts with " нет"
  };
  for (const auto& c : cases) EXPECT_EQ(shown(c.piece, texts), c.shown) << c.piece;
  EXPECT_EQ(piecesOf("Моды: нет доступа к <имя>.bfs"),
            (std::vector<std::string>{"Моды: нет доступа к", ".bfs"}));
  EXPECT_EQ(piecesOf("общие файлы: 2 мода"), (std::vector<std::string>{"общие файлы:", "мода"}));
  EXPECT_EQ(literalsOf("a = \"x\\\"y\"; // \"no\"\nb = 1'000; c = '\"'; /* \"no\" */ \"z\""),
            (std::vector<std::string>{"x\"y", "z"}));
}

}  // namespace
