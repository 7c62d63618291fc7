// Dynamics, pedal marks, hairpins, endings, multi-measure rests with their
// counts and octave lines in real runs on the pages of the second engraver
// (recognition/corpus/abc-marks, engraved by abcm2ps, clean and turned with
// noise): each page recognised on its own by the headless recogniser with
// the notation stages into MusicXML. Per page and kind: the marks the
// engraver drew (`<page>.marks`), those the score holds up to that number
// (found), the drawn ones it lacks (missed) and those beyond (false). An
// ending is found when the score holds an ending of its number, a
// multi-measure rest when it holds a rest of its count. Held to recognition/corpus/ABC-PAGE-MARKS: no kind of a page may
// find fewer or more false ones.
// ORKENNA_ABC_PAGE_MARK_FIGURES=<file> writes the measured rows to the file.
#include <gtest/gtest.h>

#include <algorithm>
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

struct MarkKind {
  const char* name;
  const char* pattern;
};
// The MusicXML of each kind; an 8va is an octave shift down.
const MarkKind kMarkKinds[] = {
    {"p", R"re(<dynamics>\s*<p/>)re"},
    {"pp", R"re(<dynamics>\s*<pp/>)re"},
    {"mp", R"re(<dynamics>\s*<mp/>)re"},
    {"mf", R"re(<dynamics>\s*<mf/>)re"},
    {"f", R"re(<dynamics>\s*<f/>)re"},
    {"ff", R"re(<dynamics>\s*<ff/>)re"},
    {"fp", R"re(<dynamics>\s*<fp/>)re"},
    {"Ped", R"re(<pedal [^>]*type="start")re"},
    {"star", R"re(<pedal [^>]*type="stop")re"},
    {"crescendo", R"re(<wedge type="crescendo")re"},
    {"decrescendo", R"re(<wedge type="diminuendo")re"},
    {"octave", R"re(<octave-shift type="down")re"},
};

struct Drawn {
  std::map<std::string, int> kinds;
  std::map<std::string, std::vector<int>> numbers;  // kind -> the number of each mark
};

Drawn ReadMarks(const std::string& path) {
  Drawn d;
  std::istringstream in(ReadText(path));
  for (std::string line; std::getline(in, line);) {
    std::istringstream row(line);
    std::string word, kind;
    int stave = 0, count = 0;
    if (line.empty() || line[0] == '#' || !(row >> word >> stave >> kind) || word != "stave") continue;
    ++d.kinds[kind];
    if (row >> count) d.numbers[kind].push_back(count);
  }
  return d;
}

struct Figure {
  int drawn = 0, found = 0, missed = 0, wrong = 0;
};

Figure Compare(int drawn, int got, int matched) {
  return Figure{drawn, matched, drawn - matched, got - matched};
}

TEST(AbcPageMarks, MarksOfSingleRunsHoldTheCommittedFigures) {
  TempFolder folder;
  const std::vector<std::string> pages{"abc-dynamics-clean", "abc-dynamics-noise", "abc-spanners-clean",
                                       "abc-spanners-noise"};
  std::map<std::string, int> status = RunFourAtATime(pages, [&](const std::string& page) {
    return SpawnTool({RECOGNISE_TOOL, "-j", "1", "--stages", "-o", folder / (page + ".musicxml"),
                      kCorpus + "/abc-marks/" + page + ".tif"},
                     "/dev/null", "/dev/null");
  });
  std::map<std::string, std::map<std::string, Figure>> measured;  // page -> kind -> figure
  for (const std::string& page : pages) {
    ASSERT_EQ(status[page], 0) << page;
    const std::string xml = ReadText(folder / (page + ".musicxml"));
    ASSERT_NE(xml.find("<score-partwise"), std::string::npos) << page;
    const Drawn drawn = ReadMarks(kCorpus + "/abc-marks/" + page + ".marks");
    ASSERT_FALSE(drawn.kinds.empty()) << page;
    for (const MarkKind& k : kMarkKinds) {
      const std::regex re(k.pattern);
      const int got = int(std::distance(std::sregex_iterator(xml.begin(), xml.end(), re), std::sregex_iterator()));
      const int want = drawn.kinds.count(k.name) ? drawn.kinds.at(k.name) : 0;
      measured[page][k.name] = Compare(want, got, std::min(want, got));
    }
    // The endings by their numbers, the rests by their counts.
    const std::pair<std::string, const char*> numbered[] = {
        {"ending", R"re(<ending number="(\d+)" type="start")re"},
        {"rest", R"re(<multiple-rest>(\d+)</multiple-rest>)re"}};
    for (const auto& [kind, pattern] : numbered) {
      std::vector<int> want = drawn.numbers.count(kind) ? drawn.numbers.at(kind) : std::vector<int>{}, got;
      const std::regex re(pattern);
      for (auto it = std::sregex_iterator(xml.begin(), xml.end(), re); it != std::sregex_iterator(); ++it)
        got.push_back(std::atoi((*it)[1].str().c_str()));
      std::sort(want.begin(), want.end());
      std::sort(got.begin(), got.end());
      std::vector<int> both;
      std::set_intersection(want.begin(), want.end(), got.begin(), got.end(), std::back_inserter(both));
      measured[page][kind] = Compare(int(want.size()), int(got.size()), int(both.size()));
    }
  }
  std::ostringstream rows;
  for (const auto& [page, kinds] : measured)
    for (const auto& [kind, f] : kinds)
      rows << page << ' ' << kind << ' ' << f.drawn << ' ' << f.found << ' ' << f.missed << ' ' << f.wrong << '\n';
  std::printf("# page kind drawn found missed false\n%s", rows.str().c_str());
  if (const char* path = std::getenv("ORKENNA_ABC_PAGE_MARK_FIGURES")) std::ofstream(path) << rows.str();
  std::map<std::string, Figure> committed;
  std::istringstream in(ReadText(kCorpus + "/ABC-PAGE-MARKS"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string page, kind;
    Figure f;
    if (line.empty() || line[0] == '#' || !(words >> page >> kind >> f.drawn >> f.found >> f.missed >> f.wrong))
      continue;
    committed[page + " " + kind] = f;
  }
  for (const auto& [page, kinds] : measured)
    for (const auto& [kind, f] : kinds) {
      const std::string key = page + " " + kind;
      ASSERT_EQ(committed.count(key), 1u) << key;
      const Figure& c = committed.at(key);
      EXPECT_EQ(f.drawn, c.drawn) << key;
      EXPECT_GE(f.found, c.found) << key;
      EXPECT_LE(f.wrong, c.wrong) << key;
    }
}

}  // namespace
