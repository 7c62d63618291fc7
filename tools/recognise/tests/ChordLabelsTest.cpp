// Chord names printed over chord diagrams, through the whole road: the
// recogniser with --stages writes MusicXML of the labelled chord-diagram
// pages (clean and scan-like), and the chord symbols of the score, in the
// order of the document, are compared with the names printed on the page
// (right: the longest run of them in the page's order; wrong: the others).
// A diagram's name is read from the text over it and chooses the library's
// chord of the diagram's fingering, so the figures show both the diagrams
// and their labels. The figures are held to recognition/corpus/CHORD-LABELS:
// right may not fall, wrong may not rise. ORKENNA_CHORD_LABELS_FIGURES=<file>
// writes the figures measured.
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

// The names printed on the page, in reading order.
std::vector<std::string> PrintedNames(const std::string& page) {
  std::istringstream in(ReadText(kCorpus + "/tablature/pages/" + page + ".truth"));
  std::vector<std::string> out;
  std::string word, name;
  while (in >> word >> name)
    if (word == "label") out.push_back(name);
  return out;
}

// The score's chord symbols in document order, each as its root letter, b
// or # for its alteration and, for a kind other than major, ':' and the kind.
std::vector<std::string> ScoreNames(const std::string& xml) {
  static const std::regex harmony(R"(<harmony[ >]([\s\S]*?)</harmony>)");
  static const std::regex step(R"(<root-step>([A-G])</root-step>)"), alter(R"(<root-alter>(-?\d+)</root-alter>)"),
      kind(R"(<kind[^>]*>([^<]*)</kind>)");
  std::vector<std::string> out;
  for (auto it = std::sregex_iterator(xml.begin(), xml.end(), harmony); it != std::sregex_iterator(); ++it) {
    const std::string body = (*it)[1];
    std::smatch m;
    std::string name = std::regex_search(body, m, step) ? m[1].str() : "?";
    if (std::regex_search(body, m, alter)) name += m[1] == "-1" ? "b" : m[1] == "1" ? "#" : "";
    if (std::regex_search(body, m, kind) && m[1] != "major") name += ":" + m[1].str();
    out.push_back(name);
  }
  return out;
}

size_t CommonRun(const std::vector<std::string>& a, const std::vector<std::string>& b) {
  std::vector<size_t> row(b.size() + 1, 0), prev(b.size() + 1, 0);
  for (size_t i = 1; i <= a.size(); ++i) {
    for (size_t j = 1; j <= b.size(); ++j)
      row[j] = a[i - 1] == b[j - 1] ? prev[j - 1] + 1 : std::max(prev[j], row[j - 1]);
    std::swap(row, prev);
  }
  return prev[b.size()];
}

struct Figure {
  int labels = 0, right = 0, wrong = 0;
};

TEST(ChordLabels, NamedDiagramsOfThePageScoresHoldTheirFigures) {
  const std::vector<std::string> pages = {"chord-labels-clean", "chord-labels-scan"};
  TempFolder folder;
  const std::map<std::string, int> status = RunFourAtATime(pages, [&](const std::string& page) {
    return SpawnTool({RECOGNISE_TOOL, "-j", "1", "--stages", "-o", folder / (page + ".musicxml"),
                      kCorpus + "/tablature/pages/" + page + ".tif"},
                     folder / (page + ".out"), folder / (page + ".err"));
  });
  std::map<std::string, Figure> measured;
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    ASSERT_EQ(status.at(page), 0) << ReadText(folder / (page + ".err"));
    const std::vector<std::string> printed = PrintedNames(page);
    const std::vector<std::string> found = ScoreNames(ReadText(folder / (page + ".musicxml")));
    Figure& fig = measured[page];
    fig.labels = int(printed.size());
    fig.right = int(CommonRun(found, printed));
    fig.wrong = int(found.size()) - fig.right;
  }
  if (const char* path = std::getenv("ORKENNA_CHORD_LABELS_FIGURES")) {
    std::ofstream f(path);
    for (const auto& [page, fig] : measured) f << page << ' ' << fig.labels << ' ' << fig.right << ' ' << fig.wrong << '\n';
  }
  std::map<std::string, Figure> committed;
  std::istringstream in(ReadText(kCorpus + "/CHORD-LABELS"));
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string page;
    Figure fig;
    if (line.empty() || line[0] == '#' || !(words >> page >> fig.labels >> fig.right >> fig.wrong)) continue;
    committed[page] = fig;
  }
  for (const auto& [page, fig] : measured) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(committed.count(page)) << "no figures recorded";
    const Figure& held = committed.at(page);
    EXPECT_EQ(fig.labels, held.labels);
    EXPECT_GE(fig.right, held.right);
    EXPECT_LE(fig.wrong, held.wrong);
  }
}

}  // namespace
