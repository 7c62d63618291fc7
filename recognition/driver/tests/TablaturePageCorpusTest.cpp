// The recognition corpus recognised as tablature pages: the alternative
// staff localizer must find the five-line staves of every engraved page at
// their rows. The figures of every page may not fall below the committed
// ones in recognition/corpus/ALT-STAVES.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/ImgFile.h"
#include "imaging/IMGSTRUCT.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/tests/CorpusPages.h"

namespace {

const std::string kCorpus = ORKENNA_CORPUS;

// A stave's lines are taken as straight between their two ends. With x0 200, x1 1200, y0 100 and
// y1 110, YAt gives 105 at x 700.
struct Truth {
  double x0, x1;
  double y0[5], y1[5];
  double YAt(int line, double x) const { return y0[line] + (y1[line] - y0[line]) * (x - x0) / (x1 - x0); }
};

// The staves of a page's ground truth ("stave k system s x x0 x1", then
// "line y0 y1" five times).
std::vector<Truth> ReadTruth(const std::string& path) {
  std::ifstream in(path);
  std::vector<Truth> out;
  std::string word, skip;
  int line = 0;
  while (in >> word) {
    // A "stave" word opens a new record and restarts the line index, so the "line" words after it
    // fill that record. The skip reads swallow the words "system" and "x".
    if (word == "stave") {
      Truth t{};
      int k, system;
      in >> k >> skip >> system >> skip >> t.x0 >> t.x1;
      out.push_back(t);
      line = 0;
    } else if (word == "line" && !out.empty() && line < 5) {
      in >> out.back().y0[line] >> out.back().y1[line];
      ++line;
    } else {
      // Other words lose the rest of their text line, and so does a sixth "line" of a stave, which
      // would not fit the five entries.
      std::getline(in, skip);
    }
  }
  return out;
}

// Errors are in pixels: maxError is the worst line position, endError the worst left or right end.
// within1 is a percentage. All three cover matched staves only.
struct Figures {
  int staves = 0, found = 0, falseStaves = 0;
  double maxError = 0, within1 = 0;
  int endError = 0;
};

// Pairs each stave found on the page with the truth stave whose top line is nearest at the found
// stave's middle cut, then measures the pair.
Figures Measure(const std::string& stem) {
  Figures f;
  const auto truth = ReadTruth(kCorpus + "/pages/" + stem + ".truth");
  f.staves = int(truth.size());
  IMGSTRUCT* img = LoadImg((kCorpus + "/pages/" + stem + ".tif").c_str());
  EXPECT_NE(img, nullptr) << stem;
  // EXPECT_NE does not leave the function, so an image that fails to load has to return here, with
  // no stave found.
  if (!img) return f;
  CRecogRoutines rr;
  EXPECT_TRUE(rr.SetPage(img));
  rr.m_nonStandardPage = true;
  // The result is not tested. The figures come from whatever page description is left, and the
  // loop below accepts a null one.
  rr.FileConvert(nullptr);
  const PageDescr* page = rr.m_pageDescr;
  // A truth stave can be matched once; a second stave found on the same rows counts as false.
  std::vector<bool> used(truth.size(), false);
  int positions = 0, close = 0;
  for (int s = 0; page && s < page->staveCount; ++s) {
    const StaveDescr& S = page->stave[s];
    const StaveVCut& mid = S.cut[S.w[StaveDescr::kCutCount] / 2];
    int best = -1;
    double bestErr = 1e9;
    for (size_t t = 0; t < truth.size(); ++t) {
      const double e = std::fabs(mid.y[0] - truth[t].YAt(0, mid.x));
      if (e < bestErr) bestErr = e, best = int(t);
    }
    const Truth& T = truth[size_t(std::max(best, 0))];
    const double spacing = (T.y0[4] - T.y0[0]) / 4;
    if (best < 0 || bestErr > spacing / 2 || used[size_t(best)] || mid.lineCount != 5) {
      ++f.falseStaves;
      continue;
    }
    used[size_t(best)] = true;
    ++f.found;
    f.endError = std::max({f.endError, int(std::lround(std::fabs(S.w[StaveDescr::kLeftX] - T.x0))),
                           int(std::lround(std::fabs(S.w[StaveDescr::kRightX] - T.x1)))});
    for (int k = 0; k < S.w[StaveDescr::kCutCount]; ++k) {
      const StaveVCut& c = S.cut[k];
      // Outside the truth's ends YAt would extrapolate, and the overshoot is already measured by
      // endError.
      if (c.x < T.x0 || c.x > T.x1) continue;
      for (int j = 0; j < 5; ++j) {
        const double e = std::fabs(c.y[j] - T.YAt(j, c.x));
        f.maxError = std::max(f.maxError, e);
        ++positions;
        if (e <= 1.0) ++close;
      }
    }
  }
  // 198 of 200 positions within one pixel give 99. A page without a matched stave gets 0 rather
  // than a division by zero.
  f.within1 = positions ? 100.0 * close / positions : 0;
  FreeImg(img);
  return f;
}

std::vector<std::string> Pages() { return CorpusPageNames(kCorpus); }

// Better figures pass and worse ones fail. The stave count has to be equal, since it is read from
// the truth and not measured.
TEST(TablaturePageCorpus, StavesOfEngravedPagesHoldTheCommittedFigures) {
  const auto pages = Pages();
  ASSERT_FALSE(pages.empty());
  std::map<std::string, Figures> committed;
  {
    std::ifstream in(kCorpus + "/ALT-STAVES");
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream ls(line);
      std::string name;
      Figures f;
      // The columns stand in the order in which the report below writes them.
      ls >> name >> f.staves >> f.found >> f.falseStaves >> f.maxError >> f.within1 >> f.endError;
      committed[name] = f;
    }
  }
  // ORKENNA_CORPUS_FIGURES=<file> writes the measured figures in the same form.
  const char* out = std::getenv("ORKENNA_CORPUS_FIGURES");
  std::ofstream report;
  if (out) {
    report.open(out);
    report << "# page staves found false max-error within-1px(%) end-error\n";
  }
  int staves = 0, found = 0, falseStaves = 0;
  for (const auto& stem : pages) {
    const Figures f = Measure(stem);
    staves += f.staves;
    found += f.found;
    falseStaves += f.falseStaves;
    // With a report requested, the page is written and the comparison skipped, so such a run does
    // not check the committed figures.
    if (out) {
      char buf[200];
      std::snprintf(buf, sizeof buf, "%s %d %d %d %.2f %.1f %d\n", stem.c_str(), f.staves, f.found, f.falseStaves,
                    f.maxError, f.within1, f.endError);
      report << buf;
      continue;
    }
    // This has to come before the lookup, because operator[] would insert all-zero figures for an
    // unknown page.
    ASSERT_TRUE(committed.count(stem)) << stem << " has no committed figures";
    const Figures& c = committed[stem];
    EXPECT_EQ(f.staves, c.staves) << stem;
    EXPECT_GE(f.found, c.found) << stem;
    EXPECT_LE(f.falseStaves, c.falseStaves) << stem;
    // The slack is half of the last digit written to the file. A measured 1.234 is stored as 1.23
    // and still passes against 1.235; within1 has one decimal and so gets 0.05.
    EXPECT_LE(f.maxError, c.maxError + 0.005) << stem;
    EXPECT_GE(f.within1, c.within1 - 0.05) << stem;
    EXPECT_LE(f.endError, c.endError) << stem;
  }
  if (out) report << "# total " << found << " of " << staves << " staves, " << falseStaves << " false\n";
}

