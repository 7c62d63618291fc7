// The pages of the corpus's second engraver (recognition/corpus/abc, pages
// engraved by abcm2ps) recognised with the notation stages into MusicXML and
// set beside the notes their script wrote with each source: per page the
// notes right in onset, pitch and length, right in onset and pitch, and
// matching none; the measures in the source's key and time signature, in
// another, or without one; and the staves whose first clef is the source's.
// The committed figures (recognition/corpus/ABC-NOTES) must not get worse.
// The pages are recognised in a few shards, each a test of its own; every
// shard checks that the committed figures name each page once. The test
// program run by itself with ORKENNA_ABC_NOTE_FIGURES=<file> writes the
// figures of all shards, in order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "framework/foundation/tests/Shards.h"
#include "framework/foundation/tests/TempFolder.h"
#include "tools/recognise/tests/NoteEvaluation.h"
#include "tools/recognise/tests/SpawnTool.h"

namespace {

using namespace note_evaluation;

const std::string kAbc = std::string(ORKENNA_CORPUS) + "/abc";

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The piece of a page: the longest leading part of its name with a source.
std::string PieceOf(const std::string& page) {
  for (size_t at = page.rfind('-'); at != std::string::npos && at > 0; at = page.rfind('-', at - 1)) {
    const std::string piece = page.substr(0, at);
    if (std::ifstream(kAbc + "/sources/" + piece + ".abc").good()) return piece;
  }
  return page;
}

// The notes the script put in the piece: "note STAFF BAR ONSET STEP ALTER
// LENGTH", onsets and lengths in eighths, steps as the evaluation counts them.
EvalScore SourceNotes(const std::string& piece) {
  std::istringstream in(Read(kAbc + "/sources/" + piece + ".notes"));
  EvalScore score;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ls(line);
    std::string word;
    int staff, bar, onset, step, alter, length;
    if (!(ls >> word >> staff >> bar >> onset >> step >> alter >> length) || word != "note") continue;
    if (score.size() <= size_t(staff)) score.resize(size_t(staff) + 1);
    if (score[size_t(staff)].size() <= size_t(bar)) score[size_t(staff)].resize(size_t(bar) + 1);
    score[size_t(staff)][size_t(bar)].push_back({onset, step, length});
  }
  return score;
}

// What the source's header says: its key as fifths, its meter, and the clef
// of each voice in the order of its staves.
struct SourceHead {
  int fifths = 0;
  std::string meter;
  std::vector<std::string> clefs;
};

SourceHead Head(const std::string& piece) {
  static const std::map<std::string, int> keys{{"C", 0},  {"G", 1},   {"D", 2},   {"A", 3},  {"E", 4},
                                                {"F", -1}, {"Bb", -2}, {"Eb", -3}, {"Ab", -4}};
  SourceHead h;
  std::istringstream in(Read(kAbc + "/sources/" + piece + ".abc"));
  std::string line;
  std::smatch m;
  while (std::getline(in, line)) {
    if (line.rfind("K:", 0) == 0 && keys.count(line.substr(2))) h.fifths = keys.at(line.substr(2));
    if (line.rfind("M:", 0) == 0) h.meter = line.substr(2);
    if (std::regex_match(line, m, std::regex(R"(V:\S+ clef=(\w+))"))) h.clefs.push_back(m[1]);
  }
  return h;
}

// Measures of the score in the source's time signature, in another, and
// before any. Each part starts without one; a <time> holds until the next.
struct TimeCounts {
  int right = 0, wrong = 0, missing = 0;
};

TimeCounts ScoreTimes(const std::string& xml, const std::string& meter) {
  TimeCounts c;
  const std::regex time(R"(<beats>(\d+)</beats>\s*<beat-type>(\d+)</beat-type>)");
  for (size_t part = xml.find("<part "); part != std::string::npos; part = xml.find("<part ", part + 1)) {
    const size_t partEnd = std::min(xml.find("</part>", part), xml.size());
    std::string now;
    for (size_t m = xml.find("<measure", part); m < partEnd; m = xml.find("<measure", m + 1)) {
      const size_t end = std::min(xml.find("</measure>", m), partEnd);
      const std::string ms = xml.substr(m, end - m);
      std::smatch f;
      if (std::regex_search(ms, f, time)) now = f[1].str() + "/" + f[2].str();
      if (now == meter) ++c.right;
      else if (now.empty()) ++c.missing;
      else ++c.wrong;
    }
  }
  return c;
}

// The clef each staff of the score starts with, in score order ("treble",
// "alto", "bass", other clefs by sign and line, "" for none).
std::vector<std::string> FirstClefs(const std::string& xml) {
  std::vector<std::string> out;
  const std::regex clef(R"re(<clef(?: number="(\d+)")?[^>]*>\s*<sign>(\w+)</sign>\s*<line>(\d+)</line>)re");
  for (size_t part = xml.find("<part "); part != std::string::npos; part = xml.find("<part ", part + 1)) {
    const size_t m = xml.find("<measure", part);
    const size_t end = std::min(xml.find("</measure>", m), xml.size());
    const std::string ms = m == std::string::npos ? "" : xml.substr(m, end - m);
    std::smatch f;
    const int staves = std::regex_search(ms, f, std::regex(R"(<staves>(\d+)</)")) ? std::stoi(f[1]) : 1;
    std::vector<std::string> mine(size_t(std::max(staves, 1)));
    for (auto it = std::sregex_iterator(ms.begin(), ms.end(), clef); it != std::sregex_iterator(); ++it) {
      const size_t k = size_t((*it)[1].matched ? std::stoi((*it)[1]) : 1) - 1;
      const std::string kind = (*it)[2].str() + (*it)[3].str();
      if (k < mine.size() && mine[k].empty())
        mine[k] = kind == "G2" ? "treble" : kind == "C3" ? "alto" : kind == "F4" ? "bass" : kind;
    }
    out.insert(out.end(), mine.begin(), mine.end());
  }
  return out;
}

