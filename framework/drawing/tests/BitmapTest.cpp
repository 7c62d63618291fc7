// Bitmaps: device-independent rows to pixels (with box scaling), the two grey
// renderings, rows back from pixels, packed DIBs, and PNG bitmaps by
// identifier.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "framework/drawing/tests/DrawingCanvas.h"
#include "framework/foundation/tests/TempFolder.h"
#include "framework/drawing/CBitmap.h"
#include "framework/drawing/CBrush.h"
#include "framework/foundation/Win32Memory.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

Rgba pixel(const CBitmap& b, int x, int y) {
  const BYTE* p = b.m_pPixels + (size_t(y) * b.m_image->width() + x) * 4;
  return Rgba{p[0], p[1], p[2], p[3]};
}

// 1-bit rows, bottom row first, from rows given top first as "#" and ".".
std::vector<BYTE> bits1(const std::vector<std::string>& topDown) {
  int w = int(topDown[0].size()), h = int(topDown.size());
  int rowSize = Mac_GetBitmap1RowSize(w);
  std::vector<BYTE> out(size_t(rowSize) * h, 0);
  for (int y = 0; y < h; ++y) {
    BYTE* row = &out[size_t(h - 1 - y) * rowSize];
    for (int x = 0; x < w; ++x) {
      if (topDown[y][x] == '#') {
        row[x / 8] |= BYTE(0x80 >> (x % 8));
      }
    }
  }
  return out;
}

BITMAPINFO header(int w, int h, int bitCount) {
  BITMAPINFO info;
  std::memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = w;
  info.bmiHeader.biHeight = h;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = WORD(bitCount);
  return info;
}

}  // namespace

TEST(Bitmap, RowSizesArePaddedToFourBytes) {
  EXPECT_EQ(Mac_GetBitmap1RowSize(10), 4);
  EXPECT_EQ(Mac_GetBitmap1RowSize(33), 8);
  EXPECT_EQ(Mac_GetBitmap8RowSize(5), 8);
  EXPECT_EQ(Mac_GetBitmap8RowSize(4), 4);
  EXPECT_EQ(Mac_GetBitmap24RowSize(3), 12);
}

TEST(Bitmap, OneBitRowsBecomeBlackOnWhiteOrOnNothing) {
  std::vector<BYTE> bits = bits1({"#..", "..#"});
  struct Case {
    bool transparent, invert;
    Rgba set, clear;
  } cases[] = {
      {false, false, kBlackPixel, kWhitePixel},
      {false, true, kWhitePixel, kBlackPixel},
      {true, false, kBlackPixel, Rgba{0, 0, 0, 0}},
      {true, true, Rgba{0, 0, 0, 0}, kBlackPixel},
  };
  for (const Case& c : cases) {
    CBitmap b;
    ASSERT_TRUE(b.Mac_CreateBWBitmap(3, 2, 3, 2, bits.data(), c.transparent, c.invert));
    EXPECT_EQ(pixel(b, 0, 0), c.set);
    EXPECT_EQ(pixel(b, 1, 0), c.clear);
    EXPECT_EQ(pixel(b, 2, 1), c.set);
    EXPECT_EQ(b.m_bTransparent, c.transparent);
    EXPECT_EQ(b.GetSafeHandle(), &b);
  }
  CBitmap bad;
  EXPECT_FALSE(bad.Mac_CreateBWBitmap(0, 2, 3, 2, bits.data(), false, false));
  EXPECT_FALSE(bad.Mac_CreateBWBitmap(2, 2, 3, 2, nullptr, false, false));
}

TEST(Bitmap, ScalingAveragesBoxesOfSourcePixels) {
  // 4 x 4 to 2 x 2: bw = bh = 2; each box starts one pixel before its
  // pixel's source position and holds up to 3 x 3 samples, clipped at the
  // picture's edges.
  std::vector<BYTE> bits = bits1({"##..", "##..", "....", "...#"});
  CBitmap b;
  ASSERT_TRUE(b.Mac_CreateBWBitmap(2, 2, 4, 4, bits.data(), false, false));
  // (0, 0): rows -1..1 and columns -1..1 clipped to 0..1: all 4 set.
  EXPECT_EQ(pixel(b, 0, 0), (Rgba{0, 0, 0, 255}));
  // (1, 0): columns 1..3, rows 0..1: 2 of 6 set, grey = 4 * 255 / 6.
  EXPECT_EQ(pixel(b, 1, 0).r, 4 * 255 / 6);
  // (1, 1): rows 1..3, columns 1..3: 2 of 9 set.
  EXPECT_EQ(pixel(b, 1, 1).r, 7 * 255 / 9);

  CBitmap t;
  ASSERT_TRUE(t.Mac_CreateBWBitmap(2, 2, 4, 4, bits.data(), true, false));
  EXPECT_EQ(pixel(t, 1, 1), (Rgba{0, 0, 0, 2 * 255 / 9}));
  CBitmap inverted;
  ASSERT_TRUE(inverted.Mac_CreateBWBitmap(2, 2, 4, 4, bits.data(), false, true));
  EXPECT_EQ(pixel(inverted, 1, 1).r, 2 * 255 / 9);
}

