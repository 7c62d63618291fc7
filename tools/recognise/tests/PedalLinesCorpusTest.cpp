// Long pedal lines in real runs: the pedal-line pages of the recognition
// corpus (recognition/corpus/dynamics/pedal-lines.ly: four lines under a
// melody of 16 bars, one a system, with no, one, two and no release notches;
// clean, at a smaller staff size and scan-like) recognised by the headless
// recogniser with the notation stages, saved as a native score and loaded
// back. Per page: the long pedals whose bars overlap a line of the source
// (right, each source line matched once), the others (extra), and the
// release notches of the right ones, up to the source line's count; held to
// recognition/corpus/PEDAL-LINES.
// ORKENNA_PEDAL_LINE_FIGURES=<file> writes the figures measured.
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
#include "score-model/elements/CLongPedalChunkData.h"
#include "score-model/elements/CLongPedalStepChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"
#include "standalone-document/CStandaloneDocument.h"
#include "tools/recognise/tests/SpawnTool.h"

namespace {

const std::string kDynamics = std::string(ORKENNA_CORPUS) + "/dynamics";

// pedal-lines.ly, bars counted from 0: the first and last bar of each line
// and its release notches.
struct SourceLine {
  int first, last, notches;
};
const SourceLine kSource[] = {{0, 1, 0}, {4, 5, 1}, {8, 10, 2}, {12, 13, 0}};
constexpr int kSourceNotches = 3;

struct PedalFigures {
  int right = 0, extra = 0, notches = 0;
};

PedalFigures MeasurePedals(const std::string& path) {
  PedalFigures f;
  CStandaloneDocument document;
  CScore score;
  document.m_pScore = &score;
  CQVFLoader loader{CString(path.c_str()), nullptr};
  if (loader.LoadFromDisk() == 0 || !score.CreateScore(&document, loader) || score.GetNumOfParts() != 1) {
    ADD_FAILURE() << path << " is not a score of one part";
    return f;
  }
  const auto barOf = [](const CLongPedalStepChunk* step) {
    return step && step->GetMeasure() && step->GetMeasure()->GetSystem() ? step->GetMeasure()->GetSystem()->GetIndex()
                                                                         : -1;
  };
  std::vector<bool> matched(std::size(kSource), false);
  CSystemManager* grid = score.GetPart(0)->GetSystemManager();
  for (int s = 0; s < grid->GetNumOfStaffs(); ++s)
    for (CLongChunkData* data : grid->GetStaffRef(s)->GetLongChunks()) {
      if (data->GetType() != CLongPedalChunkData::kType) continue;
      const auto* pedal = static_cast<const CLongPedalChunkData*>(data);
      const int first = barOf(pedal->GetBegin()), last = barOf(pedal->GetEnd());
      bool right = false;
      for (size_t k = 0; k < std::size(kSource) && !right; ++k) {
        if (matched[k] || first > kSource[k].last || last < kSource[k].first) continue;
        matched[k] = right = true;
        const int notches = std::max(int(pedal->GetSteps().size()) - 2, 0);
        f.notches += std::min(notches, kSource[k].notches);
      }
      ++(right ? f.right : f.extra);
    }
  return f;
}

// The arc tracer offers every line to the long pedal test: a line with one
// release notch, whose traces from below rise at one end only, was never
// offered; no page gets worse than PEDAL-LINES.
TEST(PedalLinesCorpus, LongPedalLinesHoldTheirFigures) {
  TempFolder folder;
  const std::vector<std::string> pages{"pedal-lines-clean", "pedal-lines-small", "pedal-lines-noise"};
  std::map<std::string, int> status = RunFourAtATime(pages, [&](const std::string& page) {
    return SpawnTool({RECOGNISE_TOOL, "-j", "1", "--stages", "-o", folder / (page + ".qvf"),
                      kDynamics + "/" + page + ".tif"},
                     "/dev/null", "/dev/null");
  });
  std::map<std::string, PedalFigures> measured;
  for (const std::string& page : pages) {
    ASSERT_EQ(status[page], 0) << page;
    measured[page] = MeasurePedals(folder / (page + ".qvf"));
  }
  // The clean page whole: every line on its bars with its notches.
  EXPECT_EQ(measured["pedal-lines-clean"].right, int(std::size(kSource)));
  EXPECT_EQ(measured["pedal-lines-clean"].extra, 0);
  EXPECT_EQ(measured["pedal-lines-clean"].notches, kSourceNotches);
  if (const char* path = std::getenv("ORKENNA_PEDAL_LINE_FIGURES")) {
    std::ofstream out(path);
    out << "# The pedal-line pages (recognition/corpus/dynamics) through orkenna_recognise --stages, saved and\n"
           "# loaded back, against pedal-lines.ly: long pedals over the bars of one of its "
        << std::size(kSource)
        << " lines (right), the\n"
           "# others (extra), and the release notches of the right ones (of "
        << kSourceNotches
        << ").\n"
           "# Written by recognise_tests (PedalLinesCorpus.*) with ORKENNA_PEDAL_LINE_FIGURES=<file>; the test\n"
           "# fails when a page's right lines or notches fall or its extra lines rise.\n"
           "# page right extra notches\n";
    for (const auto& [page, f] : measured) out << page << ' ' << f.right << ' ' << f.extra << ' ' << f.notches << '\n';
  }
  std::istringstream in(ReadText(std::string(ORKENNA_CORPUS) + "/PEDAL-LINES"));
  std::map<std::string, PedalFigures> committed;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string page;
    PedalFigures f;
    if (line.empty() || line[0] == '#' || !(words >> page >> f.right >> f.extra >> f.notches)) continue;
    committed[page] = f;
  }
  for (const auto& [page, f] : measured) {
    SCOPED_TRACE(page);
    ASSERT_EQ(committed.count(page), 1u);
    const PedalFigures& c = committed[page];
    EXPECT_GE(f.right, c.right);
    EXPECT_LE(f.extra, c.extra);
    EXPECT_GE(f.notches, c.notches);
  }
}

}  // namespace
