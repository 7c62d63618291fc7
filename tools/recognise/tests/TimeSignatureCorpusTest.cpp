// The time signatures the notation stages put into recognised scores: pages
// of the corpus's signature pieces, each recognised into a score of its own
// and written as MusicXML, four at once and four pages to a test to stay
// inside a test's time. Four clean pages in figures (6/8 after an alto clef,
// 3/8 after a tenor clef, 2/4 in systems of four staves, 3/4 on piano
// staves); four clean pages in common and cut time (a C and a struck C on
// treble, bass, piano and quartet staves) and their four scan-like copies.
// Per page the time of the first bar (in every part) is set beside the
// source's, and the time signatures the parts start later in the page (the
// sources change none) are counted. The committed figures
// (recognition/corpus/TIME-SIGNS) must not get worse: a page whose first
// time was right stays right, and no page gains later signatures.
// ORKENNA_TIME_SIGN_FIGURES=<file> writes the figures measured (the test
// program run by itself: the first test starts the file, the others add).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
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

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The page image and its LilyPond source.
struct Page {
  std::string name, image, source;
};

// The clean or scan-like pages of the pieces, with their sources.
std::vector<Page> Pages(const std::vector<std::string>& pages) {
  std::vector<Page> out;
  for (const std::string& stem : pages) {
    const std::string piece = stem.substr(0, stem.rfind('-'));
    out.push_back({stem, kCorpus + "/signatures/pages/" + stem + ".tif", kCorpus + "/signatures/sources/" + piece + ".ly"});
  }
  return out;
}

// The source's time: "3/4", or "common" / "cut" for a symbol LilyPond prints
// (4/4 and 2/2 without \numericTimeSignature).
std::string SourceTime(const std::string& source) {
  const std::string s = Read(source);
  std::smatch m;
  if (!std::regex_search(s, m, std::regex(R"(\\time (\d+)/(\d+))"))) return "none";
  const std::string value = m[1].str() + "/" + m[2].str();
  const bool numeric = s.find("\\numericTimeSignature") != std::string::npos;
  if (!numeric && value == "4/4") return "common";
  if (!numeric && value == "2/2") return "cut";
  return value;
}

// Every <time> of each part of the score in order, as SourceTime names them.
std::vector<std::vector<std::string>> ScoreTimes(const std::string& xml) {
  std::vector<std::vector<std::string>> out;
  const std::regex time(R"(<time([^>]*)>\s*<beats>(\d+)</beats>\s*<beat-type>(\d+)</beat-type>)");
  for (size_t at = xml.find("<part id"); at != std::string::npos;) {
    const size_t next = xml.find("<part id", at + 1);
    const std::string part = xml.substr(at, next == std::string::npos ? std::string::npos : next - at);
    out.emplace_back();
    for (auto it = std::sregex_iterator(part.begin(), part.end(), time); it != std::sregex_iterator(); ++it) {
      const std::string attributes = (*it)[1].str();
      if (attributes.find("symbol=\"common\"") != std::string::npos) out.back().push_back("common");
      else if (attributes.find("symbol=\"cut\"") != std::string::npos) out.back().push_back("cut");
      else out.back().push_back((*it)[2].str() + "/" + (*it)[3].str());
    }
    at = next;
  }
  return out;
}

// The tool on one page, writing MusicXML; started with an argument vector.
pid_t Start(const std::string& image, const std::string& out) {
  return SpawnTool({RECOGNISE_TOOL, "-j", "1", "--stages", "-o", out, image}, "/dev/null", "/dev/null");
}

struct Row {
  std::string written, first;
  int later = 0;
};

