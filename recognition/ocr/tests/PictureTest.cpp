// Picture interfaces: the raw box, its trimming, the two normalisations.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "imaging/ImgEdit.h"
#include "recognition/ocr/CNormalizedPictureInterface.h"
#include "recognition/ocr/CNormalizedPictureInterfaceOld.h"
#include "recognition/ocr/CPictureInterface.h"
#include "recognition/ocr/tests/OcrTestUtil.h"

namespace {

// Takes a size, not end coordinates: 5, 5, 10, 4 inks columns 5 to 14 and rows 5 to 8.
void Fill(CImage& img, int x, int y, int w, int h) { EraseRectWith(img.GetImage(), x, y, w, h, 1); }

// Counts the ink cells of the 64 x 64 grid. Comparing with 1 keeps the -1 of an outside cell from
// lowering the sum. The picture should be in its normalized state, since otherwise the same
// coordinates read the raw box.
int GridInk(CPictureInterface& pic) {
  int n = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) n += pic.GetPixelValue(x, y) == 1;
  return n;
}

TEST(CPictureInterfaceTest, RawBoxReadsAndSizes) {
  auto img = ocrtest::Blank(30, 20);
  Fill(*img, 5, 5, 10, 4);
  CPictureInterface pic;
  EXPECT_EQ(pic.GetPixel(0, 0), -1) << "no image";
  CRect r(100, 100, 110, 104);  // only its size counts
  pic.SetImage(img.get(), r, 5, 5);
  EXPECT_EQ(pic.GetLastX(), 14);
  EXPECT_EQ(pic.GetWidth(), 9);  // one less than the box's columns
  EXPECT_EQ(pic.GetHeight(), 3);
  // The two readers differ in both origin and values. GetPixel takes image coordinates and gives 0
  // for ink; GetPixelValue counts from the box's corner and gives 1 for ink. Both give -1 outside
  // the box.
  EXPECT_EQ(pic.GetPixel(5, 5), 0);
  EXPECT_EQ(pic.GetPixel(4, 5), -1);
  EXPECT_EQ(pic.GetPixelValue(0, 0), 1);
  EXPECT_EQ(pic.GetPixelValue(9, 3), 1);  // the last column is inside the box
  EXPECT_EQ(pic.GetPixelValue(10, 0), -1);
  // Changed after SetImage and still seen below, at (6 - 5, 6 - 5): the raw box reads the image
  // itself, so the image has to stay alive as long as the picture is read.
  img->SetAtXY(6, 6, 0);
  EXPECT_EQ(pic.GetPixelValue(1, 1), 0);
  EXPECT_EQ(pic.getFirstPart(), 9);
  EXPECT_EQ(pic.getSecondPart(), 7);
  // An empty box reports a size of 1 x 1, where columns less one would give -1.
  CRect none(0, 0, 0, 0);
  pic.SetImage(img.get(), none, 3, 3);
  EXPECT_EQ(pic.GetWidth(), 1);
  EXPECT_EQ(pic.GetHeight(), 1);
}

TEST(CPictureInterfaceTest, RunsThroughAPointInFourDirections) {
  auto img = ocrtest::FromRows({
      "......",
      ".####.",
      "..#...",
      "...#..",
      ".....#",
  });
  CPictureInterface pic;
  CRect r(0, 0, 7, 6);  // one column and row beyond the image: paper
  pic.SetImage(img.get(), r, 0, 0);
  CPoint p(2, 1), a, b;
  int len = -1;
  // The result is the colour of the point, 1 for ink and 0 for paper, or -1 outside the box. a is
  // the first pixel of the run and b the one after its last, so columns 1 to 4 give b.x = 5 and
  // len = 4.
  EXPECT_EQ(pic.GetHorizontalLine(p, a, b, len), 1);
  EXPECT_EQ(a, CPoint(1, 1));
  EXPECT_EQ(b, CPoint(5, 1));
  EXPECT_EQ(len, 4);
  EXPECT_EQ(pic.GetVerticalLine(p, a, b, len), 1);
  EXPECT_EQ(len, 2);
  CPoint q(3, 3);
  // With y growing downwards this diagonal runs from upper left to lower right: (1, 1), (2, 2),
  // (3, 3), with b on the paper at (4, 4). len counts pixels, not distance.
  EXPECT_EQ(pic.GetNELine(q, a, b, len), 1);
  EXPECT_EQ(a, CPoint(1, 1));
  EXPECT_EQ(b, CPoint(4, 4));
  EXPECT_EQ(len, 3);
  CPoint s(3, 1);
  // The other diagonal starts at its lower left end, so b lies above and to the right of a.
  EXPECT_EQ(pic.GetNWLine(s, a, b, len), 1);
  EXPECT_EQ(a, CPoint(2, 2));
  EXPECT_EQ(b, CPoint(4, 0));
  EXPECT_EQ(len, 2);
  CPoint paper(0, 0);
  EXPECT_EQ(pic.GetHorizontalLine(paper, a, b, len), 0);
  // Six columns of the image and the extra one of the box, which joins the paper run.
  EXPECT_EQ(len, 7);
  CPoint outside(-1, 0);
  EXPECT_EQ(pic.GetVerticalLine(outside, a, b, len), -1);
  EXPECT_EQ(len, 0);
  EXPECT_EQ(a, outside);
}

