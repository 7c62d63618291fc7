// Dynamic marks, pedal marks and jump marks in real runs beyond the clean
// dynamics page of the four-page job: the smaller and scan-like dynamics
// pages and the three jump pages of the recognition corpus, each recognised
// on its own by the headless recogniser with the notation stages into
// MusicXML. Per page and kind, the marks written against the marks the
// score holds; held to recognition/corpus/PAGE-MARKS.
#include <gtest/gtest.h>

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

struct Kind {
  const char* name;
  const char* pattern;
};
const Kind kKinds[] = {
    {"p", R"re(<dynamics>\s*<p/>)re"},   {"pp", R"re(<dynamics>\s*<pp/>)re"},
    {"mp", R"re(<dynamics>\s*<mp/>)re"}, {"mf", R"re(<dynamics>\s*<mf/>)re"},
    {"f", R"re(<dynamics>\s*<f/>)re"},   {"ff", R"re(<dynamics>\s*<ff/>)re"},
    {"fp", R"re(<dynamics>\s*<fp/>)re"}, {"pedal", R"re(<pedal [^>]*type="start")re"},
    {"segno", R"re(<segno)re"},          {"coda", R"re(<coda)re"},
};

// What the sources write: dynamics-and-pedals.ly (its sf, sfz and fff are
// never put into a score) and jumps-grace.ly.
std::map<std::string, int> Written(const std::string& page) {
  if (page.rfind("dynamics", 0) == 0)
    return {{"p", 3}, {"pp", 3}, {"mp", 2}, {"mf", 3}, {"f", 3}, {"ff", 3}, {"fp", 2}, {"pedal", 3}};
  return {{"segno", 2}, {"coda", 2}};
}

TEST(PageMarks, DynamicsPedalsAndJumpsOfSingleRuns) {
  TempFolder folder;
  const std::vector<std::string> pages{"dynamics/dynamics-and-pedals-small", "dynamics/dynamics-and-pedals-noise",
                                       "jumps-grace/jumps-grace-clean", "jumps-grace/jumps-grace-small",
                                       "jumps-grace/jumps-grace-noise"};
  const auto name = [](const std::string& page) { return page.substr(page.find('/') + 1); };
  std::map<std::string, int> status = RunFourAtATime(pages, [&](const std::string& page) {
    return SpawnTool({RECOGNISE_TOOL, "-j", "1", "--stages", "-o", folder / (name(page) + ".musicxml"),
                      kCorpus + "/" + page + ".tif"},
                     "/dev/null", "/dev/null");
  });
  // page -> kind -> (written, found)
  std::map<std::string, std::map<std::string, std::pair<int, int>>> measured;
  for (const std::string& page : pages) {
    ASSERT_EQ(status[page], 0) << page;
    const std::string xml = ReadText(folder / (name(page) + ".musicxml"));
    ASSERT_NE(xml.find("<score-partwise"), std::string::npos) << page;
    const std::map<std::string, int> written = Written(name(page));
    for (const Kind& k : kKinds) {
      const std::regex re(k.pattern);
      const int found = int(std::distance(std::sregex_iterator(xml.begin(), xml.end(), re), std::sregex_iterator()));
      const auto w = written.find(k.name);
      measured[name(page)][k.name] = {w == written.end() ? 0 : w->second, found};
    }
  }
  if (const char* path = std::getenv("ORKENNA_PAGE_MARK_FIGURES")) {
    std::ofstream out(path);
    out << "# Dynamic, pedal and jump marks in the MusicXML of orkenna_recognise --stages, one run per page\n"
           "# (the dynamics pages at 16 pt and scan-like, the three jump pages), against what the pages' sources\n"
           "# write. Written by recognise_tests (PageMarks.*) with ORKENNA_PAGE_MARK_FIGURES=<file>; the test\n"
           "# fails when for a page and kind the distance between written and found grows.\n"
           "# page kind written found\n";
    for (const auto& [page, kinds] : measured)
      for (const auto& [kind, wf] : kinds) out << page << ' ' << kind << ' ' << wf.first << ' ' << wf.second << '\n';
  }
  std::map<std::string, std::pair<int, int>> committed;
  std::istringstream in(ReadText(kCorpus + "/PAGE-MARKS"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string page, kind;
    int written = 0, found = 0;
    if (line.empty() || line[0] == '#' || !(words >> page >> kind >> written >> found)) continue;
    committed[page + " " + kind] = {written, found};
  }
  for (const auto& [page, kinds] : measured)
    for (const auto& [kind, wf] : kinds) {
      const std::string key = page + " " + kind;
      ASSERT_EQ(committed.count(key), 1u) << key;
      const auto& c = committed.at(key);
      EXPECT_LE(std::abs(wf.first - wf.second), std::abs(c.first - c.second))
          << key << ": written " << wf.first << ", found " << wf.second << ", committed " << c.second;
    }
}

}  // namespace
