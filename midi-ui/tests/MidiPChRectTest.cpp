// The program-change marker: its triangle's hit test at its time, beside it
// and past its half width, zoomed and unzoomed, and its bounds in the view.
#include <gtest/gtest.h>

#include "midi-ui/CMidiPChRect.h"

namespace {
namespace ORKENNA_TEST_FILE {

TEST(MidiPChRect, TheTriangleNarrowsTowardsItsApex) {
  CMidiMeasureRect chunk(nullptr, nullptr);
  chunk = CRect(480, 0, 960, 256);
  auto* marker = new CMidiPChRect(nullptr);
  *marker = CRect(100, 0, 100, 11);  // zoomed at 1: top 0, bottom 11, half 5
  chunk.Add(marker);
  const int t = 580;  // its time in the view
  struct Case {
    int dx, y;
    bool in;
  } cases[] = {{0, 0, true}, {0, 11, true},  {0, 12, false}, {5, 0, true},  {-5, 1, true},
               {5, 2, false}, {6, 0, false}, {-6, 0, false}, {0, -1, false}};
  for (const Case& c : cases) {
    EXPECT_EQ(marker->PtInTriangle(t + c.dx, c.y, 1.0, 1.0), c.in) << c.dx << "," << c.y;
    EXPECT_EQ(marker->PtInTriangle(t + c.dx, c.y), c.in) << c.dx << "," << c.y;
  }
  EXPECT_EQ(marker->GetZoomedLogicRect(1.0, 1.0), CRect(575, 0, 585, 11));
  // At half zoom across the chunk starts at 240 and the time at 290.
  EXPECT_TRUE(marker->PtInTriangle(290, 5, 0.5, 1.0));
  EXPECT_FALSE(marker->PtInTriangle(580, 5, 0.5, 1.0));
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
