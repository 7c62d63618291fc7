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
//
// The pages of every key from seven flats to seven sharps and those whose
// key and time change inside their lines are measured bar by bar against
// the key and time their sources put in force in each bar (the `.signs`
// beside each source): per page and part the bars in the right key and in
// the right time (a bar the score lacks is in neither), the source's
// changes the score starts at their bar with their value, and the changes
// the score starts where the source has none. Held to
// recognition/corpus/SCORE-SIGNS (ORKENNA_SCORE_SIGN_FIGURES=<file> writes
// it): the right bars and changes found must not fall, the wrong bars and
// extra changes must not rise, and per kind of key and time the right bars
// must not fall.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <dirent.h>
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

// The key (fifths) and time ("3/4", "common", "cut") of one bar.
struct Signs {
  int fifths = 0;
  std::string time;
  bool operator==(const Signs& o) const { return fifths == o.fifths && time == o.time; }
};

// The source's bars, from its .signs ("bar B key FIFTHS time T").
std::vector<Signs> SourceBars(const std::string& path) {
  std::vector<Signs> out;
  std::istringstream in(Read(path));
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string bar, key, time;
    int b = 0;
    Signs sg;
    if (w >> bar >> b >> key >> sg.fifths >> time >> sg.time && bar == "bar") out.push_back(sg);
  }
  return out;
}

// Per part of the score, per measure, the key and time it starts there
// (a fifths of 99 and an empty time where it starts none).
std::vector<std::vector<Signs>> ScoreMeasures(const std::string& xml) {
  std::vector<std::vector<Signs>> out;
  const std::regex fifths(R"(<fifths>(-?\d+)</fifths>)");
  const std::regex time(R"(<time([^>]*)>\s*<beats>(\d+)</beats>\s*<beat-type>(\d+)</beat-type>)");
  for (size_t at = xml.find("<part id"); at != std::string::npos;) {
    const size_t next = xml.find("<part id", at + 1);
    const std::string part = xml.substr(at, next == std::string::npos ? std::string::npos : next - at);
    out.emplace_back();
    for (size_t m = part.find("<measure "); m != std::string::npos;) {
      const size_t end = part.find("<measure ", m + 1);
      const std::string measure = part.substr(m, end == std::string::npos ? std::string::npos : end - m);
      Signs sg{99, ""};
      std::smatch k;
      if (std::regex_search(measure, k, fifths)) sg.fifths = std::stoi(k[1]);
      if (std::regex_search(measure, k, time)) {
        const std::string attributes = k[1].str();
        sg.time = attributes.find("symbol=\"common\"") != std::string::npos ? "common"
                  : attributes.find("symbol=\"cut\"") != std::string::npos  ? "cut"
                                                                               : k[2].str() + "/" + k[3].str();
      }
      out.back().push_back(sg);
      m = end;
    }
    at = next;
  }
  return out;
}

struct BarRow {
  int bars = 0, keyRight = 0, keyWrong = 0, timeRight = 0, timeWrong = 0, changes = 0, found = 0, extra = 0;
};

// A key's kind as the signature figures name it: "0", "3#", "5b".
std::string KeyName(int fifths) {
  return fifths == 0 ? "0" : std::to_string(std::abs(fifths)) + (fifths > 0 ? "#" : "b");
}

// Per kind ("key 3b", "time 6/8"): the source's bars in it, those right.
using BarKinds = std::map<std::string, std::array<int, 2>>;

// The bars of one recognised score against its source's bars.
BarRow MeasureBars(const std::vector<Signs>& source, const std::vector<std::vector<Signs>>& parts, BarKinds& kinds) {
  BarRow r;
  for (const auto& measures : parts) {
    Signs now{0, "4/4"};  // a score without a signature reads C major in 4/4
    for (size_t i = 0; i < std::max(source.size(), measures.size()); ++i) {
      const Signs before = now;
      if (i < measures.size()) {
        if (measures[i].fifths != 99) now.fifths = measures[i].fifths;
        if (!measures[i].time.empty()) now.time = measures[i].time;
      }
      if (i >= source.size()) {
        r.extra += (now.fifths != before.fifths) + (now.time != before.time);
        continue;
      }
      const Signs& want = source[i];
      const bool have = i < measures.size();
      ++r.bars;
      const bool keyRight = have && now.fifths == want.fifths, timeRight = have && now.time == want.time;
      r.keyRight += keyRight, r.keyWrong += !keyRight, r.timeRight += timeRight, r.timeWrong += !timeRight;
      auto& k = kinds["key " + KeyName(want.fifths)];
      ++k[0], k[1] += keyRight;
      auto& t = kinds["time " + want.time];
      ++t[0], t[1] += timeRight;
      if (i == 0) continue;
      const bool keyChange = want.fifths != source[i - 1].fifths, timeChange = want.time != source[i - 1].time;
      r.changes += keyChange + timeChange;
      if (keyChange && have && measures[i].fifths == want.fifths) ++r.found;
      if (timeChange && have && measures[i].time == want.time) ++r.found;
      if (!keyChange && now.fifths != before.fifths) ++r.extra;
      if (!timeChange && now.time != before.time) ++r.extra;
    }
  }
  return r;
}