struct Figures {
  NoteCounts notes;
  KeyCounts keys;
  TimeCounts times;
  int clefsRight = 0, staves = 0;
};

std::string FormatRow(const std::string& page, const Figures& f) {
  char line[256];
  std::snprintf(line, sizeof line, "%s %d %d %d %d %d %d %d %d %d %d %d %d", page.c_str(), f.notes.source,
                f.notes.right, f.notes.pitchOnset, f.notes.extra, f.keys.right, f.keys.wrong, f.keys.missing,
                f.times.right, f.times.wrong, f.times.missing, f.clefsRight, f.staves);
  return line;
}

constexpr int kShards = 3;

class AbcCorpus : public testing::TestWithParam<int> {};

TEST_P(AbcCorpus, NotesKeysTimesAndClefsDoNotGetWorse) {
  TempFolder folder;
  std::vector<std::string> corpus;
  if (DIR* d = opendir(kAbc.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() > 4 && n.substr(n.size() - 4) == ".tif") corpus.push_back(n.substr(0, n.size() - 4));
    }
    closedir(d);
  }
  std::sort(corpus.begin(), corpus.end());
  ASSERT_EQ(corpus.size(), 12u);
  const std::vector<std::string> pages = ShardOf(corpus, GetParam(), kShards);
  // Each page into a score of its own, four at a time.
  std::map<std::string, int> status = RunFourAtATime(pages, [&](const std::string& page) {
    return SpawnTool({RECOGNISE_TOOL, "-j", "1", "--stages", "-o", folder / (page + ".musicxml"),
                      kAbc + "/" + page + ".tif"},
                     "/dev/null", "/dev/null");
  });

  std::map<std::string, Figures> measured;
  for (const auto& page : pages) {
    EXPECT_EQ(0, status[page]) << page;
    const std::string piece = PieceOf(page);
    const SourceHead head = Head(piece);
    ASSERT_FALSE(head.clefs.empty()) << page;
    const std::string xml = Read(folder / (page + ".musicxml"));
    Figures f;
    f.notes = CompareNotes(SourceNotes(piece), FoundNotes(xml));
    f.keys = ScoreKeys(xml, head.fifths);
    f.times = ScoreTimes(xml, head.meter);
    const auto clefs = FirstClefs(xml);
    f.staves = int(head.clefs.size());
    for (size_t k = 0; k < head.clefs.size() && k < clefs.size(); ++k) f.clefsRight += clefs[k] == head.clefs[k];
    measured[page] = f;
  }

  if (const char* path = std::getenv("ORKENNA_ABC_NOTE_FIGURES")) {
    // The first shard starts the file, the others add their rows.
    std::ofstream out(path, GetParam() == 0 ? std::ios::trunc : std::ios::app);
    if (GetParam() == 0)
      out << "# The committed figures of the scores recognised from the pages of abc/ against the notes and headers "
             "of their sources.\n"
             "# Written by recognise_tests (AbcCorpus) with ORKENNA_ABC_NOTE_FIGURES=<file>; the test fails when a "
             "page gets worse.\n"
             "# page sourceNotes right(onset,pitch,length) right(onset,pitch) extra key-measures(right wrong "
             "missing) time-measures(right wrong missing) first-clefs-right staves\n";
    for (const auto& [page, f] : measured) out << FormatRow(page, f) << "\n";
  }

  std::istringstream committed(Read(std::string(ORKENNA_CORPUS) + "/ABC-NOTES"));
  std::string line;
  int compared = 0;
  while (std::getline(committed, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    std::string page;
    Figures was;
    in >> page >> was.notes.source >> was.notes.right >> was.notes.pitchOnset >> was.notes.extra >> was.keys.right >>
        was.keys.wrong >> was.keys.missing >> was.times.right >> was.times.wrong >> was.times.missing >>
        was.clefsRight >> was.staves;
    ASSERT_TRUE(std::binary_search(corpus.begin(), corpus.end(), page)) << page;
    ++compared;
    if (!measured.count(page)) continue;  // another shard's page
    const Figures& now = measured[page];
    SCOPED_TRACE(FormatRow(page, now));
    EXPECT_GE(now.notes.right, was.notes.right) << "notes right in onset, pitch and length";
    EXPECT_GE(now.notes.pitchOnset, was.notes.pitchOnset) << "notes right in onset and pitch";
    EXPECT_LE(now.notes.extra, was.notes.extra) << "notes matching no source note";
    EXPECT_LE(now.keys.wrong, was.keys.wrong) << "measures in a wrong key";
    EXPECT_LE(now.keys.missing, was.keys.missing) << "measures without their key";
    EXPECT_LE(now.times.wrong, was.times.wrong) << "measures in a wrong time signature";
    EXPECT_LE(now.times.missing, was.times.missing) << "measures without a time signature";
    EXPECT_GE(now.clefsRight, was.clefsRight) << "staves starting with their clef";
    EXPECT_EQ(now.staves, was.staves);
  }
  EXPECT_EQ(compared, int(corpus.size()));
}

INSTANTIATE_TEST_SUITE_P(Shards, AbcCorpus, testing::Range(0, kShards));

}  // namespace
