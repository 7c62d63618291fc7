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
// A second test measures the pages of page-text/ kind by kind (titles, the
// tempo word, lyric syllables, their hyphens and extenders, chord symbols)
// against their ground truth, held to the kind rows of the same file
// (ORKENNA_PAGE_TEXT_KIND_FIGURES=<file> writes them).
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
    if (line.empty() || line[0] == '#' || line.rfind("kind ", 0) == 0 ||
        !(words >> page >> fig.syllables >> fig.right >> fig.wrong >> fig.texts))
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

// ---------------------------------------------------------------- by kind

// The pages of page-text/ print a title, a tempo word, chord names over the
// voice and lyrics under it with hyphens and extenders; their ground truth
// (<piece>.kinds) lists each in the page's order.
struct Truth {
  std::vector<std::string> title, tempo, chords, syllables;
  std::vector<char> joins;  // per syllable: '-' hyphen, '_' extender, '.' none
};

Truth ReadTruth(const std::string& path) {
  Truth t;
  std::istringstream in(ReadText(path));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string what, word;
    words >> what;
    if (what == "title") {
      while (words >> word) t.title.push_back(Lower(word));
    } else if (what == "tempo") {
      while (words >> word) t.tempo.push_back(Lower(word));
    } else if (what == "chord" && words >> word) {
      t.chords.push_back(word);
    } else if (what == "syllable") {
      std::string join;
      if (words >> word >> join) {
        t.syllables.push_back(Lower(word));
        t.joins.push_back(join[0]);
      }
    }
  }
  return t;
}

// A score syllable: its text, whether a hyphen or a held line joins it to
// the next (syllabic begin or middle) and whether it is extended.
struct Sung {
  std::string text;
  bool joined = false, extended = false;
};

struct PageKinds {
  std::vector<std::string> texts;  // the words of the plain texts
  std::vector<std::string> tempi;  // the tempo words
  std::vector<std::string> chords;
  std::vector<Sung> syllables;
};

std::string Element(const std::string& xml, const std::string& name) {
  const std::regex e("<" + name + ">([^<]*)</" + name + ">");
  std::smatch m;
  return std::regex_search(xml, m, e) ? m[1].str() : std::string();
}

// A harmony as the sources name their chords: root, accidental, m for
// minor, 7 for a seventh, and the bass after a slash.
std::string ChordName(const std::string& harmony) {
  static const std::map<std::string, std::string> kSuffix = {
      {"major", ""}, {"minor", "m"}, {"dominant", "7"}, {"minor-seventh", "m7"}, {"major-seventh", "maj7"},
      {"major-sixth", "6"}, {"minor-sixth", "m6"}, {"diminished", "dim"}, {"augmented", "aug"},
      {"dominant-ninth", "9"}};
  std::string name = Element(harmony, "root-step");
  const std::string alter = Element(harmony, "root-alter");
  if (alter == "1") name += "#";
  else if (alter == "-1") name += "b";
  std::smatch m;
  if (std::regex_search(harmony, m, std::regex(R"(<kind[^>]*>([^<]*)</kind>)"))) {
    const auto k = kSuffix.find(m[1].str());
    name += k != kSuffix.end() ? k->second : "(" + m[1].str() + ")";
  }
  const std::string bass = Element(harmony, "bass-step");
  if (!bass.empty()) name += "/" + bass;
  return name;
}

void ReadMeasureKinds(const std::string& measure, PageKinds& page) {
  static const std::regex item(
      R"(<harmony[ >][\s\S]*?</harmony>|<lyric[ >][\s\S]*?</lyric>|<words([^>]*)>([^<]*)</words>)");
  for (auto it = std::sregex_iterator(measure.begin(), measure.end(), item); it != std::sregex_iterator(); ++it) {
    const std::string all = (*it)[0].str();
    if (all.rfind("<harmony", 0) == 0) {
      page.chords.push_back(ChordName(all));
    } else if (all.rfind("<lyric", 0) == 0) {
      const std::string syllabic = Element(all, "syllabic");
      std::istringstream words(Element(all, "text"));
      std::vector<std::string> pieces;
      for (std::string w; words >> w;) pieces.push_back(Lower(w));
      for (size_t k = 0; k < pieces.size(); ++k) {
        Sung sung;
        sung.text = pieces[k];
        // The syllable's joins belong to its last word. The writer marks a
        // syllable held by an extender as one that begins a word: with an
        // extender, begin is no hyphen.
        if (k + 1 == pieces.size()) {
          sung.extended = all.find("<extend") != std::string::npos;
          sung.joined = (syllabic == "begin" || syllabic == "middle") && !sung.extended;
        }
        page.syllables.push_back(sung);
      }
    } else {
      std::istringstream words((*it)[2].str());
      // A tempo word is written bold and without a place of its own.
      auto& into = (*it)[1].str() == R"( font-weight="bold")" ? page.tempi : page.texts;
      for (std::string w; words >> w;) into.push_back(Lower(w));
    }
  }
}

