// Cropping, rectangle operations, blank pages, despeckling, profiles and
// orientation.
#include "imaging/tests/ImgTestUtil.h"

using namespace imgtest;

namespace {

// Checks the operations that cut, fill, merge, clean and measure pages, down to choosing the turn
// that sets a page upright. Each test draws a small page with known ink, runs one operation and
// compares pixels, sizes, origins or return codes with values worked out by hand. Many pages have
// widths that are not a multiple of 8, and several carry junk in the bits behind the last column,
// since those bits must not count as ink. Refused calls are checked as well, by their error code
// and in places by what they leave untouched.
void Checker(IMGSTRUCT* img, int type, int w, int h) {
  MakeImg(img, type, w, h);
  // The bilevel pattern shifts from row to row, so a crop that is off by one shows up. The grey
  // level x * 10 + y is different for each pixel while y stays below 10, and its largest value on
  // a 21 x 9 page is 208, which fits a byte.
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) SetPx(img, x, y, type == IMG_BINARY ? (x * 3 + y) % 4 == 0 : x * 10 + y);
}

}  // namespace

TEST(Crop, RectanglesOfBilevelAndGreyPages) {
  for (int type : {IMG_BINARY, IMG_GRAY}) {
    SCOPED_TRACE(type);
    OwnedImg src;
    Checker(src.get(), type, 21, 9);
    SetXres(src.get(), 300);
    src.img.userWord = 5;
    OwnedImg whole;
    ASSERT_EQ(Crop(whole.get(), src.get(), 0, 0, 21, 9), 0);
    EXPECT_TRUE(SamePixels(whole.get(), src.get()));
    OwnedImg part;
    // A left edge at column 3 is not on a byte boundary, so bilevel rows have to be shifted and
    // not just copied.
    ASSERT_EQ(Crop(part.get(), src.get(), 3, 2, 11, 5), 0);
    for (int y = 0; y < 5; ++y)
      for (int x = 0; x < 11; ++x) ASSERT_EQ(Px(part.get(), x, y), Px(src.get(), x + 3, y + 2)) << x << "," << y;
    EXPECT_EQ(GetXres(part.get()), 300);
    // The origin is what to add to a source position to get its place in the result: source (3, 2)
    // becomes (0, 0).
    EXPECT_EQ(part.img.originX, -3);
    EXPECT_EQ(part.img.originY, -2);
    EXPECT_EQ(part.img.userWord, 5u);
    OwnedImg refused;
    // Crop doesn't clip. One column too many, a negative corner or an empty width is refused, and
    // the destination stays without a bitmap.
    EXPECT_EQ(Crop(refused.get(), src.get(), 0, 0, 22, 9), IMG_ERR_UNSUPPORTED);
    EXPECT_EQ(Crop(refused.get(), src.get(), -1, 0, 5, 5), IMG_ERR_UNSUPPORTED);
    EXPECT_EQ(Crop(refused.get(), src.get(), 0, 0, 0, 5), IMG_ERR_UNSUPPORTED);
    EXPECT_EQ(refused.img.bitmapInfo, nullptr);
  }
  OwnedImg grey4, palette, colour, out;
  MakeImg(grey4.get(), IMG_GRAY4, 8, 8);
  EXPECT_EQ(Crop(out.get(), grey4.get(), 0, 0, 8, 8), IMG_ERR_UNSUPPORTED);
  MakeImg(palette.get(), IMG_PALETTE, 8, 8);
  SetBlue(GetImgPalette(palette.get()), 9, 0);
  EXPECT_EQ(Crop(out.get(), palette.get(), 0, 0, 8, 8), IMG_ERR_UNSUPPORTED);
  EXPECT_EQ(Crop(out.get(), nullptr, 0, 0, 8, 8), IMG_ERR_UNSUPPORTED);
  EXPECT_EQ(CropBINARY(nullptr, grey4.get(), 0, 0, 8, 8), IMG_ERR_UNSUPPORTED);
  MakeImg(colour.get(), IMG_COLOR32, 4, 2);
  // A pixel takes four bytes here, so byte 8 of row 1 starts pixel (2, 1), the corner of the crop
  // below.
  GetLine(colour.get(), 1)[8] = 42;
  ASSERT_EQ(Crop(out.get(), colour.get(), 2, 1, 2, 1), 0);
  EXPECT_EQ(GetType(out.get()), IMG_COLOR32);
  EXPECT_EQ(GetLine(out.get(), 0)[0], 42);
}

