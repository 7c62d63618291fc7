// Rectangle conversions, page images as library images and the stave-cut
// geometry of lines and levels.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <vector>

#include "recognition/recognizers/RecogImg.h"
#include "recognition/recognizers/StaveCutGeometry.h"
#include "recognition/recognizers/VarnokUtil.h"

namespace {

// Checks the conversions between page and library types and the arithmetic that extends a stave
// beyond its own lines. Rectangles go through each conversion and back, including empty, inverted
// and 16-bit overflowing ones. Small images built in memory are read back pixel by pixel, which
// would expose swapped axes, flipped rows or lost padding. The stave tests build cuts from lists
// of line rows and compare lines, levels and line ranges with values worked out by hand.
TEST(VarnokUtil, ConvertsWithoutNormalising) {
  const varnok::Rect flat(5, 6, 0, 7);
  EXPECT_EQ(CRect(5, 6, 5, 13), VarnokUtil::toCRect(flat));
  EXPECT_EQ(flat, VarnokUtil::toVarnokRect(VarnokUtil::toCRect(flat)));
  const CRect inverted(30, 40, 10, 20);
  EXPECT_EQ(varnok::Rect(30, 40, -20, -20), VarnokUtil::toVarnokRect(inverted));
  // 40000 does not fit 16 bits and wraps to -25536; the conversion does not clamp it.
  const QZRECT wide = VarnokUtil::toQZRECT(CRect(1, 2, 40000, 4));
  EXPECT_EQ(int16_t(40000 - 65536), wide.right);
  const QZRECT q{-5, 10, 20, 30};
  EXPECT_EQ(varnok::Rect(-5, 10, 25, 20), VarnokUtil::toVarnokRect(q));
  EXPECT_EQ(CRect(-5, 10, 20, 30), VarnokUtil::toCRect(q));
  const QZRECT back = VarnokUtil::toQZRECT(varnok::Rect(-5, 10, 25, 20));
  EXPECT_EQ(0, std::memcmp(&q, &back, sizeof q));
  // A 16-bit difference that wraps stays 16-bit.
  EXPECT_EQ(int16_t(32767 - -32768), VarnokUtil::toVarnokRect(QZRECT{-32768, 0, 32767, 1}).width);
}

// A 1-bit bitmap from rows of '#' (ink, a 0-bit) and '.' (paper); padding
// bits and bytes are set to show that they are not read.
std::vector<char> Bitmap(const std::vector<const char*>& rows, bool sizeField) {
  const int width = int(std::strlen(rows[0])), height = int(rows.size());
  // Bitmap rows are padded to whole 32-bit words, so 10 pixels take 4 bytes.
  const int stride = (width + 31) / 32 * 4;
  // The 8 bytes after the header are the two colour entries. Filled with 0xFF like the padding,
  // they are equal and cannot tell ink from paper; only the bits do.
  std::vector<char> block(sizeof(BITMAPINFOHEADER) + 8 + size_t(stride) * height, char(0xFF));
  BITMAPINFOHEADER h{};
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  h.biHeight = height;
  h.biPlanes = 1;
  h.biBitCount = 1;
  // An uncompressed bitmap may leave this field at 0, so readers must work the size out from width
  // and height.
  h.biSizeImage = sizeField ? DWORD(stride * height) : 0;
  std::memcpy(block.data(), &h, sizeof h);
  unsigned char* bits = reinterpret_cast<unsigned char*>(block.data()) + sizeof h + 8;
  for (int y = 0; y < height; ++y) {
    // A positive height means the bottom row is stored first.
    unsigned char* row = bits + size_t(height - 1 - y) * stride;  // bottom row first
    for (int x = 0; x < width; ++x)
      if (rows[y][x] == '#') row[x / 8] &= ~(0x80 >> (x % 8));
  }
  return block;
}

TEST(RecogImg, BitmapBecomesInkAndPaper) {
  const std::vector<const char*> rows = {"#.........", ".#......##", "..#......."};
  for (bool sizeField : {true, false}) {
    std::vector<char> block = Bitmap(rows, sizeField);
    auto* info = reinterpret_cast<BITMAPINFO*>(block.data());
    auto image = RecogImg::toVarnokImage(info);
    ASSERT_TRUE(image);
    ASSERT_EQ(10, image->getWidth());
    ASSERT_EQ(3, image->getHeight());
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 10; ++x) EXPECT_EQ(rows[y][x] == '#' ? 0u : 255u, unsigned(*image->data(x, y, 0))) << x << "," << y;
    // The clone holds every pixel row also when the image-size field is 0.
    auto clone = RecogImg::cloneBitmap(info);
    // For 10 x 3 pixels this is 40 header bytes, 8 of colours and 3 rows of 4, 60 in all.
    ASSERT_EQ(block.size(), RecogImg::bitmapBytes(info));
    EXPECT_EQ(0, std::memcmp(clone.get(), block.data(), block.size())) << sizeField;
    RecogImg img;
    img.bitmap = reinterpret_cast<BITMAPINFO*>(clone.get());
    auto again = img.bwToVarnokImage();
    ASSERT_TRUE(again);
    // One pixel from the bottom row, stored first, and one from a row's second byte.
    EXPECT_EQ(0u, unsigned(*again->data(2, 2, 0)));
    EXPECT_EQ(0u, unsigned(*again->data(9, 1, 0)));
  }
}

