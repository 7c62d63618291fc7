// Rests and whole notes in the score the notation stages make: the
// recogniser with --stages writes MusicXML of the leftover pages (every rest
// value and whole notes on lines, in spaces and on ledger lines) and of the
// corpus pages (no rest, no whole note); the score is cut into its pages by
// the bars each page reported, and per page and kind what the score holds
// is held to recognition/corpus/PAGE-RESTS: found right may not fall and
// found extra may not rise. ORKENNA_PAGE_REST_FIGURES=<file> writes the
// figures measured (one file per set, the set's name appended).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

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

// The recogniser started with an argument vector; its standard output.
std::string RecogniseToMusicXml(const TempFolder& folder, const std::vector<std::string>& pages,
                                const std::string& xml, int* status) {
  std::vector<std::string> all{RECOGNISE_TOOL, "-j", "4", "--stages", "-o", xml};
  all.insert(all.end(), pages.begin(), pages.end());
  const std::string out = folder / "stdout", err = folder / "stderr";
  const pid_t pid = SpawnTool(all, out, err);
  *status = WaitForTool(pid);
  return pid < 0 ? std::string() : ReadText(out);
}

// The page's name (file name without .tif) and the bars it reported.
std::map<std::string, int> ReportedBars(const std::string& out) {
  std::map<std::string, int> bars;
  const std::regex line(R"(\[\d+/\d+\] (\S+)\.tif: \d+ systems, (\d+) bars)");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), line); it != std::sregex_iterator(); ++it)
    bars[(*it)[1]] = std::stoi((*it)[2]);
  return bars;
}

// The kinds counted: rests by value, dotted rests and whole notes.
const char* const kKinds[] = {"rest1", "rest2", "rest4", "rest8", "rest16", "rest32", "dotted-rest", "whole"};

using Counts = std::map<std::string, int>;

// The kinds in one measure's text.
void CountMeasure(const std::string& measure, Counts& counts) {
  static const std::map<std::string, std::string> restKinds{{"whole", "rest1"},  {"half", "rest2"},
                                                          {"quarter", "rest4"}, {"eighth", "rest8"},
                                                          {"16th", "rest16"},   {"32nd", "rest32"}};
  const std::regex note(R"(<note[ >][\s\S]*?</note>)");
  const std::regex type(R"(<type>([^<]+)</type>)");
  for (auto it = std::sregex_iterator(measure.begin(), measure.end(), note); it != std::sregex_iterator(); ++it) {
    const std::string n = it->str();
    std::smatch t;
    const std::string value = std::regex_search(n, t, type) ? t[1].str() : std::string();
    if (n.find("<rest") != std::string::npos) {
      // A rest without a value is a bar rest: a whole rest.
      const auto k = restKinds.find(value.empty() ? "whole" : value);
      if (k != restKinds.end()) ++counts[k->second];
      if (n.find("<dot") != std::string::npos) ++counts["dotted-rest"];
    } else if (value == "whole" && n.find("<grace") == std::string::npos) {
      ++counts["whole"];
    }
  }
}

// Per page in the job's order, the kinds its bars hold: the score's bars
// (each <measure> of the first part) are handed out by the bars reported.
std::map<std::string, Counts> CountPages(const std::string& xml, const std::vector<std::string>& names,
                                         const std::map<std::string, int>& bars) {
  std::map<std::string, Counts> out;
  const size_t end = xml.find("</part>");
  std::vector<std::string> measures;
  for (size_t at = xml.find("<measure "); at != std::string::npos && at < end;) {
    const size_t next = xml.find("</measure>", at);
    if (next == std::string::npos) break;
    measures.push_back(xml.substr(at, next - at));
    at = xml.find("<measure ", next);
  }
  size_t m = 0;
  for (const std::string& name : names) {
    Counts& counts = out[name];
    const auto b = bars.find(name);
    const int count = b == bars.end() ? 0 : b->second;
    for (int i = 0; i < count && m < measures.size(); ++i) CountMeasure(measures[m++], counts);
  }
  return out;
}

struct Set {
  const char* name;
  std::vector<std::string> pages;  // paths
  // What the sources write per page.
  Counts (*source)(const std::string& page);
};

std::string Stem(const std::string& path) {
  const size_t slash = path.rfind('/');
  const std::string file = path.substr(slash + 1);
  return file.substr(0, file.size() - 4);
}