TEST(Crop, ExtractHangingOverTheEdgeKeepsThePartInside) {
  OwnedImg src;
  Checker(src.get(), IMG_GRAY, 20, 10);
  // Unlike Crop, this call clips: columns 15 to 19 and rows 6 to 9 are left of the 50 x 50
  // request, a 5 x 4 piece.
  HeapImg area(ExtractImgArea(src.get(), 15, 6, 50, 50));
  ASSERT_NE(area.p, nullptr);
  EXPECT_EQ(GetWidth(area.get()), 5);
  EXPECT_EQ(GetHeight(area.get()), 4);
  EXPECT_EQ(Px(area.get(), 4, 3), Px(src.get(), 19, 9));
}

TEST(Crop, AutoCropToTheInk) {
  OwnedImg blank, out;
  MakeImg(blank.get(), IMG_BINARY, 30, 20);
  EXPECT_EQ(AutoCrop(out.get(), blank.get()), IMG_ERR_UNSUPPORTED);
  // Thirty pixels leave the two lowest bits of the fourth byte unused, and 0x03 sets just those.
  GetLine(blank.get(), 4)[3] = 0x03;  // the bits that pad the row are not ink
  EXPECT_EQ(AutoCrop(out.get(), blank.get()), IMG_ERR_UNSUPPORTED);
  SetPx(blank.get(), 17, 11, 1);
  ASSERT_EQ(AutoCrop(out.get(), blank.get()), 0);
  EXPECT_EQ(GetWidth(out.get()), 1);
  EXPECT_EQ(GetHeight(out.get()), 1);
  EXPECT_EQ(Px(out.get(), 0, 0), 1);
  EXPECT_EQ(out.img.originX, -17);
  EXPECT_EQ(out.img.originY, -11);

  OwnedImg grey, cropped;
  MakeImg(grey.get(), IMG_GRAY, 30, 20, 255);
  // On a grey page anything darker than 255 is ink, even 254. The box runs over columns 3 to 20
  // and rows 2 to 15, so it is 18 x 14.
  SetPx(grey.get(), 3, 15, 254);
  SetPx(grey.get(), 20, 2, 0);
  ASSERT_EQ(AutoCrop(cropped.get(), grey.get()), 0);
  EXPECT_EQ(GetWidth(cropped.get()), 18);
  EXPECT_EQ(GetHeight(cropped.get()), 14);
  OwnedImg colour;
  MakeImg(colour.get(), IMG_COLOR24, 3, 3);
  // The log is set up before the call so that it can catch the warning.
  WarningLog log;
  EXPECT_EQ(AutoCrop(out.get(), colour.get()), IMG_ERR_UNSUPPORTED);
  EXPECT_TRUE(log.Has("AutoCrop: Image type not supported"));
}

TEST(RectOps, EraseIsClippedToTheImage) {
  OwnedImg img;
  MakeImg(img.get(), IMG_BINARY, 13, 6);
  EXPECT_EQ(EraseRectWith(img.get(), 10, 4, 100, 100, 1), 0);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 13; ++x) EXPECT_EQ(Px(img.get(), x, y), x >= 10 && y >= 4) << x << "," << y;
  EXPECT_EQ(GetLine(img.get(), 5)[2] & 0x07, 0);  // nothing past the last column
  // Clipping has to shorten the rectangle, not move it: -5 + 7 = 2 leaves columns 0 and 1, and -5
  // + 6 = 1 leaves row 0.
  EXPECT_EQ(EraseRectWith(img.get(), -5, -5, 7, 6, 1), 0);
  EXPECT_EQ(Px(img.get(), 1, 0), 1);
  EXPECT_EQ(Px(img.get(), 2, 0), 0);
  EXPECT_EQ(EraseRectWith(img.get(), 11, 5, 5, 5, 0), 0);
  EXPECT_EQ(Px(img.get(), 12, 5), 0);
  EXPECT_EQ(Px(img.get(), 10, 5), 1);
  // A rectangle wholly outside the page changes nothing and still counts as success.
  EXPECT_EQ(EraseRectWith(img.get(), 50, 50, 5, 5, 1), 0);
  // The right edge, 0x7FFFFFF0 + 0x7FFFFFF0, doesn't fit a 32-bit int. A wrapped sum would be
  // negative, so clipping must cope with edges of this size.
  EXPECT_EQ(EraseRectWith(img.get(), 0x7FFFFFF0, 0, 0x7FFFFFF0, 2, 1), 0);
  OwnedImg grey;
  MakeImg(grey.get(), IMG_GRAY, 4, 4);
  EXPECT_EQ(EraseRectWith(grey.get(), 0, 0, 2, 2, 1), IMG_ERR_MEMORY);
}

