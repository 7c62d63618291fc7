// Stems and beams of the recognition corpus pages against the pieces'
// sources: the pages, recognised with the notation stages into one score
// written as MusicXML, are split into their bars again, and per page the
// stems of each duration (half, quarter, eighth) and the notes under a beam
// are counted and set beside the source's. A piece's eighth is beamed when
// another eighth shares its beat. The committed figures
// (recognition/corpus/STEMS-BEAMS) must not get worse: per kind, the stems
// matched (the smaller of the two counts) must not fall and the stems in
// excess must not rise.
// The same run measures the key of each recognised score against the key
// of the piece's source, measure by measure (recognition/corpus/SCORE-KEYS):
// the measures in a wrong key and those whose key is missing must not rise.
// The same run sets each recognised note beside the source's, bar by bar and
// staff by staff (recognition/corpus/NOTES): a note is right when a source
// note of its staff and bar has its onset, pitch and duration; the right
// notes must not fall and the notes matching no source note must not rise.
// The same run counts the symbol errors of each page against the symbols
// its truth lists (the staves of its ground truth, the rest from the
// source; how each kind counts is in NoteEvaluation.h), held in the same
// file: a page's errors must not rise.
// The pages are recognised in six shards, each a test of its own; every
// shard checks that the committed figures name each corpus page once. The
// test program run by itself writes the figures of all shards, in order.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <tuple>
#include <sstream>
#include <string>
#include <vector>

#include "framework/foundation/tests/Shards.h"
#include "framework/foundation/tests/TempFolder.h"
#include "tools/recognise/tests/NoteEvaluation.h"
#include "tools/recognise/tests/SpawnTool.h"


namespace {

using namespace note_evaluation;

const std::string kCorpus = ORKENNA_CORPUS;

// Half, quarter and eighth stems, and notes under a beam.
struct Counts {
  int kinds[3] = {0, 0, 0};
  int beamed = 0;
};

struct Row {
  Counts source, found;
};

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int KindOf(int length) { return length == 2 ? 0 : length == 4 ? 1 : length == 8 ? 2 : -1; }

// The notes of the source's staves (lyrics left out), 2/4 time: stems by
// duration and eighths sharing a beat with another eighth.
Counts SourceCounts(const std::string& piece) {
  std::string s = Read(kCorpus + "/sources/" + piece + ".ly");
  for (size_t at; (at = s.find("\\new Lyrics")) != std::string::npos;) {
    const size_t end = s.find('}', at);
    s.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
  }
  Counts c;
  const std::regex staff(R"(\\time 2/4([^}]*)\})");
  const std::regex note(R"(^([a-g](?:is|es)?|r)[',]*(\d*)$)");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), staff); it != std::sregex_iterator(); ++it) {
    std::istringstream words((*it)[1].str());
    std::string w;
    int length = 4, onset = 0;  // onset in eighths within the bar
    std::vector<int> beatEighths(2, 0);
    std::vector<std::pair<int, int>> barEighths;  // beat of each eighth of the bar
    const auto endBar = [&]() {
      for (const auto& e : barEighths)
        if (beatEighths[size_t(e.first)] > 1) ++c.beamed;
      barEighths.clear();
      beatEighths.assign(2, 0);
      onset = 0;
    };
    while (words >> w) {
      if (w == "|") {
        endBar();
        continue;
      }
      std::smatch m;
      if (!std::regex_match(w, m, note)) continue;
      if (!m[2].str().empty()) length = std::stoi(m[2]);
      const bool rest = m[1] == "r";
      const int beat = std::min(onset / 2, 1);
      if (!rest) {
        const int kind = KindOf(length);
        if (kind >= 0) ++c.kinds[kind];
        if (length == 8) {
          ++beatEighths[size_t(beat)];
          barEighths.emplace_back(beat, 0);
        }
      }
      onset += length > 0 ? 8 / length : 0;
    }
    endBar();
  }
  return c;
}

// The stems of a run of MusicXML measures: notes that are not the second
// and later notes of a chord, nor rests.
Counts FoundCounts(const std::vector<std::string>& measures) {
  Counts c;
  const std::regex note(R"(<note[ >][\s\S]*?</note>)");
  for (const std::string& m : measures)
    for (auto it = std::sregex_iterator(m.begin(), m.end(), note); it != std::sregex_iterator(); ++it) {
      const std::string n = it->str();
      if (n.find("<rest") != std::string::npos || n.find("<chord/>") != std::string::npos) continue;
      const int kind = n.find("<type>half</type>") != std::string::npos      ? 0
                       : n.find("<type>quarter</type>") != std::string::npos ? 1
                       : n.find("<type>eighth</type>") != std::string::npos  ? 2
                                                                             : -1;
      if (kind >= 0) ++c.kinds[kind];
      if (n.find("<beam number=\"1\">") != std::string::npos) ++c.beamed;
    }
  return c;
}

