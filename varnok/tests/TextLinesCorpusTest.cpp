// The text-line pipeline on the corpus pages of printed text against the
// text their sources print. Per page: every vertical object of the page is
// recognised with the trained character network and the isolator groups
// the symbols into lines and words. Each source line is matched to the found
// line whose characters (spaces left out) have the longest common
// subsequence with it, compared without case, keeping both in their order
// down the page; a found line serves one source line. Figures: the source's lines and characters, the lines found
// (at least half their characters right), the characters right without
// case and with case, the symbols of the matched lines that the pipeline
// left without a type, and the found lines that match no source line.
// The committed figures (recognition/corpus/TEXT-LINES) must not get
// worse: lines found and characters right must not fall, untyped symbols
// and extra lines must not rise. ORKENNA_TEXT_LINES_FIGURES=<file> appends the measured rows.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "varnok/Environment.h"
#include "varnok/Image.h"
#include "varnok/SymbolTypeQuery.h"
#include "varnok/TextLinesRecognizer.h"
#include "varnok/VerScanner.h"

namespace varnok {
namespace {

const std::string kCorpus = std::string(ORKENNA_CORPUS) + "/text";

std::vector<std::string> TextPages() {
  std::vector<std::string> out;
  if (DIR* d = opendir(kCorpus.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() > 4 && n.substr(n.size() - 4) == ".tif") out.push_back(n.substr(0, n.size() - 4));
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

// The source's lines: "line TEXT" rows of <piece>.text (the page name less
// its variant).
std::vector<std::string> SourceLines(const std::string& page) {
  std::ifstream in(kCorpus + "/" + page.substr(0, page.rfind('-')) + ".text");
  std::vector<std::string> out;
  std::string row;
  while (std::getline(in, row))
    if (row.rfind("line ", 0) == 0) out.push_back(row.substr(5));
  return out;
}

std::string WithoutSpaces(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

size_t CommonSubsequence(const std::string& a, const std::string& b, bool foldCase) {
  std::vector<size_t> prev(b.size() + 1, 0), cur(b.size() + 1, 0);
  auto same = [&](char x, char y) {
    return foldCase ? std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y))
                    : x == y;
  };
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j)
      cur[j] = same(a[i - 1], b[j - 1]) ? prev[j - 1] + 1 : std::max(prev[j], cur[j - 1]);
    std::swap(prev, cur);
  }
  return prev[b.size()];
}

struct Figure {
  int lines = 0, chars = 0;
  int linesFound = 0, charsRight = 0, charsExact = 0, untyped = 0, extra = 0;
};

// A found line as text: its symbols' characters ('\x01' for a symbol
// without a type, which matches no character) and its untyped count.
struct FoundLine {
  std::string text;
  int untyped = 0;
  int top = 0;
};

Figure Measure(const std::string& page) {
  Figure f;
  const std::vector<std::string> source = SourceLines(page);
  f.lines = int(source.size());
  for (const std::string& s : source) f.chars += int(WithoutSpaces(s).size());

  Image loaded((kCorpus + "/" + page + ".tif").c_str());
  if (loaded.isNull()) {
    ADD_FAILURE() << "cannot load " << page;
    return f;
  }
  auto image = loaded.getFormat() == Image::Grayscale8 ? std::make_shared<Image>(loaded)
                                                       : std::shared_ptr<Image>(loaded.convertToGrayscale());
  VerScanner scanner(image, Rect());
  scanner.run();
  TextLinesRecognizer::Objects objects = *scanner.getObjects();
  TextLinesRecognizer recognizer(image, objects, nullptr);
  recognizer.run();

  std::vector<FoundLine> found;
  for (const auto& line : *recognizer.getLines()) {
    FoundLine l;
    l.top = line->rect.y;
    for (const auto& word : line->words)
      for (const auto& symbol : word->symbols) {
        const unsigned code = SymbolTypeQuery::toUnicode(symbol->type);
        if (symbol->type == NoSymbol || code == 0 || code > 127) {
          l.text += '\x01';
          ++l.untyped;
        } else {
          l.text += char(code);
        }
      }
    found.push_back(l);
  }
  // Both lists read top to bottom: the pairing keeps that order and gives
  // the largest total of characters right (a short title never pairs with
  // a long lyric line only because a long line shares many letters).
  std::sort(found.begin(), found.end(), [](const FoundLine& a, const FoundLine& b) { return a.top < b.top; });
  const size_t n = source.size(), m = found.size();
  std::vector<std::vector<size_t>> right(n, std::vector<size_t>(m)), best(n + 1, std::vector<size_t>(m + 1, 0));
  for (size_t i = 0; i < n; ++i)
    for (size_t j = 0; j < m; ++j) right[i][j] = CommonSubsequence(WithoutSpaces(source[i]), found[j].text, true);
  for (size_t i = 1; i <= n; ++i)
    for (size_t j = 1; j <= m; ++j)
      best[i][j] = std::max({best[i - 1][j], best[i][j - 1], best[i - 1][j - 1] + right[i - 1][j - 1]});
  std::vector<bool> used(m, false);
  for (size_t i = n, j = m; i > 0 && j > 0;) {
    if (best[i][j] == best[i - 1][j]) {
      --i;
    } else if (best[i][j] == best[i][j - 1]) {
      --j;
    } else {
      const std::string want = WithoutSpaces(source[i - 1]);
      used[j - 1] = true;
      f.charsRight += int(right[i - 1][j - 1]);
      f.charsExact += int(CommonSubsequence(want, found[j - 1].text, false));
      f.untyped += found[j - 1].untyped;
      if (2 * right[i - 1][j - 1] >= want.size()) ++f.linesFound;
      --i, --j;
    }
  }
  for (bool u : used) f.extra += !u;
  return f;
}

std::map<std::string, Figure> HeldFigures() {
  std::map<std::string, Figure> out;
  std::ifstream in(std::string(ORKENNA_CORPUS) + "/TEXT-LINES");
  std::string row;
  while (std::getline(in, row)) {
    if (row.empty() || row[0] == '#') continue;
    std::istringstream r(row);
    std::string name;
    Figure g;
    r >> name >> g.lines >> g.linesFound >> g.chars >> g.charsRight >> g.charsExact >> g.untyped >> g.extra;
    if (r) out[name] = g;
  }
  return out;
}

}  // namespace