// Recognises the pages and holds their bars to SCORE-SIGNS; the figures
// file, when asked for, gets the group's rows and kinds under the title.
void HoldTheBarsOfTheGroup(const std::string& group, const std::vector<std::string>& stems, bool startsFile) {
  TempFolder folder;
  std::vector<std::string> names;
  std::map<std::string, std::string> images, signs;
  for (const std::string& stem : stems) {
    const std::string twoWord = "-rotate-noise";
    const bool turnedNoisy =
        stem.size() > twoWord.size() && stem.compare(stem.size() - twoWord.size(), twoWord.size(), twoWord) == 0;
    const std::string piece = turnedNoisy ? stem.substr(0, stem.size() - twoWord.size()) : stem.substr(0, stem.rfind('-'));
    names.push_back(stem);
    images[stem] = kCorpus + "/signatures/pages/" + stem + ".tif";
    signs[stem] = kCorpus + "/signatures/sources/" + piece + ".signs";
  }
  std::map<std::string, int> status = RunFourAtATime(names, [&](const std::string& name) {
    return Start(images[name], folder / (name + ".musicxml"));
  });
  std::map<std::string, BarRow> rows;
  BarKinds kinds;
  for (const std::string& name : names) {
    EXPECT_EQ(0, status[name]) << name;
    const std::vector<Signs> source = SourceBars(signs[name]);
    ASSERT_FALSE(source.empty()) << signs[name];
    rows[name] = MeasureBars(source, ScoreMeasures(Read(folder / (name + ".musicxml"))), kinds);
  }
  const auto format = [](const BarRow& r) {
    std::ostringstream o;
    o << r.bars << ' ' << r.keyRight << ' ' << r.keyWrong << ' ' << r.timeRight << ' ' << r.timeWrong << ' '
      << r.changes << ' ' << r.found << ' ' << r.extra;
    return o.str();
  };
  std::ostringstream report;
  report << "# " << group << "\n# page bars keyRight keyWrong timeRight timeWrong changes found extra\n";
  for (const auto& [name, r] : rows) report << name << ' ' << format(r) << '\n';
  report << "# per kind: the source's bars, those right\n";
  for (const auto& [kind, k] : kinds) report << "kind " << group << ' ' << kind << ' ' << k[0] << ' ' << k[1] << '\n';
  std::printf("%s", report.str().c_str());
  if (const char* path = std::getenv("ORKENNA_SCORE_SIGN_FIGURES")) {
    std::ofstream f(path, startsFile ? std::ios::trunc : std::ios::app);
    if (startsFile)
      f << "# The keys and times of the recognised scores of the signature pages of every key and of the pages\n"
           "# that change key and time inside a line (orkenna_recognise --stages, MusicXML), bar by bar against\n"
           "# the sources' .signs, counted per part. Written by recognise_tests (TimeSignatureCorpus) with\n"
           "# ORKENNA_SCORE_SIGN_FIGURES=<file>; the test fails when right bars or changes found fall, or wrong\n"
           "# bars or extra changes rise, or the right bars of a kind fall.\n";
    f << report.str();
  }
  std::map<std::string, BarRow> committed;
  std::map<std::string, int> committedKinds;
  std::istringstream in(Read(kCorpus + "/SCORE-SIGNS"));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    std::string name;
    w >> name;
    if (name == "kind") {
      std::string g, what, kind;
      int bars = 0, right = 0;
      if (w >> g >> what >> kind >> bars >> right && g == group) committedKinds[what + " " + kind] = right;
      continue;
    }
    BarRow r;
    if (w >> r.bars >> r.keyRight >> r.keyWrong >> r.timeRight >> r.timeWrong >> r.changes >> r.found >> r.extra)
      committed[name] = r;
  }
  for (const auto& [name, r] : rows) {
    ASSERT_EQ(1u, committed.count(name)) << name << " has no row in SCORE-SIGNS";
    const BarRow& c = committed.at(name);
    SCOPED_TRACE(name);
    EXPECT_EQ(c.bars, r.bars);
    EXPECT_GE(r.keyRight, c.keyRight);
    EXPECT_LE(r.keyWrong, c.keyWrong);
    EXPECT_GE(r.timeRight, c.timeRight);
    EXPECT_LE(r.timeWrong, c.timeWrong);
    EXPECT_GE(r.found, c.found);
    EXPECT_LE(r.extra, c.extra);
  }
  for (const auto& [kind, k] : kinds)
    if (committedKinds.count(kind)) {
      EXPECT_GE(k[1], committedKinds[kind]) << kind << ": bars right";
    }
}

// The clean page and the scan-like copy of each piece of the range whose
// name starts so.
std::vector<std::string> RangePages(const std::string& prefix) {
  std::vector<std::string> out;
  if (DIR* d = opendir((kCorpus + "/signatures/pages").c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() > 4 && n.substr(n.size() - 4) == ".tif" && n.compare(0, prefix.size(), prefix) == 0)
        out.push_back(n.substr(0, n.size() - 4));
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

TEST(TimeSignatureCorpus, KeysOfOneToSevenSharpsInTheScoresDoNotGetWorse) {
  HoldTheBarsOfTheGroup("sharps", RangePages("range-sharps-"), true);
}

TEST(TimeSignatureCorpus, KeysOfOneToSevenFlatsInTheScoresDoNotGetWorse) {
  HoldTheBarsOfTheGroup("flats", RangePages("range-flats-"), false);
}

TEST(TimeSignatureCorpus, KeyAndTimeChangesInsideALineDoNotGetWorse) {
  HoldTheBarsOfTheGroup("changes", RangePages("changes-"), false);
}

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
