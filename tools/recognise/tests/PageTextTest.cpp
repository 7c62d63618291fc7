// The page text in the score the notation stages make: the recogniser with
// --stages writes MusicXML of the corpus pages with lyrics (the choir and the
// song, clean and in their scan-like copies) and of two pages without any
// text; the score is cut into its pages by the bars each page reported, and
// per page the lyric syllables of the score are compared with the source's
// syllables in order (right: the longest run of them in the source's order;
// wrong: the others), and the plain texts (text directions) are counted,
// none of which the sources write. The figures are held to
// recognition/corpus/PAGE-TEXT: right may not fall, wrong and texts may not
// rise. ORKENNA_PAGE_TEXT_FIGURES=<file> writes the figures measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "framework/foundation/tests/TempFolder.h"
#include "tools/recognise/tests/SpawnTool.h"

namespace {

const std::string kCorpus = ORKENNA_CORPUS;

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return s;
}

// The syllables of the piece's lyrics, in order (the corpus lyrics are one
// syllable a word).
std::vector<std::string> SourceSyllables(const std::string& piece) {
  const std::string text = ReadText(kCorpus + "/sources/" + piece + ".ly");
  std::vector<std::string> out;
  const size_t at = text.find("\\lyricsto");
  if (at == std::string::npos) return out;
  const size_t open = text.find('{', at), close = text.find('}', open);
  std::istringstream list(text.substr(open + 1, close - open - 1));
  for (std::string w; list >> w;) out.push_back(Lower(w));
  return out;
}

size_t CommonSubsequence(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<size_t> row(b.size() + 1, 0), prev(b.size() + 1, 0);
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j)
      row[j] = a[i - 1] == b[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], row[j - 1]);
    std::swap(row, prev);
  }
  return prev[b.size()];
}

// The page's name (file name without .tif) and the bars it reported.
std::map<std::string, int> ReportedBars(const std::string& out) {
  std::map<std::string, int> bars;
  const std::regex line(R"(\[\d+/\d+\] (\S+)\.tif: \d+ systems, (\d+) bars)");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
    bars[(*it)[1]] = std::stoi((*it)[2]);
  return bars;
}

// What one page's bars hold: the lyric syllables in the order of the
// document (words written on one note count one by one) and the texts.
struct Found {
  std::vector<std::string> syllables;
  int texts = 0;
};

void ReadMeasure(const std::string& measure, Found& found) {
  static const std::regex lyric(R"(<lyric[ >][\s\S]*?<text>([^<]*)</text>)");
  for (auto it = std::sregex_iterator(measure.begin(), measure.end(), lyric); it != std::sregex_iterator(); ++it) {
    std::istringstream words((*it)[1].str());
    for (std::string w; words >> w;) found.syllables.push_back(Lower(w));
  }
  for (size_t at = measure.find("<words"); at != std::string::npos; at = measure.find("<words", at + 1))
    ++found.texts;
}

// Per page in the job's order: the score's bars handed out by the bars
// reported. The writer gives each staff a part of its own, all with the
// same bars: bar k is the k-th <measure> of every part, taken part by part
// (a page's lyrics lie on one staff, so their order is kept).
std::map<std::string, Found> ReadPages(const std::string& xml, const std::vector<std::string>& names,
                                       const std::map<std::string, int>& bars) {
  std::map<std::string, Found> out;
  std::vector<std::string> measures;
  for (size_t part = xml.find("<part "); part != std::string::npos; part = xml.find("<part ", part + 1)) {
    const size_t end = xml.find("</part>", part);
    size_t k = 0;
    for (size_t at = xml.find("<measure ", part); at != std::string::npos && at < end; ++k) {
      const size_t next = xml.find("</measure>", at);
      if (next == std::string::npos) break;
      if (k == measures.size()) measures.emplace_back();
      measures[k] += xml.substr(at, next - at);
      at = xml.find("<measure ", next);
    }
  }
  size_t m = 0;
  for (const std::string& name : names) {
    Found& found = out[name];
    const auto b = bars.find(name);
    const int count = b == bars.end() ? 0 : b->second;
    for (int i = 0; i < count && m < measures.size(); ++i) ReadMeasure(measures[m++], found);
  }
  return out;
}

struct Figure {
  int syllables = 0, right = 0, wrong = 0, texts = 0;
};

TEST(PageText, LyricsAndTextsOfThePageScoresHoldTheirFigures) {
  // Page and the piece it shows ("" for a page whose source writes no text).
  const std::vector<std::pair<std::string, std::string>> pages = {
      {"choir-hymn-clean", "choir-hymn"},
      {"choir-hymn-noise", "choir-hymn"},
      {"song-voice-piano-clean", "song-voice-piano"},
      {"song-voice-piano-rotate", "song-voice-piano"},
      {"dynamics-and-pedals-clean", ""},
      {"piano-waltz-clean", ""},
  };
  TempFolder folder;
  const std::string xml = folder / "pages.musicxml", out = folder / "stdout", err = folder / "stderr";
  std::vector<std::string> args{RECOGNISE_TOOL, "-j", "4", "--stages", "-o", xml};
  std::vector<std::string> names;
  for (const auto& [page, piece] : pages) {
    const bool corpus = page.rfind("dynamics-", 0) != 0;
    args.push_back(kCorpus + (corpus ? "/pages/" : "/dynamics/") + page + ".tif");
    names.push_back(page);
  }
  const int status = WaitForTool(SpawnTool(args, out, err));
  ASSERT_EQ(status, 0) << ReadText(err);
  const std::string report = ReadText(out);
  const std::map<std::string, int> bars = ReportedBars(report);
  ASSERT_EQ(bars.size(), names.size()) << report;
  const std::map<std::string, Found> found = ReadPages(ReadText(xml), names, bars);

  std::map<std::string, Figure> measured;
  for (const auto& [page, piece] : pages) {
    const std::vector<std::string> source = piece.empty() ? std::vector<std::string>() : SourceSyllables(piece);
    const Found& f = found.at(page);
    Figure& fig = measured[page];
    fig.syllables = int(source.size());
    fig.right = int(CommonSubsequence(f.syllables, source));
    fig.wrong = int(f.syllables.size()) - fig.right;
    fig.texts = f.texts;
  }
  if (const char* path = std::getenv("ORKENNA_PAGE_TEXT_FIGURES")) {
    std::ofstream f(path);
    for (const auto& [page, fig] : measured)
      f << page << ' ' << fig.syllables << ' ' << fig.right << ' ' << fig.wrong << ' ' << fig.texts << '\n';
  }
  std::map<std::string, Figure> committed;
  std::istringstream in(ReadText(kCorpus + "/PAGE-TEXT"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string page;
    Figure fig;
    if (line.empty() || line[0] == '#' || !(words >> page >> fig.syllables >> fig.right >> fig.wrong >> fig.texts))
      continue;
    committed[page] = fig;
  }
  for (const auto& [page, fig] : measured) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(committed.count(page)) << "no figures recorded";
    const Figure& held = committed.at(page);
    EXPECT_EQ(fig.syllables, held.syllables);
    EXPECT_GE(fig.right, held.right);
    EXPECT_LE(fig.wrong, held.wrong);
    EXPECT_LE(fig.texts, held.texts);
  }
}

}  // namespace