class TextLinesCorpus : public ::testing::TestWithParam<std::string> {
 protected:
  void SetUp() override { Environment::init(std::string(ORKENNA_APP_DIR) + "/varnok"); }
};

// One test per page, so that the pages run side by side.
TEST_P(TextLinesCorpus, LinesAndCharactersHoldTheirFigures) {
  const std::string& name = GetParam();
  const Figure f = Measure(name);
  if (const char* out = std::getenv("ORKENNA_TEXT_LINES_FIGURES"))
    std::ofstream(out, std::ios::app) << name << ' ' << f.lines << ' ' << f.linesFound << ' ' << f.chars << ' '
                                      << f.charsRight << ' ' << f.charsExact << ' ' << f.untyped << ' ' << f.extra
                                      << '\n';
  const std::map<std::string, Figure> held = HeldFigures();
  const auto h = held.find(name);
  ASSERT_NE(h, held.end()) << "no held figures for the page";
  const Figure& g = h->second;
  EXPECT_EQ(g.lines, f.lines);
  EXPECT_EQ(g.chars, f.chars);
  EXPECT_GE(f.linesFound, g.linesFound);
  EXPECT_GE(f.charsRight, g.charsRight);
  EXPECT_GE(f.charsExact, g.charsExact);
  EXPECT_LE(f.untyped, g.untyped);
  EXPECT_LE(f.extra, g.extra);
}

INSTANTIATE_TEST_SUITE_P(Pages, TextLinesCorpus, ::testing::ValuesIn(TextPages()),
                         [](const ::testing::TestParamInfo<std::string>& info) {
                           std::string n = info.param;
                           std::replace(n.begin(), n.end(), '-', '_');
                           return n;
                         });

}  // namespace varnok
