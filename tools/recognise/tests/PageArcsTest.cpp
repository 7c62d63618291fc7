// Ties and slurs in the score the notation stages make: the recogniser with
// --stages writes MusicXML of the arc pages (a melody of ties and slurs
// engraved by LilyPond and another by abcm2ps, and short ties between
// eighths, sixteenths and chords holding a second, too short for the seed
// search), clean and scan-like, one page a run. Per page
// the ties started and the slurs started are held to
// recognition/corpus/PAGE-ARCS against the source: found right may not fall
// and found extra may not rise.
// ORKENNA_PAGE_ARC_FIGURES=<file> writes the figures measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "framework/foundation/tests/TempFolder.h"
#include "tools/recognise/tests/SpawnTool.h"

namespace {

const std::string kCorpus = ORKENNA_CORPUS;

// Ties and slurs a LilyPond source writes (comments and Scheme left out):
// a "~" after a chord ties each of its notes.
std::map<std::string, int> ReadSource(const std::string& path) {
  std::map<std::string, int> n{{"tie", 0}, {"slur", 0}};
  std::ifstream in(path);
  int chord = 1;  // notes of the last event
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('%'));
    for (size_t i = 0; i < line.size(); ++i) {
      if (line[i] == '<' && (i + 1 >= line.size() || line[i + 1] != '<')) {
        const size_t close = line.find('>', i);
        if (close == std::string::npos) break;
        std::istringstream notes(line.substr(i + 1, close - i - 1));
        chord = int(std::distance(std::istream_iterator<std::string>(notes), std::istream_iterator<std::string>()));
        i = close;
        continue;
      } else if (std::isalpha(static_cast<unsigned char>(line[i])) && (i == 0 || line[i - 1] == ' ')) {
        chord = 1;
      } else if (line[i] == '~') {
        n["tie"] += chord;
      } else if (line[i] == '(' && (i == 0 || line[i - 1] != '#')) {
        n["slur"] += 1;
      }
    }
  }
  return n;
}

// Ties and slurs an ABC source writes (header fields and comments left out):
// a "-" after a note ties it, after a chord each of the chord's notes; a "("
// opens a slur unless a digit follows (a tuplet).
std::map<std::string, int> ReadAbcSource(const std::string& path) {
  std::map<std::string, int> n{{"tie", 0}, {"slur", 0}};
  std::ifstream in(path);
  auto isNote = [](char c) { return (c >= 'A' && c <= 'G') || (c >= 'a' && c <= 'g'); };
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('%'));
    if (line.size() >= 2 && std::isalpha(static_cast<unsigned char>(line[0])) && line[1] == ':') continue;
    int chord = 1;  // notes of the last event
    for (size_t i = 0; i < line.size(); ++i) {
      const char c = line[i];
      if (c == '[') {
        const size_t close = line.find(']', i);
        if (close == std::string::npos) break;
        chord = 0;
        for (size_t j = i + 1; j < close; ++j) chord += isNote(line[j]) ? 1 : 0;
        i = close;
      } else if (isNote(c)) {
        chord = 1;
      } else if (c == '-') {
        n["tie"] += chord;
      } else if (c == '(' && !(i + 1 < line.size() && std::isdigit(static_cast<unsigned char>(line[i + 1])))) {
        n["slur"] += 1;
      }
    }
  }
  return n;
}

int Count(const std::string& text, const std::regex& what) {
  return int(std::distance(std::sregex_iterator(text.begin(), text.end(), what), std::sregex_iterator()));
}

TEST(PageArcs, TiesAndSlursHoldTheirFigures) {
  struct Page {
    std::string name, source;
  } pages[] = {
      {"ties-and-slurs-clean", "ties-and-slurs"},
      {"ties-and-slurs-noise", "ties-and-slurs"},
      {"short-ties-clean", "short-ties"},
      {"short-ties-noise", "short-ties"},
      {"ties-and-slurs-abc-clean", "ties-and-slurs-abc"},
      {"ties-and-slurs-abc-noise", "ties-and-slurs-abc"},
  };
  // One run per page: each page's score on its own.
  TempFolder folder;
  std::vector<std::string> names;
  for (const Page& p : pages) names.push_back(p.name);
  const std::map<std::string, int> status = RunFourAtATime(names, [&](const std::string& name) {
    return SpawnTool({RECOGNISE_TOOL, "--stages", "-o", folder / (name + ".musicxml"), kCorpus + "/arcs/" + name + ".tif"},
                     folder / (name + ".out"), folder / (name + ".err"));
  });

  struct Figure {
    int source = 0, right = 0, extra = 0;
  };
  const std::map<std::string, std::regex> kinds{{"tie", std::regex(R"(<tie [^>]*type="start")")},
                                                {"slur", std::regex(R"(<slur [^>]*type="start")")}};
  std::map<std::pair<std::string, std::string>, Figure> measured;
  for (const Page& p : pages) {
    ASSERT_EQ(status.at(p.name), 0) << ReadText(folder / (p.name + ".err"));
    const std::string text = ReadText(folder / (p.name + ".musicxml"));
    const std::string source = kCorpus + "/arcs/" + p.source;
    const std::map<std::string, int> written =
        std::ifstream(source + ".abc") ? ReadAbcSource(source + ".abc") : ReadSource(source + ".ly");
    for (const auto& [kind, pattern] : kinds) {
      const int want = written.at(kind), got = Count(text, pattern);
      measured[{p.name, kind}] = {want, std::min(want, got), std::max(0, got - want)};
    }
  }
  if (const char* path = std::getenv("ORKENNA_PAGE_ARC_FIGURES")) {
    std::ofstream f(path);
    for (const auto& [key, fig] : measured)
      f << key.first << ' ' << key.second << ' ' << fig.source << ' ' << fig.right << ' ' << fig.extra << '\n';
  }
  std::map<std::pair<std::string, std::string>, Figure> committed;
  std::istringstream in(ReadText(kCorpus + "/PAGE-ARCS"));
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