// The source's notes: each staff's music, bars parted by "|", absolute
// pitches (c' is C4), lengths carried over from the note before.
EvalScore SourceNotes(const std::string& piece) {
  std::string s = Read(kCorpus + "/sources/" + piece + ".ly");
  for (size_t at; (at = s.find("\\new Lyrics")) != std::string::npos;) {
    const size_t end = s.find('}', at);
    s.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
  }
  EvalScore score;
  const std::regex staff(R"(\\time 2/4([^}]*)\})");
  const std::regex note(R"(^([a-g]|r)((?:is|es)?)([',]*)(\d*)$)");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), staff); it != std::sregex_iterator(); ++it) {
    std::istringstream words((*it)[1].str());
    std::string w;
    int length = 2, onset = 0;
    std::vector<std::vector<EvalNote>> bars(1);
    while (words >> w) {
      if (w == "|") {
        bars.emplace_back();
        onset = 0;
        continue;
      }
      std::smatch m;
      if (!std::regex_match(w, m, note)) continue;
      if (!m[4].str().empty()) length = 8 / std::max(1, std::stoi(m[4]));
      if (m[1] != "r") {
        const std::string marks = m[3];
        const int octave = 3 + int(std::count(marks.begin(), marks.end(), '\'')) -
                           int(std::count(marks.begin(), marks.end(), ','));
        bars.back().push_back({onset, octave * 7 + StepOf(m[1].str()[0]), length});
      }
      onset += length;
    }
    if (bars.back().empty()) bars.pop_back();
    score.push_back(bars);
  }
  return score;
}

// The symbols of a page's truth: its staves from the page's ground truth,
// the rest from the piece's source, staff by staff (each staff's clef, the
// 2/4 it starts with, its bars; an eighth sharing its beat with another
// eighth is beamed with it, a lone eighth has a flag; an accidental stands
// where a note's alteration differs from the one in force on its line and
// space in the bar).
SymbolPage SourceSymbols(const std::string& piece, const std::string& page) {
  SymbolPage out;
  std::istringstream truth(Read(kCorpus + "/pages/" + page + ".truth"));
  std::string word;
  while (truth >> word && word != "staves") {}
  truth >> out.staves;
  std::string s = Read(kCorpus + "/sources/" + piece + ".ly");
  for (size_t at; (at = s.find("\\new Lyrics")) != std::string::npos;) {
    const size_t end = s.find('}', at);
    s.erase(at, end == std::string::npos ? std::string::npos : end - at + 1);
  }
  static const std::map<std::string, std::string> clefs{
      {"treble", "G2"}, {"bass", "F4"}, {"alto", "C3"}, {"tenor", "C4"}, {"treble_8", "G2-1"}};
  const std::regex staff(R"re(\\clef "([^"]+)"\s*\\time 2/4([^}]*)\})re");
  const std::regex note(R"(^([a-g]|r)((?:is|es)?)([',]*)(\d*)(\.*)$)");
  for (auto it = std::sregex_iterator(s.begin(), s.end(), staff); it != std::sregex_iterator(); ++it) {
    SymbolStaff st;
    st.clefs.push_back(clefs.count((*it)[1]) ? clefs.at((*it)[1]) : (*it)[1].str());
    st.times.push_back("2/4");
    std::istringstream words((*it)[2].str());
    std::string w;
    int base = 2, onset = 0;
    std::vector<SymbolNote> bar;
    std::map<int, int> inForce;  // alteration of each line and space in the bar
    const auto endBar = [&]() {
      // The eighths of each beat under one beam when there are two or more.
      for (int beat = 0; beat < 2; ++beat) {
        std::vector<SymbolNote*> eighths;
        for (SymbolNote& n : bar)
          if (!n.rest && n.length == 1 && n.onset / 2 == beat) eighths.push_back(&n);
        for (size_t i = 0; i < eighths.size(); ++i)
          if (eighths.size() < 2) eighths[i]->flags = 1;
          else eighths[i]->beams = {i == 0 ? "begin" : i + 1 == eighths.size() ? "end" : "continue"};
      }
      st.bars.push_back(bar);
      bar.clear();
      inForce.clear();
      onset = 0;
    };
    while (words >> w) {
      if (w == "|") {
        endBar();
        continue;
      }
      std::smatch m;
      if (!std::regex_match(w, m, note)) continue;
      if (!m[4].str().empty()) base = 8 / std::max(1, std::stoi(m[4]));
      SymbolNote n;
      n.onset = onset;
      n.dots = int(m[5].length());
      n.length = base;
      for (int d = 1; d <= n.dots; ++d) n.length += base >> d;
      n.rest = m[1] == "r";
      if (!n.rest) {
        const std::string marks = m[3];
        const int octave = 3 + int(std::count(marks.begin(), marks.end(), '\'')) -
                           int(std::count(marks.begin(), marks.end(), ','));
        n.pitch = octave * 7 + StepOf(m[1].str()[0]);
        const int alter = m[2] == "is" ? 1 : m[2] == "es" ? -1 : 0;
        if (alter != (inForce.count(n.pitch) ? inForce[n.pitch] : 0)) n.accidental = alter;
        inForce[n.pitch] = alter;
      }
      bar.push_back(n);
      onset += n.length;
    }
    if (!bar.empty()) endBar();
    out.staffs.push_back(st);
  }
  return out;
}

