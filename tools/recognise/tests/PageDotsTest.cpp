// Dots and clef changes in the score the notation stages make: the
// recogniser with --stages writes MusicXML of the dot pages (dotted notes
// with stems up and down, on lines and in spaces, dotted rests, and clef
// changes inside the line to bass, tenor and back to treble) at 300 dpi,
// clean and scan-like, and at 200 dpi. The score is cut into its pages by
// the bars each page reported; per page and kind what the score holds is
// held to recognition/corpus/DOTS: found right may not fall and found extra
// may not rise. ORKENNA_PAGE_DOT_FIGURES=<file> writes the figures measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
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

const char* const kKinds[] = {"dotted-note", "dotted-rest", "clef-change", "clef-change-elsewhere"};
using Counts = std::map<std::string, int>;

// dots.ly on every page made of it.
const Counts kSource{{"dotted-note", 12}, {"dotted-rest", 5}, {"clef-change", 3}, {"clef-change-elsewhere", 0}};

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

// The clef changes of dots.ly: each is drawn before the barline that ends
// the bar given (counted from 1 on the page), so it belongs to that bar or
// the next.
struct Change {
  int bar;
  const char* clef;  // sign and line
};
const Change kChanges[] = {{7, "F4"}, {11, "C4"}, {15, "G2"}};

// One page's measures: dotted notes and rests, and every clef that differs
// from the clef in force (the page's first clef sets it). A clef change
// counts only in the bar of a change of the source to the same clef, or the
// bar after it (each source change once); any other is counted as a change
// that the source does not have (kind "clef-change-elsewhere").
Counts CountPage(const std::vector<std::string>& measures) {
  Counts counts;
  std::string clef;
  bool matched[std::size(kChanges)] = {};
  const std::regex item(R"(<note[ >][\s\S]*?</note>|<clef[ >][\s\S]*?</clef>)");
  const std::regex sign(R"(<sign>([^<]*)</sign>[\s\S]*?<line>([^<]*)</line>)");
  for (size_t bar = 1; bar <= measures.size(); ++bar) {
    const std::string& m = measures[bar - 1];
    for (auto it = std::sregex_iterator(m.begin(), m.end(), item); it != std::sregex_iterator(); ++it) {
      const std::string s = it->str();
      if (s.compare(0, 5, "<clef") == 0) {
        std::smatch k;
        const std::string now = std::regex_search(s, k, sign) ? k[1].str() + k[2].str() : s;
        if (!clef.empty() && now != clef) {
          bool right = false;
          for (size_t c = 0; c < std::size(kChanges) && !right; ++c)
            if (!matched[c] && now == kChanges[c].clef && (int(bar) == kChanges[c].bar || int(bar) == kChanges[c].bar + 1))
              matched[c] = right = true;
          ++counts[right ? "clef-change" : "clef-change-elsewhere"];
        }
        clef = now;
      } else if (s.find("<dot") != std::string::npos && s.find("<grace") == std::string::npos) {
        ++counts[s.find("<rest") != std::string::npos ? "dotted-rest" : "dotted-note"];
      }
    }
  }
  return counts;
}

TEST(PageDots, DottedNotesRestsAndClefChangesHoldTheirFigures) {
  const std::vector<std::string> names{"dots-clean", "dots-noise", "dots-200dpi"};
  TempFolder folder;
  const std::string xml = folder / "pages.musicxml", out = folder / "stdout", err = folder / "stderr";
  std::vector<std::string> args{RECOGNISE_TOOL, "-j", "4", "--stages", "-o", xml};
  for (const std::string& n : names) args.push_back(kCorpus + "/dots/" + n + ".tif");
  ASSERT_EQ(WaitForTool(SpawnTool(args, out, err)), 0) << ReadText(err);

  // The bars each page reported.
  const std::string report = ReadText(out);
  std::map<std::string, int> bars;
  const std::regex line(R"(\[\d+/\d+\] (\S+)\.tif: \d+ systems, (\d+) bars)");
  for (auto it = std::sregex_iterator(report.begin(), report.end(), line); it != std::sregex_iterator(); ++it)
    bars[(*it)[1]] = std::stoi((*it)[2]);
  ASSERT_EQ(bars.size(), names.size()) << report;

  struct Figure {
    int source = 0, right = 0, extra = 0;
  };
  std::map<std::pair<std::string, std::string>, Figure> measured;
  const std::vector<std::string> measures = Measures(ReadText(xml));
  size_t m = 0;
  for (const std::string& page : names) {
    const size_t to = std::min(measures.size(), m + size_t(bars[page]));
    const Counts found = CountPage({measures.begin() + long(m), measures.begin() + long(to)});
    m = to;
    for (const char* kind : kKinds) {
      const auto f = found.find(kind);
      const int want = kSource.at(kind), got = f == found.end() ? 0 : f->second;
      measured[{page, kind}] = {want, std::min(want, got), std::max(0, got - want)};
    }
  }
  if (const char* path = std::getenv("ORKENNA_PAGE_DOT_FIGURES")) {
    std::ofstream f(path);
    for (const auto& [key, fig] : measured)
      f << key.first << ' ' << key.second << ' ' << fig.source << ' ' << fig.right << ' ' << fig.extra << '\n';
  }
  std::map<std::pair<std::string, std::string>, Figure> committed;
  std::istringstream in(ReadText(kCorpus + "/DOTS"));
  for (std::string text; std::getline(in, text);) {
    std::istringstream words(text);
    std::string page, kind;
    Figure fig;
    if (text.empty() || text[0] == '#' || !(words >> page >> kind >> fig.source >> fig.right >> fig.extra)) continue;
    committed[{page, kind}] = fig;
  }
  ASSERT_EQ(committed.size(), measured.size());
  for (const auto& [key, fig] : measured) {
    SCOPED_TRACE(key.first + " " + key.second);
    const Figure held = committed[key];
    EXPECT_EQ(fig.source, held.source);
    EXPECT_GE(fig.right, held.right);
    EXPECT_LE(fig.extra, held.extra);
  }
}

}  // namespace