// Recognises the pages and holds them to their committed rows; the figures
// file, when asked for, gets the pages' rows under the title.
void HoldTheCommittedFigures(const std::vector<std::string>& stems, const char* title, bool startsFile) {
  TempFolder folder;
  const std::vector<Page> pages = Pages(stems);
  std::map<std::string, const Page*> byName;
  std::vector<std::string> names;
  for (const Page& p : pages) byName[p.name] = &p, names.push_back(p.name);
  std::map<std::string, int> status = RunFourAtATime(names, [&](const std::string& name) {
    return Start(byName[name]->image, folder / (name + ".musicxml"));
  });

  std::map<std::string, Row> rows;
  for (const Page& p : pages) {
    EXPECT_EQ(0, status[p.name]) << p.name;
    const std::vector<std::vector<std::string>> parts = ScoreTimes(Read(folder / (p.name + ".musicxml")));
    Row r;
    r.written = SourceTime(p.source);
    // The first bar's time when every part agrees on it, else "mixed".
    r.first = parts.empty() || parts.front().empty() ? "none" : parts.front().front();
    for (const auto& times : parts) {
      if (times.empty() || times.front() != r.first) r.first = "mixed";
      r.later += times.empty() ? 0 : int(times.size()) - 1;
    }
    rows[p.name] = r;
  }
  // Per kind of the sources: pages, pages whose first bar has it, later
  // signatures.
  std::map<std::string, std::array<int, 3>> kinds;
  for (const auto& [name, r] : rows) {
    auto& k = kinds[r.written];
    ++k[0];
    k[1] += r.first == r.written;
    k[2] += r.later;
  }
  if (const char* path = std::getenv("ORKENNA_TIME_SIGN_FIGURES")) {
    std::ofstream f(path, startsFile ? std::ios::trunc : std::ios::app);
    if (startsFile)
      f << "# The time signatures in the recognised scores of signature pages (orkenna_recognise --stages,\n"
           "# one page to a score, MusicXML): per page the source's time, the time of the score's first bar\n"
           "# and the signatures the score starts later (the sources change none). A score without a\n"
           "# signature shows 4/4 in its first bar; common and cut time are named so.\n"
           "# Written by recognise_tests (TimeSignatureCorpus) with ORKENNA_TIME_SIGN_FIGURES=<file>; the test\n"
           "# fails when a right first bar goes wrong or a page gains later signatures.\n";
    f << "# " << title << "\n# per kind: pages, first bars right, later signatures\n";
    for (const auto& [kind, k] : kinds) f << "#   " << kind << ' ' << k[0] << ' ' << k[1] << ' ' << k[2] << '\n';
    f << "# page written first later\n";
    for (const auto& [name, r] : rows) f << name << ' ' << r.written << ' ' << r.first << ' ' << r.later << '\n';
  }
  std::map<std::string, Row> committed;
  std::istringstream in(Read(kCorpus + "/TIME-SIGNS"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string name;
    Row r;
    if (line.empty() || line[0] == '#' || !(words >> name >> r.written >> r.first >> r.later)) continue;
    committed[name] = r;
  }
  for (const auto& [name, r] : rows) {
    ASSERT_EQ(1u, committed.count(name)) << name;
    const Row& c = committed.at(name);
    EXPECT_EQ(c.written, r.written) << name;
    if (c.first == c.written) {
      EXPECT_EQ(r.written, r.first) << name << ": the first bar's time";
    }
    EXPECT_LE(r.later, c.later) << name << ": signatures later in the page";
  }
}

}  // namespace

TEST(TimeSignatureCorpus, SignaturesInTheScoresDoNotGetWorse) {
  HoldTheCommittedFigures({"keys-alto-flats-clean", "keys-tenor-sharps-clean", "keys-quartet-sharps-clean",
                           "keys-piano-flats-clean"},
                          "four clean pages in figures", true);
}

TEST(TimeSignatureCorpus, CommonAndCutTimeDoNotGetWorse) {
  HoldTheCommittedFigures({"times-treble-common-clean", "times-bass-common-clean", "times-piano-cut-clean",
                           "times-quartet-cut-clean"},
                          "four clean pages in common and cut time", false);
}

TEST(TimeSignatureCorpus, CommonAndCutTimeOnScanLikeCopiesDoNotGetWorse) {
  HoldTheCommittedFigures({"times-treble-common-noise", "times-bass-common-rotate", "times-piano-cut-thick",
                           "times-quartet-cut-thin"},
                          "their scan-like copies", false);
}