TEST(Bitmap, GreyRowsAverageOverBoxesAndSwitchRenderings) {
  // 2 x 2 grey, bottom row first, rows padded to 4 bytes.
  BYTE grey[] = {40, 80, 0, 0, /* top: */ 100, 200, 0, 0};
  CBitmap b;
  ASSERT_TRUE(b.Mac_CreateGrayBitmap(2, 2, 2, 2, grey, false));
  // At equal size the box covers the pixel and its right and lower neighbours.
  EXPECT_EQ(pixel(b, 0, 0).r, (100 + 200 + 40 + 80) / 4);
  EXPECT_EQ(pixel(b, 1, 1).r, 80);

  CBitmap packed;
  BYTE topFirst[] = {10, 20, 30, 40};
  ASSERT_TRUE(packed.Mac_CreateGrayBitmap(2, 2, topFirst));
  EXPECT_EQ(pixel(packed, 1, 0), (Rgba{20, 20, 20, 255}));
  packed.Mac_MakeGrayTransparent();
  EXPECT_TRUE(packed.m_bTransparent);
  EXPECT_EQ(pixel(packed, 1, 0), (Rgba{0, 0, 0, 235}));
  packed.Mac_MakeGrayTransparent();  // already transparent: unchanged
  EXPECT_EQ(pixel(packed, 1, 0), (Rgba{0, 0, 0, 235}));
  packed.Mac_MakeGrayOpaque();
  EXPECT_EQ(pixel(packed, 1, 0), (Rgba{20, 20, 20, 255}));
  EXPECT_FALSE(packed.m_bTransparent);

  CBitmap empty;
  empty.Mac_MakeGrayOpaque();  // no pixels: nothing happens
  EXPECT_EQ(empty.m_image, nullptr);
}

TEST(Bitmap, PixelsBackToDeviceIndependentRows) {
  std::vector<BYTE> rgba = {128, 128, 128, 255, 127, 128, 128, 255, 255, 0, 0, 255,
                            /* bottom row */ 0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 255, 255};
  CBitmap b;
  ASSERT_TRUE(b.Mac_CreateGrayBitmap(3, 2, std::vector<BYTE>(6, 0).data()));
  std::memcpy(b.m_pPixels, rgba.data(), rgba.size());

  BITMAPINFO info = header(3, 2, 1);
  std::vector<BYTE> bits(8, 0xAA);
  ASSERT_TRUE(b.Mac_GetDIBits(&info, bits.data()));
  EXPECT_EQ(bits[0], 0x40);  // bottom row first: black, white, blue
  EXPECT_EQ(bits[4], 0x80);  // 128 * 3 = 384 > 383 is set, 383 is not
  EXPECT_EQ(bits[1], 0xAA);  // padding is not written

  info = header(3, 2, 24);
  std::vector<BYTE> rgb(24, 0xAA);
  ASSERT_TRUE(b.Mac_GetDIBits(&info, rgb.data()));
  EXPECT_EQ(rgb[6], 0);
  EXPECT_EQ(rgb[8], 255);   // blue as r, g, b
  EXPECT_EQ(rgb[18], 255);  // top row's red pixel
  EXPECT_EQ(rgb[9], 0xAA);

  info = header(3, 2, 8);
  std::vector<BYTE> eight(8, 0);
  EXPECT_FALSE(b.Mac_GetDIBits(&info, eight.data()));  // only 1 and 24 bits
  ASSERT_TRUE(b.Mac_GetDIBits8(&info, eight.data()));
  EXPECT_EQ(eight[4], 128);
  EXPECT_EQ(eight[5], 127);

  BITMAPINFO tooBig = header(4, 2, 1);
  EXPECT_FALSE(b.Mac_GetDIBits1(&tooBig, bits.data()));  // would read past the pixels
}