TEST(CPictureInterfaceTest, ThinTopAndBottomRowsAreTrimmed) {
  auto img = ocrtest::Blank(12, 31);
  Fill(*img, 2, 5, 3, 16);  // rows 5 .. 20 hold three ink pixels
  // These rows lie at both edges of the box and right against the body, so trimming must pass over
  // blank rows and not stop at the first ink it meets.
  for (int y : {0, 3, 4, 21, 30}) img->SetAtXY(9, y, 1);  // one pixel: thin
  CPictureInterface pic;
  CRect r(0, 0, 12, 31);
  pic.SetImage(img.get(), r, 0, 0);
  pic.CalculateVerticalLimits();  // t = min(my_round(1.1), 3) = 1
  EXPECT_EQ(pic.GetFirstY(), 5);
  EXPECT_EQ(pic.GetLastY(), 20);
}

TEST(CPictureInterfaceTest, FarthestInkPixelFirstInXThenYOrder) {
  auto img = ocrtest::FromRows({"#...#", ".....", ".....", ".....", "#...#", "....."});
  CPictureInterface pic;
  CRect r(0, 0, 6, 6);
  pic.SetImage(img.get(), r, 0, 0);
  double d = 0;
  // All four corners lie sqrt(8) from (2, 2); the tie goes to the one met first.
  EXPECT_EQ(pic.FarestPoint(CPoint(2, 2), d), CPoint(0, 0));
  EXPECT_DOUBLE_EQ(d, std::sqrt(8.0));
  auto blank = ocrtest::Blank(6, 6);
  pic.SetImage(blank.get(), r, 0, 0);
  // Without ink the starting point itself comes back, and d is overwritten with 0 instead of
  // keeping the earlier distance.
  EXPECT_EQ(pic.FarestPoint(CPoint(2, 3), d), CPoint(2, 3));
  EXPECT_EQ(d, 0.0);
}

TEST(CNormalizedPictureInterfaceTest, SingleInkPixelFillsTheCellsThatRoundToIt) {
  auto img = ocrtest::Blank(20, 20);
  img->SetAtXY(7, 9, 1);
  CNormalizedPictureInterface pic;
  CRect r(0, 0, 3, 3);
  // The base class call sets the raw box only, so that Normalization can be run as a step of its
  // own.
  pic.CPictureInterface::SetImage(img.get(), r, 7, 9);
  pic.Normalization();
  EXPECT_DOUBLE_EQ(pic.GetScale(), 2.0 / 64);
  // A cell reads the pixel at my_round((x - 32) * 2 / 64) from the ink. Cell 1 gives -0.96875 and
  // cell 49 gives 0.53125, both 0; cell 0 gives -1 and cell 50 gives 0.5625, which rounds to 1, so
  // both miss it.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      ASSERT_EQ(pic.GetPixelValue(x, y), (x >= 1 && x <= 49 && y >= 1 && y <= 49) ? 1 : 0) << x << "," << y;
  EXPECT_EQ(pic.GetPixelValue(64, 0), -1);
  EXPECT_EQ(pic.GetPixelValue(0, -1), -1);
  EXPECT_EQ(pic.GetCentroid(), CPoint(32, 32));
}

