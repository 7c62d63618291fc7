// The barlines the notation stages put into recognised scores: the barline
// pages of the corpus (recognition/corpus/barlines: a melody on one stave
// and a piece on piano staves whose bars end in thin, double and final bars
// and in start and end repeats, clean and scan-like), each recognised by the
// headless recogniser into a score of its own and written as MusicXML, four
// at once. Each part's measures are read in order; the kind of the barline
// ending a measure is the right barline's repeat (end-repeat) or style
// (light-light: double, light-heavy: final), else a forward repeat on the
// next measure's left barline (start-repeat), else single. Set bar by bar
// beside the source's `.bars`, per page and kind: found (the score has the
// source's kind), missed (the score has another or lacks the bar) and false
// (the score has the kind where the source has another, or a bar more).
// Held to recognition/corpus/BARLINES: found must not fall, missed and false
// must not rise. ORKENNA_BARLINE_FIGURES=<file> writes the figures measured.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "framework/foundation/tests/TempFolder.h"
#include "tools/recognise/tests/SpawnTool.h"

namespace {

const std::string kBarlines = std::string(ORKENNA_CORPUS) + "/barlines";
const std::string kBarlineFigures = std::string(ORKENNA_CORPUS) + "/BARLINES";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The kinds of the source's barlines, bar by bar ("bar B kind K").
std::vector<std::string> SourceKinds(const std::string& path) {
  std::vector<std::string> out;
  std::istringstream in(ReadAll(path));
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    std::string bar, kind, k;
    int b = 0;
    if (w >> bar >> b >> kind >> k && bar == "bar" && kind == "kind") out.push_back(k);
  }
  return out;
}

// The text of the element of `measure` opened by `open` ("" when there is none).
std::string Element(const std::string& measure, const std::string& open, const std::string& close) {
  const size_t at = measure.find(open);
  if (at == std::string::npos) return "";
  const size_t end = measure.find(close, at);
  return measure.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Per part of the MusicXML score, the kind of the barline ending each measure.
std::vector<std::vector<std::string>> ScoreKinds(const std::string& xml) {
  std::vector<std::vector<std::string>> out;
  for (size_t at = xml.find("<part id"); at != std::string::npos;) {
    const size_t next = xml.find("<part id", at + 1);
    const std::string part = xml.substr(at, next == std::string::npos ? std::string::npos : next - at);
    std::vector<std::string> measures;
    for (size_t m = part.find("<measure "); m != std::string::npos;) {
      const size_t end = part.find("<measure ", m + 1);
      measures.push_back(part.substr(m, end == std::string::npos ? std::string::npos : end - m));
      m = end;
    }
    out.emplace_back();
    for (size_t i = 0; i < measures.size(); ++i) {
      const std::string right = Element(measures[i], "<barline location=\"right\"", "</barline>");
      const std::string nextLeft =
          i + 1 < measures.size() ? Element(measures[i + 1], "<barline location=\"left\"", "</barline>") : "";
      std::string kind = "single";
      if (right.find("direction=\"backward\"") != std::string::npos) kind = "end-repeat";
      else if (right.find("light-light") != std::string::npos) kind = "double";
      else if (right.find("light-heavy") != std::string::npos) kind = "final";
      else if (nextLeft.find("direction=\"forward\"") != std::string::npos) kind = "start-repeat";
      out.back().push_back(kind);
    }
    at = next;
  }
  return out;
}

// Per kind: found, missed, false.
using KindFigures = std::map<std::string, std::array<int, 3>>;

const char* const kKinds[] = {"single", "double", "final", "start-repeat", "end-repeat"};

// Every part's barlines against the source's, bar by bar.
KindFigures CompareKinds(const std::vector<std::string>& source, const std::vector<std::vector<std::string>>& parts) {
  KindFigures f;
  for (const char* k : kKinds) f[k] = {0, 0, 0};
  for (const auto& measures : parts)
    for (size_t i = 0; i < std::max(source.size(), measures.size()); ++i) {
      const std::string want = i < source.size() ? source[i] : "", have = i < measures.size() ? measures[i] : "";
      if (!want.empty() && want == have) {
        ++f[want][0];
        continue;
      }
      if (!want.empty()) ++f[want][1];
      if (!have.empty()) ++f[have][2];
    }
  return f;
}

// The committed rows: page kind found missed false.
std::map<std::string, KindFigures> CommittedBarlines() {
  std::map<std::string, KindFigures> out;
  std::istringstream in(ReadAll(kBarlineFigures));
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream w(line);
    std::string page, kind;
    std::array<int, 3> v{};
    if (w >> page >> kind >> v[0] >> v[1] >> v[2]) out[page][kind] = v;
  }
  return out;
}

}  // namespace

