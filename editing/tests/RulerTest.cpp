// Choosing and releasing a ruler's markers (a ruler without a view: page
// origin 0, no scroll, 100 %).
#include <gtest/gtest.h>

#include "editing/CQZRuler.h"

TEST(Ruler, AClickPicksTheLastMarkerOnItsHalfWithinFivePixels) {
  struct Case {
    bool vertical;
    int x, y;
    UINT dragged;
  } cases[] = {
      {false, 20 + 100, 5, 2},   // two on the top half at 100: the later one
      {false, 20 + 104, 5, 2},   // four pixels off
      {false, 20 + 105, 5, 0},   // five pixels off: none
      {false, 20 + 100, 15, 3},  // the bottom half
      {false, 20 + 200, 15, 0},
      {true, 5, 20 + 100, 2},    // the left half of the vertical ruler
      {true, 15, 20 + 96, 3},
  };
  for (const Case& c : cases) {
    CQZRuler ruler(c.vertical);
    ruler.AddPosition(100, 1, true, false);
    ruler.AddPosition(100, 2, true, false);
    ruler.AddPosition(100, 3, false, false);
    ruler.OnLMouseButton(c.x, c.y);
    EXPECT_EQ(ruler.GetDragID(), c.dragged) << c.vertical << " " << c.x << " " << c.y;
  }
}

TEST(Ruler, TheReleaseReportsTheLastMarkerOfTheDraggedIdentifier) {
  CQZRuler ruler(false);
  ruler.AddPosition(-40, 9, true, false);  // kept at 0
  ruler.AddPosition(100, 7, true, false);
  ruler.AddPosition(300, 7, true, false);
  EXPECT_EQ(ruler.Positions()[0].m_nPos, 0);
  UINT id = 0;
  int pos = -1;
  EXPECT_FALSE(ruler.OnLButtonUp(&id, &pos));  // nothing dragged
  ruler.OnLMouseButton(20 + 100, 3);
  ASSERT_EQ(ruler.GetDragID(), 7u);
  EXPECT_TRUE(ruler.OnLButtonUp(&id, &pos));
  EXPECT_EQ(id, 7u);
  EXPECT_EQ(pos, 300);
  EXPECT_FALSE(ruler.IsDragging());
}