TEST(Bitmap, ConvertsToAPackedDib) {
  std::vector<BYTE> bits = bits1({"#.", ".."});
  CBitmap b;
  ASSERT_TRUE(b.Mac_CreateBWBitmap(2, 2, 2, 2, bits.data(), false, false));
  struct {
    BITMAPINFOHEADER h;
    RGBQUAD colours[2];
  } request{};
  request.h = header(0, 0, 1).bmiHeader;
  request.colours[1] = RGBQUAD{255, 255, 255, 0};
  HLOCAL block = b.Mac_ConvertToDIB(*reinterpret_cast<BITMAPINFO*>(&request));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(LocalSize(block), 40u + 8 + 8);
  auto* dib = static_cast<BYTE*>(LocalLock(block));
  auto* info = reinterpret_cast<BITMAPINFO*>(dib);
  EXPECT_EQ(info->bmiHeader.biWidth, 2);
  EXPECT_EQ(info->bmiHeader.biHeight, 2);
  EXPECT_EQ(info->bmiHeader.biSizeImage, 8u);
  EXPECT_EQ(info->bmiColors[1].rgbRed, 255);
  EXPECT_EQ(dib[48], 0xC0);  // bottom row: both white
  EXPECT_EQ(dib[52], 0x40);  // top row: black, white
  LocalUnlock(block);
  LocalFree(block);
  EXPECT_EQ(b.m_pPixels, nullptr);
  ASSERT_NE(b.m_image, nullptr);  // still drawable
  EXPECT_EQ(b.m_image->width(), 2);

  BITMAPINFO wrongDepth = header(0, 0, 4);
  EXPECT_EQ(b.Mac_ConvertToDIB(wrongDepth), nullptr);
  CBitmap empty;
  EXPECT_EQ(empty.Mac_ConvertToDIB(wrongDepth), nullptr);
}

TEST(Bitmap, ReportsItsImage) {
  CBitmap b;
  BITMAP bm;
  EXPECT_FALSE(b.GetBitmap(&bm));
  std::vector<BYTE> rgba(5 * 3 * 4, 0);
  ASSERT_TRUE(b.Mac_CreateBitmap(5, 3, rgba.data()));
  EXPECT_FALSE(b.GetBitmap(nullptr));
  ASSERT_TRUE(b.GetBitmap(&bm));
  EXPECT_EQ(bm.bmWidth, 5);
  EXPECT_EQ(bm.bmHeight, 3);
  EXPECT_EQ(bm.bmWidthBytes, 20);
  EXPECT_EQ(bm.bmBitsPixel, 32);
  EXPECT_EQ(bm.bmPlanes, 1);
  EXPECT_EQ(b.m_pPixels, nullptr);  // the caller's pixels are not owned
  EXPECT_FALSE(b.CreateCompatibleBitmap(nullptr, 1, 1));
  EXPECT_FALSE(b.LoadBitmap("name"));
}

TEST(Bitmap, LoadsPngBitmapsByIdentifierFromTheResources) {
  TempFolder app;
  std::filesystem::create_directories(app / "Resources");
  BYTE red[] = {255, 0, 0, 255, 255, 0, 0, 255};
  ASSERT_TRUE(plat::WritePng(app / "Resources/red.png", red, 2, 1, 8));
  std::ofstream(app / "Resources/broken.png") << "not a picture";
  CBitmapList::Get().SetAt(836, "red.png");
  CBitmapList::Get().SetAt(837, "broken.png");
  CBitmapList::Get().SetAt(838, "missing.png");

  std::string previous = plat::BundleFolder();
  plat::SetApplicationFolder(app.path().c_str());
  CBitmap b, broken, missing, unknown;
  EXPECT_TRUE(b.LoadBitmap(836));
  EXPECT_FALSE(broken.LoadBitmap(837));
  EXPECT_FALSE(missing.LoadBitmap(838));
  EXPECT_FALSE(unknown.LoadBitmap(12345));
  plat::SetApplicationFolder(previous.c_str());

  ASSERT_NE(b.m_image, nullptr);
  EXPECT_EQ(b.m_image->width(), 2);
  EXPECT_EQ(b.m_pPixels, nullptr);
  EXPECT_EQ(b.GetSafeHandle(), &b);
  EXPECT_EQ(static_cast<plat::Image*>(b), b.m_image);
  // Identifiers without rows of their own, given rows for the test.
  for (UINT id : {836u, 837u, 838u}) {
    CBitmapList::Get().RemoveKey(id);
  }
  EXPECT_EQ(CBitmapList::Get().Lookup(836), nullptr);
}

TEST(Bitmap, DeviceContextsDrawIntoTheBitmapsPixels) {
  DrawingCanvas canvas(6, 4);
  CBrush red(RGB(255, 0, 0));
  CRect r(1, 1, 3, 3);
  canvas.dc().FillRect(&r, &red);
  // The drawing reaches the pixels before they are read as rows.
  BITMAPINFO info = header(6, 4, 24);
  std::vector<BYTE> rgb(size_t(Mac_GetBitmap24RowSize(6)) * 4);
  ASSERT_TRUE(canvas.bitmap().Mac_GetDIBits24(&info, rgb.data()));
  const BYTE* topRow2 = &rgb[size_t(Mac_GetBitmap24RowSize(6)) * (4 - 1 - 2)];
  EXPECT_EQ(topRow2[2 * 3 + 0], 254);  // 255/256 of full intensity
  EXPECT_EQ(topRow2[2 * 3 + 1], 0);
  CDC plain;
  EXPECT_FALSE(plain.Mac_CreateBitmapDC(nullptr));
  CBitmap loaded;
  EXPECT_FALSE(plain.Mac_CreateBitmapDC(&loaded));
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