TEST(RectOps, CopyImgToPlacesClipsAndKeeps) {
  OwnedImg dst, src;
  MakeImg(dst.get(), IMG_BINARY, 30, 8);
  MakeImg(src.get(), IMG_BINARY, 5, 3);
  for (int y = 0; y < 3; ++y) SetPx(src.get(), 0, y, 1);
  SetPx(src.get(), 4, 2, 1);
  // Columns 13 to 17 straddle the byte boundary at 16, so each source row is spread over two
  // target bytes.
  ASSERT_EQ(CopyImgTo(dst.get(), src.get(), 13, 2, 0), 0);
  EXPECT_EQ(Px(dst.get(), 13, 2), 1);
  EXPECT_EQ(Px(dst.get(), 13, 4), 1);
  EXPECT_EQ(Px(dst.get(), 17, 4), 1);
  EXPECT_EQ(Px(dst.get(), 14, 2), 0);

  // Keep flag: only pixels black in both stay black.
  EraseRectWith(dst.get(), 0, 0, 30, 8, 1);
  // The target is all black here, so the result inside the 5 x 3 area is the source itself: column
  // 0 stays black and column 1 turns white.
  ASSERT_EQ(CopyImgTo(dst.get(), src.get(), 0, 0, 1), 0);
  EXPECT_EQ(Px(dst.get(), 0, 1), 1);
  EXPECT_EQ(Px(dst.get(), 1, 1), 0);
  EXPECT_EQ(Px(dst.get(), 5, 1), 1);  // outside the source: untouched

  // Hanging over every edge: only the part inside is copied.
  OwnedImg small;
  MakeImg(small.get(), IMG_BINARY, 3, 3);
  // With an offset of (-4, -2) the source's last pixel is the one that lands inside, at (0, 0).
  ASSERT_EQ(CopyImgTo(small.get(), src.get(), -4, -2, 0), 0);
  EXPECT_EQ(Px(small.get(), 0, 0), 1);  // source (4, 2)
  EXPECT_EQ(Px(small.get(), 1, 0), 0);
  ASSERT_EQ(CopyImgTo(small.get(), src.get(), 2, 2, 0), 0);
  EXPECT_EQ(Px(small.get(), 2, 2), 1);  // source (0, 0)
  // No overlap at all is a success that copies nothing.
  EXPECT_EQ(CopyImgTo(small.get(), src.get(), 1000, -1000, 0), 0);
  OwnedImg grey;
  MakeImg(grey.get(), IMG_GRAY, 3, 3);
  EXPECT_EQ(CopyImgTo(grey.get(), src.get(), 0, 0, 0), IMG_ERR_MEMORY);
}

