// The lines met in a notehead area on a drawn five-line stave (top line at
// row 100, 10 apart) with one-row ledger lines above it at rows 90 and 80.
#include <gtest/gtest.h>

#include <vector>

#include "recognition/localizers/CLocStem.h"
#include "recognition/recognizers/tests/DrawnPage.h"

namespace {

TEST(LinesForNotes, LedgerAndStaveLinesInTheArea) {
  struct Case {
    const char* what;
    int top, bottom;  // of the area
    // A ledger line whose row falls in this band still gets its place in ys but is left out of
    // found and of the ledger rectangle.
    CRect exclude;
    // Ledger lines only: stave lines enter ys without raising it, and a ledger line below the area
    // can count without entering ys.
    int found;
    std::vector<int> ys;
    // Two steps per line: the top stave line is 136, so the second ledger line above it is 136 + 2
    // * 2 = 140; -1 when ys is empty.
    int topPitch;
    // With no ledger line counted these stay crossed, the area's bottom above its top.
    int ledgerTop, ledgerBottom;
  } cases[] = {
      {"above the stave: both ledger lines seen, one in the area", 75, 85, CRect(), 2, {80}, 140, 80, 91},
      {"stave lines and the first below the area", 95, 125, CRect(), 0, {100, 110, 120, 130}, 136, 125, 95},
      {"ledger lines down into the stave", 75, 105, CRect(), 2, {80, 90, 100, 110}, 140, 80, 91},
      {"a beam band over a line: placed, not counted", 75, 105, CRect(200, 88, 260, 92), 1, {80, 90, 100, 110}, 140, 80, 81},
      {"too low an area", 75, 78, CRect(), 0, {}, -1, 78, 75},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DrawnPage p;
    for (int k = 0; k < 5; ++k) p.Fill(20, 100 + 10 * k, 380, 102 + 10 * k);
    p.Fill(190, 90, 270, 91);
    p.Fill(190, 80, 270, 81);
    p.Done();
    CRect area(200, c.top, 260, c.bottom), exclude = c.exclude, ledger;
    StaveVCut cut = p.stave.cut[1];
    // The count starts at -1 so that the empty case passes only if the call writes 0.
    int ys[32], count = -1, topPitch = 0;
    const int found = CLocStem::FindLinesForNotes(area, cut, ys, count, topPitch, ledger, 32, exclude, p.params(),
                                                  p.routines.m_rle);
    EXPECT_EQ(c.found, found);
    EXPECT_EQ(c.ys, std::vector<int>(ys, ys + count));
    EXPECT_EQ(c.topPitch, topPitch);
    // The columns are the area's, although the drawn ledger lines run from 190 to 270.
    EXPECT_EQ(CRect(200, c.ledgerTop, 260, c.ledgerBottom), ledger);
  }
}

TEST(LinesForNotes, StopsAtTheMaximum) {
  DrawnPage p;
  for (int k = 0; k < 5; ++k) p.Fill(20, 100 + 10 * k, 380, 102 + 10 * k);
  p.Done();
  CRect area(200, 95, 260, 150), exclude, ledger;
  StaveVCut cut = p.stave.cut[1];
  // The area spans all five stave lines, but ys has room for two, so the limit passed must match
  // its size.
  int ys[2], count = 0, topPitch = 0;
  CLocStem::FindLinesForNotes(area, cut, ys, count, topPitch, ledger, 2, exclude, p.params(), p.routines.m_rle);
  EXPECT_EQ(2, count);
  EXPECT_EQ(100, ys[0]);
  EXPECT_EQ(110, ys[1]);
}

}  // namespace