TEST(TablaturePageCorpus, AnEngravedTablatureAndPercussionPage) {
  // Two systems of a five-line staff over six-line tablature, then four
  // one-line percussion staves (tablature/README.md), clean and scan-like.
  struct Case {
    const char* file;
    int left, right, tol, gapTol;
  };
  for (const Case c :
       {Case{"tab-percussion.tif", 116, 2362, 4, 2}, Case{"tab-percussion-scan.tif", 134, 2381, 8, 3}}) {
    SCOPED_TRACE(c.file);
    IMGSTRUCT* img = LoadImg((kCorpus + "/tablature/" + c.file).c_str());
    ASSERT_NE(img, nullptr);
    CRecogRoutines rr;
    ASSERT_TRUE(rr.SetPage(img));
    rr.m_nonStandardPage = true;
    EXPECT_EQ(rr.FileConvert(nullptr), 1);
    const PageDescr* page = rr.m_pageDescr;
    ASSERT_NE(page, nullptr);
    // Line counts from the top of the page down: staff and tablature twice, then the percussion
    // lines.
    const int lines[8] = {5, 6, 5, 6, 1, 1, 1, 1};
    ASSERT_EQ(page->staveCount, 8);
    int previousTop = -1;
    for (int s = 0; s < 8; ++s) {
      const StaveDescr& S = page->stave[s];
      const StaveVCut& mid = S.cut[S.w[StaveDescr::kCutCount] / 2];
      EXPECT_EQ(mid.lineCount, lines[s]) << s;
      EXPECT_GT(mid.y[0], previousTop) << s;  // reading order
      previousTop = mid.y[0];
      EXPECT_NEAR(S.w[StaveDescr::kLeftX], c.left, c.tol) << s;
      EXPECT_NEAR(S.w[StaveDescr::kRightX], c.right, c.tol) << s;
      // One-line staves have no gap to measure, so the loop does not run for them.
      for (int j = 1; j < mid.lineCount; ++j)
        EXPECT_NEAR(mid.y[j] - mid.y[j - 1], lines[s] == 6 ? 30 : 20, c.gapTol) << s << " line " << j;
    }
    // Each staff and its tablature form a system.
    EXPECT_EQ(page->stave[0].w[StaveDescr::kSystem] & 4, 4);
    // The masks test one bit each, 4 on the upper stave and 8 on the lower, and leave the other
    // bits of the word open.
    EXPECT_EQ(page->stave[1].w[StaveDescr::kSystem] & 8, 8);
    FreeImg(img);
  }
}

}  // namespace
