// The image drawing context: drawing lines, squares and dots into a page
// image, and the row access of its bitmap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "imaging/ImgConvert.h"
#include "page-image-drawing/CImageDC.h"
#include "platform/graphics/Image.h"

namespace {

// 1 paper, 0 ink (the page-image object's polarity); y from the top.
int Px(const CGear& g, int x, int y) { return (GetLine(g.m_pImage, y)[x >> 3] >> (7 - (x & 7))) & 1; }

// The page as a PNG beside the test's binary, for looking at it.
void WritePage(const CGear& g, const std::string& name) {
  int w = GetWidth(g.m_pImage), h = GetHeight(g.m_pImage);
  std::vector<unsigned char> rgba(size_t(w) * h * 4);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      unsigned char v = Px(g, x, y) ? 255 : 0;
      unsigned char* p = &rgba[(size_t(y) * w + x) * 4];
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/" + name, rgba.data(), w, h, size_t(w) * 4);
}

int InkIn(const CGear& g, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += !Px(g, x, y);
  return n;
}

}  // namespace

TEST(ImageDC, DrawsIntoThePageImage) {
  CGear gear;
  ASSERT_EQ(gear.CreateEmpty(100, 50, 1), 0);
  BYTE* rows = gear.m_pImage->bits;
  {
    CImageDC dc;
    ASSERT_TRUE(dc.CreateImageDC(&gear, nullptr));
    EXPECT_EQ(dc.GetDIBSize(0), 800);  // 16 bytes a row, 50 rows
    EXPECT_EQ(dc.GetDIBSize(3), 48);
    EXPECT_EQ(dc.GetDIBBits(0), rows);
    EXPECT_EQ(dc.GetDIBBits(1), rows + 48 * 16);  // row 1 from the top
    RECT line{10, 10, 90, 10};
    EXPECT_EQ(dc.Line(&line, 3, RGB(0, 0, 0)), 1);
    RECT dot{50, 30, 50, 30};
    EXPECT_EQ(dc.Line(&dot, 5, RGB(0, 0, 0)), 1);
    RECT pixel{80, 40, 80, 40};
    EXPECT_EQ(dc.Line(&pixel, 1, RGB(0, 0, 0)), 1);
    EXPECT_EQ(dc.DeleteImageDC(), 1);
    EXPECT_EQ(dc.m_pGear, nullptr);
    EXPECT_EQ(dc.GetSafeHdc(), nullptr);
  }
  WritePage(gear, "image-dc-page.png");
  EXPECT_EQ(gear.m_pImage->bits, rows);  // drawn into the same rows
  EXPECT_GE(InkIn(gear, 12, 9, 88, 12), 76 * 2);  // the line, three pixels thick
  EXPECT_EQ(InkIn(gear, 48, 28, 53, 33), 25);     // the 5 x 5 square from (48, 28)
  EXPECT_EQ(InkIn(gear, 47, 27, 54, 34), 25);     // and nothing around it
  EXPECT_EQ(Px(gear, 80, 40), 0);
  EXPECT_EQ(InkIn(gear, 0, 0, 100, 50), InkIn(gear, 0, 8, 100, 13) + 25 + 1);
}

TEST(ImageDC, ContextWithoutDeviceOnlyForgetsItsObject) {
  CGear gear;
  ASSERT_EQ(gear.CreateEmpty(10, 10, 1), 0);
  CImageDC dc(&gear, nullptr);
  EXPECT_EQ(dc.m_pGear, nullptr);
  dc.m_pGear = &gear;
  EXPECT_EQ(dc.DeleteImageDC(), 1);
  EXPECT_EQ(dc.m_pGear, nullptr);
  EXPECT_TRUE(CGear::ImageIsBlank(gear.m_hImage));

  CGear empty;
  EXPECT_FALSE(dc.CreateImageDC(&empty, nullptr));
  EXPECT_FALSE(dc.CreateImageDC(nullptr, nullptr));
}

TEST(ImageDC, ImageReplacedWhileDrawingIsLeftAlone) {
  CGear gear;
  ASSERT_EQ(gear.CreateEmpty(40, 20, 1), 0);
  CImageDC dc;
  ASSERT_TRUE(dc.CreateImageDC(&gear, nullptr));
  RECT line{0, 5, 39, 5};
  dc.Line(&line, 3, RGB(0, 0, 0));
  ASSERT_EQ(gear.RotateMultiple90(1), 0);  // new rows
  EXPECT_EQ(dc.DeleteImageDC(), 1);
  EXPECT_TRUE(CGear::ImageIsBlank(gear.m_hImage));
}