// The pairs (a index, b index) of a longest common subsequence.
std::vector<std::pair<size_t, size_t>> Alignment(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<std::vector<size_t>> l(a.size() + 1, std::vector<size_t>(b.size() + 1, 0));
  for (size_t i = a.size(); i-- > 0;)
    for (size_t j = b.size(); j-- > 0;)
      l[i][j] = a[i] == b[j] ? l[i + 1][j + 1] + 1 : std::max(l[i + 1][j], l[i][j + 1]);
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t i = 0, j = 0; i < a.size() && j < b.size();) {
    if (a[i] == b[j]) pairs.emplace_back(i++, j++);
    else if (l[i + 1][j] >= l[i][j + 1]) ++i;
    else ++j;
  }
  return pairs;
}

// The pairs on which the joins of the syllables are judged: the pairs of
// Alignment and, where the source and the page have as many unmatched
// syllables between two matched ones, those taken pair by pair in order
// (one misread syllable between two read right is the same syllable). An
// unequal gap is left unpaired, as are the syllables before the first
// match and after the last, which no match on both sides places.
std::vector<std::pair<size_t, size_t>> JoinPairs(const std::vector<std::pair<size_t, size_t>>& matched) {
  std::vector<std::pair<size_t, size_t>> pairs;
  for (size_t k = 0; k < matched.size(); ++k) {
    if (k > 0) {
      const auto [i0, j0] = matched[k - 1];
      const auto [i1, j1] = matched[k];
      if (i1 - i0 == j1 - j0)
        for (size_t d = 1; i0 + d < i1; ++d) pairs.emplace_back(i0 + d, j0 + d);
    }
    pairs.push_back(matched[k]);
  }
  return pairs;
}

struct KindFigure {
  int source = 0, right = 0, wrong = 0;
};

const char* const kKinds[] = {"titles", "tempo", "lyrics", "hyphens", "extenders", "chords"};

std::map<std::string, KindFigure> MeasureKinds(const Truth& truth, const PageKinds& page) {
  std::map<std::string, KindFigure> f;
  // Title words found in the page's texts; every other word of a text is
  // wrong (a chord name or syllable that became text, a misread tempo).
  const size_t title = Alignment(truth.title, page.texts).size();
  f["titles"] = {int(truth.title.size()), int(title), int(page.texts.size() - title)};
  const size_t tempo = Alignment(truth.tempo, page.tempi).size();
  f["tempo"] = {int(truth.tempo.size()), int(tempo), int(page.tempi.size() - tempo)};
  const size_t chords = Alignment(truth.chords, page.chords).size();
  f["chords"] = {int(truth.chords.size()), int(chords), int(page.chords.size() - chords)};
  std::vector<std::string> sung;
  for (const Sung& s : page.syllables) sung.push_back(s.text);
  const auto pairs = Alignment(truth.syllables, sung);
  f["lyrics"] = {int(truth.syllables.size()), int(pairs.size()), int(sung.size() - pairs.size())};
  // A hyphen or extender is right where the score syllable carries the
  // join its source syllable has; any other the score carries is wrong. The
  // joins are judged on the pairs of JoinPairs, misread syllables between
  // two read right included: the lyric figure above already counts the
  // misreading, and a join placed right after a misread syllable is a join
  // the page reads right. Judged on matched text only, every such join
  // would count as a wrong one.
  KindFigure hyphens, extenders;
  for (char j : truth.joins) {
    hyphens.source += j == '-';
    extenders.source += j == '_';
  }
  int joined = 0, extended = 0;
  for (const Sung& s : page.syllables) {
    joined += s.joined;
    extended += s.extended;
  }
  for (const auto& [i, j] : JoinPairs(pairs)) {
    hyphens.right += truth.joins[i] == '-' && page.syllables[j].joined;
    extenders.right += truth.joins[i] == '_' && page.syllables[j].extended;
  }
  hyphens.wrong = joined - hyphens.right;
  extenders.wrong = extended - extenders.right;
  f["hyphens"] = hyphens;
  f["extenders"] = extenders;
  return f;
}