TEST(Blank, IsImgErasedOfEveryDepth) {
  OwnedImg bw;
  MakeImg(bw.get(), IMG_BINARY, 13, 4);
  GetLine(bw.get(), 2)[3] = 0xFF;  // padding
  EXPECT_EQ(IsImgErased(bw.get()), 1);
  SetPx(bw.get(), 12, 3, 1);
  EXPECT_EQ(IsImgErased(bw.get()), 0);
  for (int type : {IMG_GRAY4, IMG_GRAY, IMG_GRAY16, IMG_COLOR24, IMG_COLOR32}) {
    OwnedImg img;
    // Erased means one even value, not white: 0x66 gives all pixels the same level at each of
    // these depths, including both halves of a 4-bit byte.
    MakeImg(img.get(), type, 7, 3, 0x66);
    EXPECT_EQ(IsImgErased(img.get()), 1) << type;
    // The index is the byte where pixel 6, the last of the row, begins: 3 at 4 bits, 6 at 8 bits,
    // 18 at 24 bits. At 4 bits pixel 6 is the upper half of its byte, which is why the flipped bit
    // is 0x10 and not one from the padding half.
    GetLine(img.get(), 2)[GetBitCount(img.get()) * 6 / 8] ^= 0x10;  // pixel 6
    EXPECT_EQ(IsImgErased(img.get()), 0) << type;
  }
  EXPECT_EQ(IsImgErased(nullptr), 0);
}

TEST(Despeckle, RemovesSpecksAndKeepsShapes) {
  OwnedImg src, dst;
  MakeImg(src.get(), IMG_BINARY, 40, 20);
  SetPx(src.get(), 5, 5, 1);  // lone pixel
  SetPx(src.get(), 15, 5, 1);  // touching pair
  SetPx(src.get(), 16, 5, 1);
  SetPx(src.get(), 25, 10, 1);  // four in its 5 x 5 neighbourhood, one adjacent
  SetPx(src.get(), 26, 10, 1);
  SetPx(src.get(), 27, 12, 1);
  SetPx(src.get(), 23, 8, 1);
  SetPx(src.get(), 27, 8, 1);
  SetPx(src.get(), 0, 0, 1);  // corner speck
  SetPx(src.get(), 39, 19, 1);
  for (int x = 5; x < 35; ++x) SetPx(src.get(), x, 17, 1);  // a line
  // The result goes to a second image, so decisions about one pixel can't be affected by specks
  // already removed.
  ASSERT_EQ(Despeckle(dst.get(), src.get()), 0);
  EXPECT_EQ(Px(dst.get(), 5, 5), 0);
  EXPECT_EQ(Px(dst.get(), 15, 5), 0);
  EXPECT_EQ(Px(dst.get(), 16, 5), 0);
  EXPECT_EQ(Px(dst.get(), 25, 10), 1);
  // Corner pixels have a neighbourhood that is cut off by the page edge on two sides.
  EXPECT_EQ(Px(dst.get(), 0, 0), 0);
  EXPECT_EQ(Px(dst.get(), 39, 19), 0);
  // Pixel 7 has four others within two columns (5, 6, 8 and 9), as many as the kept pixel at (25,
  // 10). Nearer the ends there are fewer.
  for (int x = 7; x < 33; ++x) EXPECT_EQ(Px(dst.get(), x, 17), 1);  // its two end pixels go
  EXPECT_EQ(Px(src.get(), 5, 5), 1);  // the source is left alone
  OwnedImg grey;
  MakeImg(grey.get(), IMG_GRAY, 4, 4);
  EXPECT_EQ(Despeckle(dst.get(), grey.get()), IMG_ERR_UNSUPPORTED);
}

