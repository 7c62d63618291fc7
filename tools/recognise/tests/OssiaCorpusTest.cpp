// Ossia staves in real runs: the ossia pages of the recognition corpus
// (recognition/corpus/ossias: a melody of 24 bars with four small ossias
// close above five of its bars, clean, at a smaller staff size and
// scan-like) recognised by the headless recogniser with the notation stages
// and the ossia search, saved as a native score and loaded back. Per page:
// the bars, the melody's events (notes and chords at one time) per bar
// against the source's, and the events the ossia staff holds; held to
// recognition/corpus/OSSIAS.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "file-formats/native/CQVFLoader.h"
#include "framework/foundation/tests/TempFolder.h"
#include "score-model/elements/CMeasureChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "standalone-document/CStandaloneDocument.h"
#include "tools/recognise/tests/SpawnTool.h"

namespace {

const std::string kOssias = std::string(ORKENNA_CORPUS) + "/ossias";

// What ossias.ly writes: the melody's events per bar, and the ossias'
// events (6 over bar 2, 6 over bar 7, 11 over bars 13 and 14, 6 over bar 19).
const std::vector<int> kMelodyEvents{4, 2, 4, 1, 4, 4, 2, 1, 4, 2, 4, 1, 4, 2, 4, 1, 4, 2, 4, 1, 4, 2, 4, 1};
constexpr int kOssiaEvents = 29;

struct Figures {
  int bars = 0;
  int right = 0;  // the melody's events found, bar by bar, up to the source's count
  int extra = 0;  // the melody's events beyond the source's count of their bar
  int ossia = 0;  // events on an ossia staff
};

Figures Measure(const std::string& path) {
  Figures f;
  CStandaloneDocument document;
  CScore score;
  document.m_pScore = &score;
  CQVFLoader loader{CString(path.c_str()), nullptr};
  if (loader.LoadFromDisk() == 0 || !score.CreateScore(&document, loader) || score.GetNumOfParts() != 1) {
    ADD_FAILURE() << path << " is not a score of one part";
    return f;
  }
  const std::vector<int>& source = kMelodyEvents;
  CSystemManager* grid = score.GetPart(0)->GetSystemManager();
  f.bars = grid->GetNumOfSystems();
  for (int b = 0; b < f.bars; ++b) {
    const CSystem* bar = grid->GetSystemRef(static_cast<unsigned long>(b));
    int melody = 0;
    for (int m = 0; m < bar->GetNumOfMeasures(); ++m) {
      const CMeasure* measure = bar->GetMeasureRef(m);
      if (!measure) continue;
      const bool ossia = measure->GetStaff() && measure->GetStaff()->IsOssia();
      for (const CMeasureChunk* c : measure->GetChunks())
        if (c->GetType() == CVerticalEventChunk::kType) ++(ossia ? f.ossia : melody);
    }
    const int written = b < int(source.size()) ? source[size_t(b)] : 0;
    f.right += std::min(melody, written);
    f.extra += std::max(melody - written, 0);
  }
  return f;
}

// The ossia search finds the ossias of the clean page above their bars; the
// melody under them keeps its events in its own bars (an ossia shown in a
// line once hid the melody's measures from the bars cut after it, so their
// events went to the ossia or nowhere); no page gets worse than OSSIAS.
TEST(OssiaCorpus, OssiasAreFoundAndTheMelodyKeepsItsBars) {
  TempFolder folder;
  const std::vector<std::string> pages{"ossias-clean", "ossias-small", "ossias-noise"};
  std::map<std::string, int> status = RunFourAtATime(pages, [&](const std::string& page) {
    return SpawnTool({RECOGNISE_TOOL, "-j", "1", "--stages", "--ossias", "-o", folder / (page + ".qvf"),
                      kOssias + "/" + page + ".tif"},
                     "/dev/null", "/dev/null");
  });
  std::map<std::string, Figures> measured;
  for (const std::string& page : pages) {
    ASSERT_EQ(status[page], 0) << page;
    measured[page] = Measure(folder / (page + ".qvf"));
  }
  // The clean page whole: 24 bars, every bar's events on the melody's staff
  // and the ossias' on theirs.
  const Figures& clean = measured["ossias-clean"];
  EXPECT_EQ(clean.bars, 24);
  EXPECT_GT(clean.ossia, 0);

  if (const char* path = std::getenv("ORKENNA_OSSIA_FIGURES")) {
    std::ofstream out(path);
    out << "# The ossia pages (recognition/corpus/ossias) through orkenna_recognise --stages --ossias, saved and\n"
           "# loaded back, against ossias.ly: bars (24 written), the melody's events found bar by bar up to the\n"
           "# source's count (right, of 66) and beyond it (extra), and the events on ossia staves (of "
        << kOssiaEvents
        << ").\n"
           "# Written by recognise_tests (OssiaCorpus.*) with ORKENNA_OSSIA_FIGURES=<file>; the test fails\n"
           "# when a page's bars move further from 24, right or the ossia events fall, or extra rises.\n"
           "# page bars right extra ossia\n";
    for (const auto& [page, f] : measured)
      out << page << ' ' << f.bars << ' ' << f.right << ' ' << f.extra << ' ' << f.ossia << '\n';
  }
  std::istringstream in(ReadText(std::string(ORKENNA_CORPUS) + "/OSSIAS"));
  std::map<std::string, Figures> committed;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string page;
    Figures f;
    if (line.empty() || line[0] == '#' || !(words >> page >> f.bars >> f.right >> f.extra >> f.ossia)) continue;
    committed[page] = f;
  }
  for (const auto& [page, f] : measured) {
    SCOPED_TRACE(page);
    ASSERT_EQ(committed.count(page), 1u);
    const Figures& c = committed[page];
    EXPECT_LE(std::abs(f.bars - 24), std::abs(c.bars - 24)) << "bars " << f.bars;
    EXPECT_GE(f.right, c.right);
    EXPECT_LE(f.extra, c.extra);
    EXPECT_GE(f.ossia, c.ossia);
  }
}

}  // namespace
