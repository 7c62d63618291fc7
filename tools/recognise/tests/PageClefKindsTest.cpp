// Every clef kind in the score the notation stages make: the recogniser with
// --stages writes MusicXML of the clef-kind pages (one system each starting
// with treble, bass, the C clef on the second, middle and fourth line and
// the percussion clef, and a clef change inside five of the lines) at 300
// dpi, clean and scan-like, and at 200 dpi. Per page, kind and place (stave
// start or change) the clefs found right, wrong and missed, and the clefs
// the source does not have, are held to recognition/corpus/CLEF-KINDS:
// right may not fall, wrong, missed and extra may not rise.
// ORKENNA_PAGE_CLEF_FIGURES=<file> writes the figures measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "framework/foundation/tests/TempFolder.h"
#include "tools/recognise/tests/SpawnTool.h"

namespace {

const std::string kCorpus = ORKENNA_CORPUS;

// The clefs of clefkinds/clefkinds.ly, bars counted from 1 on the page. A
// stave start's clef belongs to the system's first bar; a change is drawn
// before the barline that ends the bar given, so it belongs to that bar or
// the next.
struct SourceClef {
  int bar;
  bool start;
  const char* kind;
  const char* clef;  // sign and line as the score writes them
};
const SourceClef kClefs[] = {
    {1, true, "treble", "G2"},         {2, false, "alto", "C3"},   {5, true, "bass", "F4"},
    {6, false, "tenor", "C4"},         {9, true, "c-second", "C2"}, {10, false, "bass", "F4"},
    {13, true, "alto", "C3"},          {14, false, "treble", "G2"}, {17, true, "tenor", "C4"},
    {18, false, "c-second", "C2"},     {21, true, "percussion", "percussion"},
};

struct Figure {
  int source = 0, right = 0, wrong = 0, missed = 0;
};
using Key = std::tuple<std::string, std::string, std::string>;  // page, place, kind

// The clefs of a page's measures as (bar, sign and line), in order.
std::vector<std::pair<int, std::string>> PageClefs(const std::vector<std::string>& measures) {
  std::vector<std::pair<int, std::string>> clefs;
  const std::regex clef(R"(<clef[ >][\s\S]*?</clef>)");
  const std::regex sign(R"(<sign>([^<]*)</sign>(?:\s*<line>([^<]*)</line>)?)");
  for (size_t bar = 1; bar <= measures.size(); ++bar) {
    const std::string& m = measures[bar - 1];
    for (auto it = std::sregex_iterator(m.begin(), m.end(), clef); it != std::sregex_iterator(); ++it) {
      std::smatch k;
      const std::string s = it->str();
      clefs.emplace_back(int(bar), std::regex_search(s, k, sign) ? k[1].str() + k[2].str() : s);
    }
  }
  return clefs;
}

// Each source clef takes the first clef not yet taken in its bar (or, for
// a change, the bar after it): right when it is the same, wrong when not,
// missed when there is none. Clefs left over are extra.
void Score(const std::string& page, const std::vector<std::pair<int, std::string>>& clefs,
           std::map<Key, Figure>* figures, int* extra) {
  std::vector<bool> taken(clefs.size());
  for (const SourceClef& c : kClefs) {
    Figure& f = (*figures)[{page, c.start ? "start" : "change", c.kind}];
    ++f.source;
    size_t at = clefs.size();
    for (size_t i = 0; i < clefs.size() && at == clefs.size(); ++i)
      if (!taken[i] && (clefs[i].first == c.bar || (!c.start && clefs[i].first == c.bar + 1))) at = i;
    if (at == clefs.size()) {
      ++f.missed;
      continue;
    }
    taken[at] = true;
    ++(clefs[at].second == c.clef ? f.right : f.wrong);
  }
  *extra = int(std::count(taken.begin(), taken.end(), false));
}

// The measures of the score's first part, in order.
std::vector<std::string> Measures(const std::string& xml) {
  std::vector<std::string> measures;
  const size_t end = xml.find("</part>");
  for (size_t at = xml.find("<measure "); at != std::string::npos && at < end;) {
    const size_t next = xml.find("</measure>", at);
    if (next == std::string::npos) break;
    measures.push_back(xml.substr(at, next - at));
    at = xml.find("<measure ", next);
  }
  return measures;
}

TEST(PageClefKinds, StaveStartsAndChangesOfEveryKindHoldTheirFigures) {
  const std::vector<std::string> names{"clefkinds-clean", "clefkinds-noise", "clefkinds-200dpi"};
  TempFolder folder;
  const std::string xml = folder / "pages.musicxml", out = folder / "stdout", err = folder / "stderr";
  std::vector<std::string> args{RECOGNISE_TOOL, "-j", "3", "--stages", "-o", xml};
  for (const std::string& n : names) args.push_back(kCorpus + "/clefkinds/" + n + ".tif");
  ASSERT_EQ(WaitForTool(SpawnTool(args, out, err)), 0) << ReadText(err);

  // The bars each page reported.
  const std::string report = ReadText(out);
  std::map<std::string, int> bars;
  const std::regex line(R"(\[\d+/\d+\] (\S+)\.tif: \d+ systems, (\d+) bars)");
  for (auto it = std::sregex_iterator(report.begin(), report.end(), line); it != std::sregex_iterator(); ++it)
    bars[(*it)[1]] = std::stoi((*it)[2]);
  ASSERT_EQ(bars.size(), names.size()) << report;

  std::map<Key, Figure> measured;
  const std::vector<std::string> measures = Measures(ReadText(xml));
  size_t m = 0;
  for (const std::string& page : names) {
    const size_t to = std::min(measures.size(), m + size_t(bars[page]));
    int extra = 0;
    Score(page, PageClefs({measures.begin() + long(m), measures.begin() + long(to)}), &measured, &extra);
    measured[{page, "extra", "any"}] = {0, 0, extra, 0};
    m = to;
  }
  if (const char* path = std::getenv("ORKENNA_PAGE_CLEF_FIGURES")) {
    std::ofstream f(path);
    for (const auto& [key, fig] : measured)
      f << std::get<0>(key) << ' ' << std::get<1>(key) << ' ' << std::get<2>(key) << ' ' << fig.source << ' '
        << fig.right << ' ' << fig.wrong << ' ' << fig.missed << '\n';
  }
  std::map<Key, Figure> committed;
  std::istringstream in(ReadText(kCorpus + "/CLEF-KINDS"));
  for (std::string text; std::getline(in, text);) {
    std::istringstream words(text);
    std::string page, place, kind;
    Figure fig;
    if (text.empty() || text[0] == '#' ||
        !(words >> page >> place >> kind >> fig.source >> fig.right >> fig.wrong >> fig.missed))
      continue;
    committed[{page, place, kind}] = fig;
  }
  ASSERT_EQ(committed.size(), measured.size());
  for (const auto& [key, fig] : measured) {
    SCOPED_TRACE(std::get<0>(key) + " " + std::get<1>(key) + " " + std::get<2>(key));
    ASSERT_TRUE(committed.count(key));
    const Figure held = committed[key];
    EXPECT_EQ(fig.source, held.source);
    EXPECT_GE(fig.right, held.right);
    EXPECT_LE(fig.wrong, held.wrong);
    EXPECT_LE(fig.missed, held.missed);
  }
}

}  // namespace
