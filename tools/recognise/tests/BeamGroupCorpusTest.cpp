// Beamed groups of sixteenths, eighths and dotted eighths on the corpus pages
// made for them (recognition/corpus/beams), recognised with the notation
// stages into MusicXML, against the notes their sources hold: bar by bar, a
// recognised note is right when a source note of its bar has its onset,
// pitch and length (in sixteenths). Per page and per source length
// (sixteenth, eighth, dotted eighth) the source's notes and the right ones,
// and the recognised notes whose onset and pitch no source note of the bar
// has. The committed figures (recognition/corpus/BEAM-GROUPS) must not get
// worse: no right count may fall and the extra notes must not rise.
// ORKENNA_BEAM_GROUP_FIGURES=<file> writes the measured rows.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "framework/foundation/tests/TempFolder.h"
#include "tools/recognise/tests/SpawnTool.h"

namespace {

const std::string kBeams = std::string(ORKENNA_CORPUS) + "/beams";

struct Note {
  int onset, step, length;  // sixteenths from the bar's start; diatonic step, middle C 28; sixteenths
  bool operator<(const Note& o) const { return std::tie(onset, step, length) < std::tie(o.onset, o.step, o.length); }
};
using Bars = std::vector<std::vector<Note>>;

std::vector<std::string> BeamPages() {
  std::vector<std::string> out;
  if (DIR* d = opendir(kBeams.c_str())) {
    while (dirent* e = readdir(d)) {
      const std::string n = e->d_name;
      if (n.size() > 4 && n.substr(n.size() - 4) == ".tif") out.push_back(n.substr(0, n.size() - 4));
    }
    closedir(d);
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// "note BAR ONSET STEP LENGTH" rows of the piece's .notes.
Bars SourceNotes(const std::string& page) {
  Bars bars;
  std::ifstream in(kBeams + "/" + page.substr(0, page.rfind('-')) + ".notes");
  std::string row;
  while (std::getline(in, row)) {
    std::istringstream f(row);
    std::string kind;
    Note n{};
    int bar = 0;
    if (!(f >> kind >> bar >> n.onset >> n.step >> n.length) || kind != "note" || bar < 0 || bar > 1000) continue;
    if (bars.size() <= size_t(bar)) bars.resize(size_t(bar) + 1);
    bars[size_t(bar)].push_back(n);
  }
  return bars;
}

// The first part's first staff, measure by measure, in sixteenths.
Bars FoundNotes(const std::string& xml) {
  Bars bars;
  const size_t part = xml.find("<part ");
  if (part == std::string::npos) return bars;
  const size_t partEnd = std::min(xml.find("</part>", part), xml.size());
  const std::regex element(R"(<(note|backup|forward)[ >][\s\S]*?</\1>)");
  const std::regex number(R"(<(duration|octave|staff)>(-?\d+)</)");
  int divisions = 1;
  for (size_t m = xml.find("<measure", part); m < partEnd; m = xml.find("<measure", m + 1)) {
    const size_t end = std::min(xml.find("</measure>", m), partEnd);
    const std::string ms = xml.substr(m, end - m);
    std::smatch f;
    if (std::regex_search(ms, f, std::regex(R"(<divisions>(\d+)</)"))) divisions = std::max(1, std::stoi(f[1]));
    bars.emplace_back();
    int time = 0, last = 0;
    for (auto it = std::sregex_iterator(ms.begin(), ms.end(), element); it != std::sregex_iterator(); ++it) {
      const std::string e = it->str();
      std::map<std::string, int> v;
      for (auto n = std::sregex_iterator(e.begin(), e.end(), number); n != std::sregex_iterator(); ++n)
        v[(*n)[1]] = std::stoi((*n)[2]);
      const int duration = v.count("duration") ? v["duration"] : 0;
      if ((*it)[1] == "backup") {
        time -= duration;
        continue;
      }
      if ((*it)[1] == "forward") {
        time += duration;
        continue;
      }
      const bool chord = e.find("<chord/>") != std::string::npos;
      const int onset = chord ? last : time;
      if (!chord) last = time, time += duration;
      std::smatch step;
      if (e.find("<rest") != std::string::npos || (v.count("staff") && v["staff"] != 1) ||
          !std::regex_search(e, step, std::regex(R"(<step>([A-G])</)")))
        continue;
      const int degree = int(std::string("CDEFGAB").find(step[1].str()[0]));
      bars.back().push_back({onset * 4 / divisions, v["octave"] * 7 + degree, duration * 4 / divisions});
    }
  }
  return bars;
}

struct Figure {
  int source[3] = {0, 0, 0}, right[3] = {0, 0, 0};  // sixteenths, eighths, dotted eighths
  int extra = 0;
};

int KindOf(int length) { return length == 1 ? 0 : length == 2 ? 1 : length == 3 ? 2 : -1; }

Figure Compare(const Bars& source, const Bars& found) {
  Figure f;
  for (size_t b = 0; b < source.size(); ++b) {
    std::multiset<Note> want(source[b].begin(), source[b].end());
    std::multiset<std::pair<int, int>> place;
    for (const Note& n : source[b]) {
      if (KindOf(n.length) >= 0) ++f.source[KindOf(n.length)];
      place.insert({n.onset, n.step});
    }
    if (b >= found.size()) continue;
    for (const Note& n : found[b]) {
      if (auto at = want.find(n); at != want.end()) {
        if (KindOf(n.length) >= 0) ++f.right[KindOf(n.length)];
        want.erase(at);
      }
      if (auto at = place.find({n.onset, n.step}); at != place.end()) place.erase(at);
      else ++f.extra;
    }
  }
  return f;
}

std::string FormatRow(const std::string& page, const Figure& f) {
  std::ostringstream s;
  s << page;
  for (int k = 0; k < 3; ++k) s << ' ' << f.source[k] << ' ' << f.right[k];
  s << ' ' << f.extra;
  return s.str();
}

}  // namespace

TEST(BeamGroupCorpus, SixteenthsEighthsAndDottedEighthsUnderBeamsHoldTheirFigures) {
  const std::vector<std::string> pages = BeamPages();
  ASSERT_FALSE(pages.empty());
  TempFolder folder;
  const std::map<std::string, int> status = RunFourAtATime(pages, [&](const std::string& page) {
    return SpawnTool({RECOGNISE_TOOL, "-j", "1", "--stages", "-o", folder / (page + ".musicxml"),
                      kBeams + "/" + page + ".tif"},
                     "/dev/null", "/dev/null");
  });
  std::map<std::string, Figure> measured;
  for (const std::string& p : pages) {
    EXPECT_EQ(0, status.at(p)) << p;
    measured[p] = Compare(SourceNotes(p), FoundNotes(ReadAll(folder / (p + ".musicxml"))));
  }
  if (const char* path = std::getenv("ORKENNA_BEAM_GROUP_FIGURES")) {
    std::ofstream out(path);
    for (const auto& [page, f] : measured) out << FormatRow(page, f) << '\n';
  }
  std::map<std::string, Figure> held;
  std::ifstream in(std::string(ORKENNA_CORPUS) + "/BEAM-GROUPS");
  std::string row;
  while (std::getline(in, row)) {
    if (row.empty() || row[0] == '#') continue;
    std::istringstream r(row);
    std::string page;
    Figure g;
    r >> page;
    for (int k = 0; k < 3; ++k) r >> g.source[k] >> g.right[k];
    r >> g.extra;
    if (r) held[page] = g;
  }
  for (const auto& [page, f] : measured) {
    SCOPED_TRACE(page);
    const auto h = held.find(page);
    ASSERT_NE(h, held.end()) << "no held figures for the page";
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(h->second.source[k], f.source[k]) << k;
      EXPECT_GE(f.right[k], h->second.right[k]) << k;
    }
    EXPECT_LE(f.extra, h->second.extra);
  }
}