TEST(Profiles, HistogramsAndLineBands) {
  OwnedImg bw;
  MakeImg(bw.get(), IMG_BINARY, 13, 3);
  SetPx(bw.get(), 12, 0, 1);
  SetPx(bw.get(), 12, 2, 1);
  SetPx(bw.get(), 0, 2, 1);
  GetLine(bw.get(), 1)[3] = 0xFF;  // padding
  // VertHisto has one entry per row and HorzHisto one per column, so the ink in column 12 shows up
  // as h[12] = 2.
  DWORD* v = VertHisto(bw.get());
  DWORD* h = HorzHisto(bw.get());
  ASSERT_TRUE(v && h);
  EXPECT_EQ(v[0], 1u);
  EXPECT_EQ(v[1], 0u);
  EXPECT_EQ(v[2], 2u);
  EXPECT_EQ(h[12], 2u);
  EXPECT_EQ(h[0], 1u);
  // The arrays belong to the caller, who gives them back through FreeHisto.
  FreeHisto(v);
  FreeHisto(h);
  OwnedImg grey;
  MakeImg(grey.get(), IMG_GRAY, 3, 2, 10);
  v = VertHisto(grey.get());
  // Grey rows are summed by level, not counted: 3 pixels of 10 give 30.
  EXPECT_EQ(v[1], 30u);
  FreeHisto(v);
  OwnedImg colour;
  MakeImg(colour.get(), IMG_COLOR24, 3, 3);
  EXPECT_EQ(HorzHisto(colour.get()), nullptr);

  // In these cases a band counts when it has at least eight entries in a row and one of them
  // reaches 100. Eight of 150 make a line and seven don't; eight of 99 don't; seven of 20 with a
  // closing 100 do, even with no gap after them. In the last case, seven of 17 and the 200 make
  // the first band.
  struct Case {
    std::vector<DWORD> profile;
    int lines;
  } cases[] = {
      {{0, 150, 150, 150, 150, 150, 150, 150, 150, 0}, 1},
      {{0, 150, 150, 150, 150, 150, 150, 150, 0}, 0},
      {{99, 99, 99, 99, 99, 99, 99, 99}, 0},
      {{0, 20, 20, 20, 20, 20, 20, 20, 100}, 1},  // open at the end
      {{17, 17, 17, 17, 17, 17, 17, 200, 0, 0, 18, 18, 18, 18, 18, 18, 18, 18, 101}, 2},
  };
  for (const Case& c : cases) EXPECT_EQ(CountLines(c.profile.data(), (int)c.profile.size()), c.lines);
}

TEST(Orientation, TurnedPagesAreTurnedBack) {
  // Eight vertical line bands and two horizontal ones, more ink in the upper
  // half: a page lying on its side.
  OwnedImg page;
  MakeImg(page.get(), IMG_BINARY, 400, 300);
  for (int band = 0; band < 8; ++band)
    for (int x = 20 + band * 40; x < 30 + band * 40; ++x)
      for (int y = 10; y < 200; ++y) SetPx(page.get(), x, y, 1);
  for (int band = 0; band < 2; ++band)
    for (int y = 220 + band * 30; y < 230 + band * 30; ++y)
      for (int x = 0; x < 20; ++x) SetPx(page.get(), x, y, 1);
  // The result is the angle by which to turn the page to set it upright, as the swapped sizes
  // after FixOrientation show.
  EXPECT_EQ(FindOrientation(page.get()), 90);
  ASSERT_EQ(FixOrientation(page.get()), 0);
  EXPECT_EQ(GetWidth(page.get()), 300);
  EXPECT_EQ(GetHeight(page.get()), 400);

  // Horizontal lines with the ink evenly spread: upright, left alone.
  OwnedImg upright;
  MakeImg(upright.get(), IMG_BINARY, 200, 100);
  for (int y = 10; y < 90; y += 10)
    for (int x = 0; x < 200; ++x) SetPx(upright.get(), x, y, 1);
  // An upright page must keep its pixel buffer, which shows that it wasn't replaced by a turned
  // copy.
  BYTE* before = upright.img.bits;
  EXPECT_EQ(FindOrientation(upright.get()), 0);
  EXPECT_EQ(FixOrientation(upright.get()), 0);
  EXPECT_EQ(upright.img.bits, before);

  // Ink heavy at the bottom right: upside down.
  OwnedImg flipped;
  MakeImg(flipped.get(), IMG_BINARY, 200, 100);
  // The block starts at column 120 and row 60, past the page centre (100, 50) both ways.
  for (int y = 60; y < 95; ++y)
    for (int x = 120; x < 195; ++x) SetPx(flipped.get(), x, y, 1);
  EXPECT_EQ(FindOrientation(flipped.get()), 180);
  OwnedImg colour;
  MakeImg(colour.get(), IMG_COLOR24, 3, 3);
  // -1000 can't be mistaken for an angle, so it marks a page whose type isn't handled;
  // FixOrientation reports the same case as -1.
  EXPECT_EQ(FindOrientation(colour.get()), -1000);
  EXPECT_EQ(FixOrientation(colour.get()), -1);
}