TEST(RecogImg, GreyImageKeepsItsBytes) {
  IMGSTRUCT grey{};
  // Rows come before columns here: 2 rows of 3 pixels, as the width of 3 below confirms.
  ASSERT_EQ(0, AllocImgstruct(&grey, 2, 3, IMG_GRAY));
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) GetImgLine(&grey, y)[x] = BYTE(10 * y + x);
  RecogImg img;
  img.grey = &grey;
  auto image = img.toVarnokImage();
  ASSERT_TRUE(image);
  EXPECT_EQ(3, image->getWidth());
  EXPECT_EQ(12u, unsigned(*image->data(2, 1, 0)));
  EXPECT_EQ(1u, unsigned(*image->data(1, 0, 0)));
  FreeImgstruct(&grey);
}

// The list must not be longer than the cut's line array, as nothing checks it here.
StaveVCut Cut(std::initializer_list<int> ys) {
  StaveVCut c{};
  c.lineCount = int(ys.size());
  int k = 0;
  for (int y : ys) c.y[k++] = y;
  return c;
}

TEST(StaveCut, LinesAndLevelsBeyondTheStave) {
  const StaveVCut even = Cut({100, 110, 120, 130, 140});
  const StaveVCut uneven = Cut({100, 110, 121, 130, 141});
  const StaveVCut one = Cut({77});
  struct Case {
    const StaveVCut* cut;
    int line, y;
  } lines[] = {
      {&even, 0, 100},   {&even, 4, 140},    {&even, 5, 150},     {&even, -1, 90},   {&even, 8, 180},
      {&even, -4, 60},   {&even, -9, 10},    {&uneven, 5, 151},   {&uneven, 6, 162}, {&uneven, -1, 89},
      {&uneven, -2, 80}, {&uneven, -5, 48},  {&one, -3, 77},      {&one, 9, 77},
  };
  for (const Case& c : lines) EXPECT_EQ(c.y, stavecut::GetLine(*c.cut, c.line)) << c.line;
  stavecut::GetLine(even, INT_MIN);  // defined, whatever the value
  struct LevelCase {
    int level, y;
  } levels[] = {{-1, 95}, {9, 145}, {0, 100}, {3, 115}, {-3, 85}, {-2, 90}};
  // Odd levels lie midway between two lines, also above the stave: -3 is between line -2 at 80 and
  // line -1 at 90, so halving must round down, not toward zero.
  for (const LevelCase& c : levels) EXPECT_EQ(c.y, stavecut::GetLevel(even, c.level)) << c.level;

  struct NearCase {
    int y, level;
  } nearest[] = {{100, 0}, {102, 0}, {103, 1}, {107, 1}, {108, 2}, {97, -1}, {98, 0}, {96, -1}, {60, -8}, {152, 10}};
  // Row 102 is 2 from the line at 100 and 3 from the space at 105, so it is level 0; row 103 is
  // the other way round.
  for (const NearCase& c : nearest) EXPECT_EQ(c.level, stavecut::GetNearestLevel(even, c.y)) << c.y;
  // Half-way between a line and the space below it: the line.
  EXPECT_EQ(0, stavecut::GetNearestLevel(Cut({100, 120, 140}), 105));
  // Two top lines on the same row leave no spacing to divide by, and the answer is level 0 even
  // for a row far below.
  EXPECT_EQ(0, stavecut::GetNearestLevel(Cut({100, 100, 140}), 500));
}

TEST(StaveCut, LineBoundaries) {
  const StaveVCut even = Cut({100, 110, 120, 130, 140});
  struct Case {
    int y1, y2, first, last;
  } cases[] = {{105, 135, 1, 3}, {100, 140, 0, 4}, {80, 95, -2, -1}, {145, 175, 5, 7}, {112, 113, 2, 2}};
  // Both ends are inclusive. Rows 112 to 113 hold no line and give 2 for both, the next line down,
  // so a result does not prove that a line lies inside.
  for (const Case& c : cases)
    EXPECT_EQ(std::make_pair(c.first, c.last), stavecut::GetLinesBoundaries(even, c.y1, c.y2)) << c.y1;
  // Lines that do not grow downwards end the walk at once.
  EXPECT_EQ(std::make_pair(0, 0), stavecut::GetLinesBoundaries(Cut({50}), 60, 90));
  // With a stave height of 0 each further line is again at row 50, so a walk down to row 60 would
  // never arrive.
  EXPECT_EQ(std::make_pair(0, 0), stavecut::GetLinesBoundaries(Cut({50, 50, 50}), 60, 90));
}

}  // namespace