TEST(BarlineCorpus, BarlineKindsOfTheRecognisedScoresDoNotGetWorse) {
  TempFolder folder;
  const std::vector<std::string> pages = {"barlines-melody-clean", "barlines-melody-rotate-noise",
                                          "barlines-piano-clean", "barlines-piano-border"};
  std::map<std::string, int> status = RunFourAtATime(pages, [&](const std::string& name) {
    return SpawnTool({RECOGNISE_TOOL, "-j", "1", "--stages", "-o", folder / (name + ".musicxml"),
                      kBarlines + "/pages/" + name + ".tif"},
                     "/dev/null", "/dev/null");
  });
  std::map<std::string, KindFigures> measured;
  std::map<std::string, std::array<size_t, 2>> bars;
  KindFigures all;
  for (const std::string& name : pages) {
    EXPECT_EQ(0, status[name]) << name;
    const std::string piece = name.substr(0, name.find('-', std::string("barlines-").size()));
    const std::vector<std::string> source = SourceKinds(kBarlines + "/sources/" + piece + ".bars");
    ASSERT_FALSE(source.empty()) << piece;
    const auto parts = ScoreKinds(ReadAll(folder / (name + ".musicxml")));
    bars[name] = {source.size(), parts.empty() ? 0 : parts.front().size()};
    measured[name] = CompareKinds(source, parts);
    for (const auto& [kind, v] : measured[name])
      for (int k = 0; k < 3; ++k) all[kind][k] += v[k];
  }

  std::ostringstream report;
  report << "# The barlines of the recognised scores of the barline pages (orkenna_recognise --stages, one page\n"
            "# to a score, MusicXML) bar by bar against the sources' .bars, counted over every part. Written by\n"
            "# recognise_tests (BarlineCorpus) with ORKENNA_BARLINE_FIGURES=<file>; the test fails when a page's\n"
            "# found figure of a kind falls or its missed or false figure rises.\n";
  for (const auto& [name, b] : bars)
    report << "# " << name << ": " << b[0] << " bars written, " << b[1] << " in the score's first part\n";
  report << "# over all pages, per kind: found missed false\n";
  for (const auto& [kind, v] : all) report << "#   " << kind << ' ' << v[0] << ' ' << v[1] << ' ' << v[2] << '\n';
  report << "# page kind found missed false\n";
  for (const auto& [name, kinds] : measured)
    for (const auto& [kind, v] : kinds) report << name << ' ' << kind << ' ' << v[0] << ' ' << v[1] << ' ' << v[2] << '\n';
  std::printf("%s", report.str().c_str());
  if (const char* path = std::getenv("ORKENNA_BARLINE_FIGURES")) std::ofstream(path) << report.str();

  const std::map<std::string, KindFigures> committed = CommittedBarlines();
  for (const auto& [name, kinds] : measured) {
    ASSERT_EQ(1u, committed.count(name)) << name << " has no rows in BARLINES";
    for (const auto& [kind, v] : kinds) {
      SCOPED_TRACE(name + " " + kind);
      ASSERT_EQ(1u, committed.at(name).count(kind));
      const std::array<int, 3>& c = committed.at(name).at(kind);
      EXPECT_GE(v[0], c[0]) << "found";
      EXPECT_LE(v[1], c[1]) << "missed";
      EXPECT_LE(v[2], c[2]) << "false";
    }
  }
}