TEST(CNormalizedPictureInterfaceTest, ScaleFollowsTheFarthestInk) {
  auto img = ocrtest::Blank(20, 50);
  Fill(*img, 5, 0, 1, 41);  // 41 rows; the raw reads see rows 0 .. 39
  CNormalizedPictureInterface pic;
  CRect r(0, 0, 11, 41);
  pic.CPictureInterface::SetImage(img.get(), r, 0, 0);
  pic.Normalization();
  EXPECT_EQ(pic.GetReferenceCentroid(), CPoint(5, 19));  // my_round(19.5) = 19
  // The farthest ink seen is row 39, 20 from the centroid's row 19, so the scale is 42 / 64 =
  // 0.65625 pixels a cell. The added 2 keeps the scale above zero when the distance is 0, as with
  // a single pixel or an empty box.
  EXPECT_DOUBLE_EQ(pic.GetScale(), (2 * 20 + 2) / 64.0);
  // Ink seen over width times height, both one less than the box's 11 columns and 41 rows: 40 /
  // 400 = 0.1.
  EXPECT_NEAR(pic.GetBlack(), 40.0 / (10 * 40), 1e-12);
  EXPECT_TRUE(pic.GetNormalized());
  // Switches the reads back to the raw box; the size follows the state.
  pic.SetNormalized(false);
  EXPECT_EQ(pic.GetWidth(), 10);
  pic.SetNormalized(true);
  EXPECT_EQ(pic.GetWidth(), 64);
}

TEST(CNormalizedPictureInterfaceTest, EmptyBoxGivesAnEmptyGrid) {
  auto img = ocrtest::Blank(30, 30);
  CNormalizedPictureInterface pic;
  CRect r(0, 0, 20, 20);
  // Unlike the base class call, this one normalises as well, so the results can be read at once.
  pic.SetImage(img.get(), r, 2, 2);
  EXPECT_EQ(pic.GetBlack(), 0.0);
  EXPECT_EQ(pic.GetReferenceCentroid(), CPoint(0, 0));
  EXPECT_DOUBLE_EQ(pic.GetScale(), 2.0 / 64);
  EXPECT_EQ(GridInk(pic), 0);
}

TEST(CNormalizedPictureInterfaceTest, StretchingFillsTheGridWhereNormalisingKeepsTheAspect) {
  auto img = ocrtest::Blank(30, 60);
  Fill(*img, 4, 4, 10, 40);
  CRect r(0, 0, 10, 40);
  CNormalizedPictureInterface pic;
  // Each axis is scaled on its own, so a box full of ink fills every cell.
  pic.SetImageOld(img.get(), r, 4, 4);
  EXPECT_EQ(GridInk(pic), 64 * 64);
  pic.SetImage(img.get(), r, 4, 4);
  // With one scale for both axes the 10 x 40 bar becomes a narrow upright band, and the outermost
  // columns stay paper.
  int left = 0;
  for (int y = 0; y < 64; ++y) left += pic.GetPixelValue(0, y) + pic.GetPixelValue(63, y);
  EXPECT_EQ(left, 0);
  EXPECT_GT(GridInk(pic), 0);
  CNormalizedPictureInterface copy(pic);
  EXPECT_EQ(GridInk(copy), GridInk(pic));
  // This cell was paper, as column 0 was just found empty, so the 1 read back comes from this
  // write.
  copy.SetPixelValue(0, 0, 1);
  EXPECT_EQ(copy.GetPixelValue(0, 0), 1);
  CNormalizedPictureInterfaceOld old;
  old.SetImage(img.get(), r);  // the whole image: 30 x 60
  EXPECT_EQ(old.GetPixelValue(64, 0), -1);
  // Raw coordinates are now those of the image, as the box starts at its corner: the bar begins at
  // column 4.
  old.SetNormalized(false);
  EXPECT_EQ(old.GetWidth(), 29);
  EXPECT_EQ(old.GetPixelValue(4, 4), 1);
  EXPECT_EQ(old.GetPixelValue(3, 4), 0);
  old.SetNormalized(true);
  int ink = GridInk(old);
  EXPECT_GT(ink, 0);
  EXPECT_LT(ink, 64 * 64);
}

TEST(CNormalizedPictureInterfaceTest, CentreShiftMovesThePointToTheMiddle) {
  auto img = ocrtest::Blank(30, 30);
  CRect r(0, 0, 20, 20);
  CNormalizedPictureInterface pic;
  pic.SetImage(img.get(), r, 0, 0);
  pic.SetPixelValue(40, 10, 1);
  CPoint p(40, 10);
  // Shifts the whole grid by (-8, +22). The count of 1 below shows that the old cell is cleared
  // and the ink not doubled.
  pic.SetCenterPoint(p);
  EXPECT_EQ(pic.GetPixelValue(32, 32), 1);
  EXPECT_EQ(GridInk(pic), 1);
  CPoint c(32, 32);
  pic.Rotation(0.0, c);
  EXPECT_EQ(pic.GetPixelValue(32, 32), 1);
  CPoint start(32, 0);
  pic.Split(start);
  // The path starts in the top row and has to reach the last row of the grid; back() needs it to
  // hold at least one point.
  EXPECT_EQ(pic.GetSplitPath().back().y, 63);
}

}  // namespace