// The pairs the joins are judged on, source syllables against the page's.
TEST(PageTextJoins, MisreadSyllablesArePairedOnlyInEqualGapsBetweenMatches) {
  using Pairs = std::vector<std::pair<size_t, size_t>>;
  struct Case {
    const char* what;
    std::vector<std::string> source, page;
    Pairs pairs;
  };
  const Case cases[] = {
      {"one misread between two read right", {"the", "cold", "wind"}, {"the", "old", "wind"}, {{0, 0}, {1, 1}, {2, 2}}},
      {"two misread in a row", {"a", "b", "c", "d"}, {"a", "x", "y", "d"}, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
      {"a syllable missed beside a misread one", {"a", "b", "c", "d"}, {"a", "x", "d"}, {{0, 0}, {3, 2}}},
      {"a syllable more on the page", {"a", "b", "c"}, {"a", "b", "x", "c"}, {{0, 0}, {1, 1}, {2, 3}}},
      {"misread at both ends", {"x", "b", "c", "y"}, {"p", "b", "c", "q"}, {{1, 1}, {2, 2}}},
      {"nothing matched", {"a", "b"}, {"x", "y"}, {}},
      {"a page without lyrics", {"a", "b"}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(JoinPairs(Alignment(c.source, c.page)), c.pairs);
  }
}

// Each kind of page text against the ground truth of the page-text pages,
// held to the kind rows of recognition/corpus/PAGE-TEXT: right may not fall
// and wrong may not rise.
TEST(PageText, TitlesTempoWordsLyricsAndChordsOfThePageScoresHoldTheirFiguresByKind) {
  const std::vector<std::pair<std::string, std::string>> pages = {
      {"page-text-song-clean", "page-text-song"},
      {"page-text-song-noise", "page-text-song"},
      {"page-text-air-clean", "page-text-air"},
      {"page-text-air-rotate", "page-text-air"},
  };
  TempFolder folder;
  const std::string xml = folder / "pages.musicxml", out = folder / "stdout", err = folder / "stderr";
  std::vector<std::string> args{RECOGNISE_TOOL, "-j", "4", "--stages", "-o", xml};
  std::vector<std::string> names;
  for (const auto& [page, piece] : pages) {
    args.push_back(kCorpus + "/page-text/" + page + ".tif");
    names.push_back(page);
  }
  const int status = WaitForTool(SpawnTool(args, out, err));
  ASSERT_EQ(status, 0) << ReadText(err);
  const std::string report = ReadText(out);
  const std::map<std::string, int> bars = ReportedBars(report);
  ASSERT_EQ(bars.size(), names.size()) << report;

  // The score's bars handed out to the pages as ReadPages does.
  const std::string score = ReadText(xml);
  std::vector<std::string> measures;
  for (size_t part = score.find("<part "); part != std::string::npos; part = score.find("<part ", part + 1)) {
    const size_t end = score.find("</part>", part);
    size_t k = 0;
    for (size_t at = score.find("<measure ", part); at != std::string::npos && at < end; ++k) {
      const size_t next = score.find("</measure>", at);
      if (next == std::string::npos) break;
      if (k == measures.size()) measures.emplace_back();
      measures[k] += score.substr(at, next - at);
      at = score.find("<measure ", next);
    }
  }
  std::map<std::string, std::map<std::string, KindFigure>> measured;
  size_t m = 0;
  for (const auto& [page, piece] : pages) {
    PageKinds kinds;
    const auto b = bars.find(page);
    for (int i = 0; b != bars.end() && i < b->second && m < measures.size(); ++i) ReadMeasureKinds(measures[m++], kinds);
    measured[page] = MeasureKinds(ReadTruth(kCorpus + "/page-text/" + piece + ".kinds"), kinds);
  }
  if (const char* path = std::getenv("ORKENNA_PAGE_TEXT_KIND_FIGURES")) {
    std::ofstream f(path);
    for (const auto& [page, piece] : pages)
      for (const char* kind : kKinds) {
        const KindFigure& fig = measured[page][kind];
        f << "kind " << page << ' ' << kind << ' ' << fig.source << ' ' << fig.right << ' ' << fig.wrong << '\n';
      }
  }
  std::map<std::string, KindFigure> committed;
  std::istringstream in(ReadText(kCorpus + "/PAGE-TEXT"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string tag, page, kind;
    KindFigure fig;
    if (words >> tag >> page >> kind >> fig.source >> fig.right >> fig.wrong && tag == "kind")
      committed[page + " " + kind] = fig;
  }
  for (const auto& [page, piece] : pages)
    for (const char* kind : kKinds) {
      SCOPED_TRACE(page + " " + kind);
      const auto held = committed.find(page + " " + kind);
      ASSERT_NE(held, committed.end()) << "no figures recorded";
      const KindFigure& fig = measured[page][kind];
      EXPECT_EQ(fig.source, held->second.source);
      EXPECT_GE(fig.right, held->second.right);
      EXPECT_LE(fig.wrong, held->second.wrong);
    }
}

}  // namespace