// leftovers.ly: 2 whole, 3 half, 4 quarter, 4 eighth, 3 sixteenth and 1
// thirty-second rest, no dot, and 6 whole notes, on every page made of it.
Counts LeftoverSource(const std::string&) {
  return {{"rest1", 2}, {"rest2", 3}, {"rest4", 4}, {"rest8", 4}, {"rest16", 3}, {"rest32", 1}, {"whole", 6}};
}
// The corpus sources write neither rests nor whole notes.
Counts NoneInTheSource(const std::string&) { return {}; }

// Corpus pages where the page stages leave ink that the leftover scan
// reads as rests or whole notes (the pieces with two staves a system and a
// string quartet, the noisy quartet page and the one-stave viola page).
std::vector<std::string> CorpusPages() {
  std::vector<std::string> out;
  for (const char* page : {"choir-hymn-clean", "piano-waltz-clean", "string-quartet-clean",
                           "string-quartet-rotate-noise", "viola-air-clean"})
    out.push_back(kCorpus + "/pages/" + page + ".tif");
  return out;
}

class PageRests : public ::testing::TestWithParam<int> {};

TEST_P(PageRests, RestsAndWholeNotesOfThePageScoresHoldTheirFigures) {
  const Set sets[] = {
      {"leftovers",
       {kCorpus + "/leftovers/leftovers-clean.tif", kCorpus + "/leftovers/leftovers-noise.tif",
        kCorpus + "/leftovers/leftovers-small.tif", kCorpus + "/leftovers/leftovers-large.tif",
        kCorpus + "/leftovers/leftovers-abc.tif"},
       &LeftoverSource},
      {"corpus", CorpusPages(), &NoneInTheSource},
  };
  const Set& set = sets[GetParam()];
  ASSERT_FALSE(set.pages.empty());
  TempFolder folder;
  int status = -1;
  const std::string xml = folder / "pages.musicxml";
  const std::string report = RecogniseToMusicXml(folder, set.pages, xml, &status);
  ASSERT_EQ(status, 0) << ReadText(folder / "stderr");
  std::vector<std::string> names;
  for (const std::string& p : set.pages) names.push_back(Stem(p));
  const std::map<std::string, int> bars = ReportedBars(report);
  ASSERT_EQ(bars.size(), names.size()) << report;
  const std::map<std::string, Counts> found = CountPages(ReadText(xml), names, bars);

  // Per page and kind: source, right (found up to the source) and extra.
  struct Figure {
    int source = 0, right = 0, extra = 0;
  };
  std::map<std::pair<std::string, std::string>, Figure> measured;
  for (const std::string& page : names) {
    const Counts source = set.source(page);
    for (const char* kind : kKinds) {
      const auto s = source.find(kind);
      const auto f = found.at(page).find(kind);
      const int want = s == source.end() ? 0 : s->second, got = f == found.at(page).end() ? 0 : f->second;
      measured[{page, kind}] = {want, std::min(want, got), std::max(0, got - want)};
    }
  }
  if (const char* path = std::getenv("ORKENNA_PAGE_REST_FIGURES")) {
    std::ofstream f(std::string(path) + "." + set.name);
    for (const auto& [key, fig] : measured)
      if (fig.source || fig.right || fig.extra)
        f << key.first << ' ' << key.second << ' ' << fig.source << ' ' << fig.right << ' ' << fig.extra << '\n';
  }
  std::map<std::pair<std::string, std::string>, Figure> committed;
  std::istringstream in(ReadText(kCorpus + "/PAGE-RESTS"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string page, kind;
    Figure fig;
    if (line.empty() || line[0] == '#' || !(words >> page >> kind >> fig.source >> fig.right >> fig.extra)) continue;
    committed[{page, kind}] = fig;
  }
  for (const auto& [key, fig] : measured) {
    SCOPED_TRACE(key.first + " " + key.second);
    const auto c = committed.find(key);
    const Figure held = c == committed.end() ? Figure{} : c->second;
    EXPECT_EQ(fig.source, held.source);
    EXPECT_GE(fig.right, held.right);
    EXPECT_LE(fig.extra, held.extra);
  }
}

INSTANTIATE_TEST_SUITE_P(Sets, PageRests, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return std::string(info.param == 0 ? "Leftovers" : "Corpus");
                         });

}  // namespace
