// Tuplets in the score the notation stages make: the recogniser with
// --stages writes MusicXML of the tuplet pages (bracketed triplets and a
// quintuplet, italic and upright numbers, clean and scan-like) and of two
// corpus pages that hold none; per page, the tuplets the score starts (by
// their actual-notes number) against the tuplets the LilyPond source writes
// ("\tuplet a/b": a). The run takes the application's tuplet settings, so
// only triplets are entered. Held to recognition/corpus/PAGE-TUPLETS: right
// (entered with a number the source writes, up to the source's count) may
// not fall and extra may not rise. ORKENNA_PAGE_TUPLET_FIGURES=<file> writes
// the figures measured.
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

const std::string kTupletCorpus = ORKENNA_CORPUS;

// Printed number -> how many the source writes.
std::map<int, int> WrittenTuplets(const std::string& source) {
  std::map<int, int> out;
  std::istringstream in(ReadText(source));
  for (std::string line; std::getline(in, line);) {
    line = line.substr(0, line.find('%'));
    for (size_t at = line.find("\\tuplet"); at != std::string::npos; at = line.find("\\tuplet", at + 1))
      ++out[std::atoi(line.c_str() + at + 7)];
  }
  return out;
}

// Printed number -> how many tuplets the score starts with it.
std::map<int, int> EnteredTuplets(const std::string& xml) {
  std::map<int, int> out;
  const std::regex note(R"(<note[ >][\s\S]*?</note>)");
  const std::regex actual(R"(<actual-notes>(\d+)</actual-notes>)");
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), note); it != std::sregex_iterator(); ++it) {
    const std::string n = it->str();
    std::smatch a;
    if (n.find("<tuplet type=\"start\"") != std::string::npos && std::regex_search(n, a, actual))
      ++out[std::stoi(a[1].str())];
  }
  return out;
}

struct TupletFigure {
  int written = 0, entered = 0, right = 0, extra = 0;
};

TEST(PageTuplets, TupletsOfThePageScoresHoldTheirFigures) {
  const struct {
    std::string name, image, source;
  } pages[] = {
      {"triplets-clean", "/tuplets/triplets-clean.tif", "/tuplets/triplets.ly"},
      {"triplets-noise", "/tuplets/triplets-noise.tif", "/tuplets/triplets.ly"},
      {"triplets-upright-clean", "/tuplets/triplets-upright-clean.tif", "/tuplets/triplets-upright.ly"},
      {"triplets-upright-noise", "/tuplets/triplets-upright-noise.tif", "/tuplets/triplets-upright.ly"},
      {"piano-waltz-clean", "/pages/piano-waltz-clean.tif", "/sources/piano-waltz.ly"},
      {"melody-treble-clean", "/pages/melody-treble-clean.tif", "/sources/melody-treble.ly"},
  };
  TempFolder folder;
  std::vector<std::string> names;
  for (const auto& p : pages) names.push_back(p.name);
  std::map<std::string, int> status = RunFourAtATime(names, [&](const std::string& name) {
    const auto& p = *std::find_if(std::begin(pages), std::end(pages), [&](const auto& q) { return q.name == name; });
    return SpawnTool({RECOGNISE_TOOL, "-j", "1", "--stages", "-o", folder / (name + ".musicxml"),
                      kTupletCorpus + p.image},
                     "/dev/null", "/dev/null");
  });
  std::map<std::string, TupletFigure> measured;
  for (const auto& p : pages) {
    ASSERT_EQ(status[p.name], 0) << p.name;
    const std::string xml = ReadText(folder / (p.name + ".musicxml"));
    ASSERT_NE(xml.find("<score-partwise"), std::string::npos) << p.name;
    const std::map<int, int> written = WrittenTuplets(kTupletCorpus + p.source);
    const std::map<int, int> entered = EnteredTuplets(xml);
    TupletFigure& f = measured[p.name];
    for (const auto& [number, count] : written) f.written += count;
    for (const auto& [number, count] : entered) {
      f.entered += count;
      const auto w = written.find(number);
      f.right += std::min(count, w == written.end() ? 0 : w->second);
    }
    f.extra = f.entered - f.right;
  }
  if (const char* path = std::getenv("ORKENNA_PAGE_TUPLET_FIGURES")) {
    std::ofstream out(path);
    for (const auto& [page, f] : measured)
      out << page << ' ' << f.written << ' ' << f.entered << ' ' << f.right << ' ' << f.extra << '\n';
  }
  std::map<std::string, TupletFigure> committed;
  std::istringstream in(ReadText(kTupletCorpus + "/PAGE-TUPLETS"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string page;
    TupletFigure f;
    if (line.empty() || line[0] == '#' || !(words >> page >> f.written >> f.entered >> f.right >> f.extra)) continue;
    committed[page] = f;
  }
  for (const auto& [page, f] : measured) {
    SCOPED_TRACE(page);
    const auto c = committed.find(page);
    ASSERT_NE(c, committed.end());
    EXPECT_EQ(f.written, c->second.written);
    EXPECT_GE(f.right, c->second.right);
    EXPECT_LE(f.extra, c->second.extra);
  }
}

}  // namespace