// The source's key as fifths (flats negative): its first \\key, C major
// when it has none.
int SourceFifths(const std::string& piece) {
  const std::string s = Read(kCorpus + "/sources/" + piece + ".ly");
  std::smatch m;
  if (!std::regex_search(s, m, std::regex(R"(\\key\s+([a-g](?:is|es|s)?)\s*\\(major|minor))"))) return 0;
  static const std::map<std::string, int> major{
      {"c", 0},   {"g", 1},    {"d", 2},   {"a", 3},   {"e", 4},    {"b", 5},   {"fis", 6}, {"cis", 7},
      {"f", -1},  {"bes", -2}, {"es", -3}, {"ees", -3}, {"as", -4}, {"aes", -4}, {"des", -5}, {"ges", -6},
      {"ces", -7}, {"gis", 8}, {"dis", 9}, {"ais", 10}};
  const auto it = major.find(m[1].str());
  if (it == major.end()) return 0;
  const int f = it->second - (m[2] == "minor" ? 3 : 0);
  return f > 7 ? f - 12 : f;
}

std::vector<std::string> CorpusPages() {
  std::vector<std::string> out;
  if (DIR* d = opendir((kCorpus + "/pages").c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() > 4 && n.substr(n.size() - 4) == ".tif") out.push_back(n.substr(0, n.size() - 4));
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string PieceOf(const std::string& page) {
  const std::string twoWord = "-rotate-noise";
  if (page.size() > twoWord.size() && page.compare(page.size() - twoWord.size(), twoWord.size(), twoWord) == 0)
    return page.substr(0, page.size() - twoWord.size());
  return page.substr(0, page.rfind('-'));
}

std::string FormatRow(const std::string& page, const Row& r) {
  char line[256];
  std::snprintf(line, sizeof line, "%s %d %d %d %d %d %d %d %d", page.c_str(), r.source.kinds[0], r.found.kinds[0],
                r.source.kinds[1], r.found.kinds[1], r.source.kinds[2], r.found.kinds[2], r.source.beamed,
                r.found.beamed);
  return line;
}

// The symbol figures of every page measured by this program so far (the
// shards run one after another when it runs by itself).
std::map<std::string, SymbolCounts>& AllSymbols() {
  static std::map<std::string, SymbolCounts> all;
  return all;
}

// One line of the report: the rate, then truth/right/wrong/missed/extra of
// each kind the truth or the score has.
void ReportSymbols(const std::string& what, const SymbolCounts& c) {
  const SymbolTally t = c.Total();
  std::printf("symbols %s: %d errors of %d, error rate %.2f %%\n", what.c_str(), t.Errors(), t.truth,
              t.truth > 0 ? 100.0 * t.Errors() / t.truth : 0.0);
  for (int k = 0; k < kSymbolKinds; ++k)
    if (c.kinds[k].truth > 0 || c.kinds[k].extra > 0)
      std::printf("  %-11s truth %5d right %5d wrong %4d missed %4d extra %4d\n", SymbolKindName(k),
                  c.kinds[k].truth, c.kinds[k].right, c.kinds[k].wrong, c.kinds[k].missed, c.kinds[k].extra);
}

// The tool on one page, writing MusicXML and its report of the page;
// started with an argument vector.
pid_t Start(const std::string& page, const std::string& out, const std::string& report) {
  return SpawnTool({RECOGNISE_TOOL, "-j", "1", "--stages", "-o", out, kCorpus + "/pages/" + page + ".tif"},
                   report, "/dev/null");
}

// The systems the tool's report gives a page ("...: N systems, M bars").
int ReportedSystems(const std::string& report) {
  std::smatch m;
  return std::regex_search(report, m, std::regex(R"(: (\d+) systems, \d+ bars)")) ? std::stoi(m[1]) : 0;
}

constexpr int kShards = 6;

class StemBeamCorpus : public testing::TestWithParam<int> {};

TEST_P(StemBeamCorpus, StemsAndBeamsDoNotGetWorse) {
  TempFolder folder;
  const std::vector<std::string> corpus = CorpusPages();
  ASSERT_FALSE(corpus.empty());
  const std::vector<std::string> pages = ShardOf(corpus, GetParam(), kShards);
  const auto inCorpus = [&](const std::string& page) {
    return std::binary_search(corpus.begin(), corpus.end(), page);
  };
  // The first shard starts a figures file, the others add their rows.
  const auto openMode = [&]() { return GetParam() == 0 ? std::ios::trunc : std::ios::app; };
  // Each page into a score of its own, four at a time.
  std::map<std::string, int> status = RunFourAtATime(
      pages,
      [&](const std::string& page) {
        return Start(page, folder / (page + ".musicxml"), folder / (page + ".report"));
      });

  std::map<std::string, Row> rows;
  std::map<std::string, KeyCounts> keys;
  std::map<std::string, NoteCounts> notes;
  std::map<std::string, SymbolCounts> symbols;
  for (const auto& p : pages) {
    EXPECT_EQ(0, status[p]) << p;
    Row r;
    r.source = SourceCounts(PieceOf(p));
    const std::string xml = Read(folder / (p + ".musicxml"));
    r.found = FoundCounts({xml});
    rows[p] = r;
    keys[p] = ScoreKeys(xml, SourceFifths(PieceOf(p)));
    notes[p] = CompareNotes(SourceNotes(PieceOf(p)), FoundNotes(xml));
    SymbolPage found = FoundSymbols(xml);
    found.staves = ReportedSystems(Read(folder / (p + ".report"))) * int(found.staffs.size());
    symbols[p] = CompareSymbols(SourceSymbols(PieceOf(p), p), found);
    ReportSymbols(p, symbols[p]);
  }
  for (const auto& [page, c] : symbols) AllSymbols()[page] = c;
  if (AllSymbols().size() == corpus.size()) {
    SymbolCounts clean, all;
    for (const auto& [page, c] : AllSymbols()) {
      all += c;
      if (page.size() > 6 && page.compare(page.size() - 6, 6, "-clean") == 0) clean += c;
    }
    ReportSymbols("the clean pages", clean);
    ReportSymbols("all pages", all);
  }

  if (const char* path = std::getenv("ORKENNA_NOTE_FIGURES")) {
    std::ofstream f(path, openMode());
    if (GetParam() == 0)
      f << "# The committed figures of the notes of the corpus pages' recognised scores against the pieces' sources.\n"
           "# Written by recognise_tests (StemBeamCorpus) with ORKENNA_NOTE_FIGURES=<file>; the test fails when the "
           "right notes of a page fall or its extra notes rise.\n"
           "# The symbol columns: the symbols the page's truth lists and the errors (missed, wrong and extra) of the\n"
           "# score's symbols against them, counted as recognise_tests' note evaluation says; the test fails when a\n"
           "# page's errors rise.\n"
           "# page sourceNotes right(onset,pitch,length) right(onset,pitch) extra symbols symbolErrors\n";
    for (const auto& [page, n] : notes) {
      const SymbolTally t = symbols[page].Total();
      f << page << " " << n.source << " " << n.right << " " << n.pitchOnset << " " << n.extra << " " << t.truth
        << " " << t.Errors() << "\n";
    }
  }
  {
    std::istringstream committed(Read(kCorpus + "/NOTES"));
    std::string line;
    int compared = 0;
    while (std::getline(committed, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream in(line);
      std::string page;
      NoteCounts was;
      SymbolTally wasSymbols;
      int wasErrors = 0;
      in >> page >> was.source >> was.right >> was.pitchOnset >> was.extra >> wasSymbols.truth >> wasErrors;
      ASSERT_TRUE(inCorpus(page)) << page;
      ++compared;
      if (!notes.count(page)) continue;  // another shard's page
      const NoteCounts& now = notes[page];
      EXPECT_GE(now.right, was.right) << page << ": notes right in onset, pitch and length";
      EXPECT_GE(now.pitchOnset, was.pitchOnset) << page << ": notes right in onset and pitch";
      EXPECT_LE(now.extra, was.extra) << page << ": notes matching no source note";
      const SymbolTally symbolsNow = symbols[page].Total();
      EXPECT_EQ(symbolsNow.truth, wasSymbols.truth) << page << ": symbols of the truth";
      EXPECT_LE(symbolsNow.Errors(), wasErrors) << page << ": symbol errors";
    }
    EXPECT_EQ(compared, int(corpus.size()));
  }

  if (const char* path = std::getenv("ORKENNA_SCORE_KEY_FIGURES")) {
    std::ofstream f(path, openMode());
    if (GetParam() == 0)
      f << "# The committed figures of the keys of the corpus pages' recognised scores against the pieces' sources, "
           "counted in measures.\n"
           "# Written by recognise_tests (StemBeamCorpus) with ORKENNA_SCORE_KEY_FIGURES=<file>; the test fails when "
           "the wrong or missing measures of a page rise.\n"
           "# page right wrong missing\n";
    for (const auto& [page, k] : keys) f << page << " " << k.right << " " << k.wrong << " " << k.missing << "\n";
  }
  {
    std::istringstream committed(Read(kCorpus + "/SCORE-KEYS"));
    std::string line;
    int compared = 0;
    while (std::getline(committed, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream in(line);
      std::string page;
      KeyCounts was;
      in >> page >> was.right >> was.wrong >> was.missing;
      ASSERT_TRUE(inCorpus(page)) << page;
      ++compared;
      if (!keys.count(page)) continue;  // another shard's page
      const KeyCounts& now = keys[page];
      EXPECT_LE(now.wrong, was.wrong) << page << ": measures in a wrong key";
      EXPECT_LE(now.missing, was.missing) << page << ": measures without their key";
    }
    EXPECT_EQ(compared, int(corpus.size()));
  }

  if (const char* path = std::getenv("ORKENNA_STEM_BEAM_FIGURES")) {
    std::ofstream f(path, openMode());
    if (GetParam() == 0)
      f << "# The committed figures of the stems and beams of the corpus pages against the pieces' sources.\n"
           "# Written by recognise_tests (StemBeamCorpus) with ORKENNA_STEM_BEAM_FIGURES=<file>; the test fails "
           "when a page gets worse.\n"
           "# page halfSource halfFound quarterSource quarterFound eighthSource eighthFound beamedSource "
           "beamedFound\n";
    for (const auto& [page, r] : rows) f << FormatRow(page, r) << "\n";
  }

  std::istringstream committed(Read(kCorpus + "/STEMS-BEAMS"));
  std::string line;
  int compared = 0;
  while (std::getline(committed, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string page;
    Row was;
    in >> page;
    for (int k = 0; k < 3; ++k) in >> was.source.kinds[k] >> was.found.kinds[k];
    in >> was.source.beamed >> was.found.beamed;
    ASSERT_TRUE(inCorpus(page)) << page;
    ++compared;
    if (!rows.count(page)) continue;  // another shard's page
    const Row& now = rows[page];
    SCOPED_TRACE(FormatRow(page, now));
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(was.source.kinds[k], now.source.kinds[k]);
      EXPECT_GE(std::min(now.source.kinds[k], now.found.kinds[k]), std::min(was.source.kinds[k], was.found.kinds[k]))
          << "kind " << k << " matched fewer";
      EXPECT_LE(std::max(0, now.found.kinds[k] - now.source.kinds[k]), std::max(0, was.found.kinds[k] - was.source.kinds[k]))
          << "kind " << k << " in excess";
    }
    EXPECT_GE(std::min(now.source.beamed, now.found.beamed), std::min(was.source.beamed, was.found.beamed));
    EXPECT_LE(std::max(0, now.found.beamed - now.source.beamed), std::max(0, was.found.beamed - was.source.beamed));
  }
  EXPECT_EQ(compared, int(corpus.size()));
}

INSTANTIATE_TEST_SUITE_P(Shards, StemBeamCorpus, testing::Range(0, kShards));

}  // namespace
