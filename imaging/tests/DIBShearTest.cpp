// DIB helpers: palette sizes, padding masks, the row and column shears and
// the three-shear rotation.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "imaging/CGear.h"
#include "imaging/DIBShear.h"

namespace {

// A packed 1-bit DIB of w x h filled with ones (paper), with a helper to
// read and write pixels by storage row.
struct Dib1 {
  int w, h, stride;
  std::vector<unsigned char> block;
  Dib1(int width, int height) : w(width), h(height), stride(int(DibRowStride(1, width))) {
    block.assign(sizeof(BITMAPINFOHEADER) + 8 + size_t(stride) * h, 0xFF);
    auto* hdr = header();
    std::memset(hdr, 0, sizeof *hdr);
    hdr->biSize = sizeof(BITMAPINFOHEADER);
    hdr->biWidth = w;
    hdr->biHeight = h;
    hdr->biPlanes = 1;
    hdr->biBitCount = 1;
  }
  BITMAPINFOHEADER* header() { return reinterpret_cast<BITMAPINFOHEADER*>(block.data()); }
  unsigned char* bits() { return block.data() + sizeof(BITMAPINFOHEADER) + 8; }
  int Get(int x, int row) { return (bits()[row * stride + x / 8] >> (7 - x % 8)) & 1; }
  void Set(int x, int row, int v) {
    unsigned char& b = bits()[row * stride + x / 8];
    b = (unsigned char)(v ? b | (0x80 >> x % 8) : b & ~(0x80 >> x % 8));
  }
};

}  // namespace

TEST(DIBShear, PaletteSizesAndCoreHeaders) {
  BITMAPINFOHEADER h{};
  h.biSize = 40;
  struct Case {
    WORD bits;
    DWORD used;
    WORD colours;
  } cases[] = {{1, 0, 2}, {4, 0, 16}, {8, 0, 256}, {24, 0, 0}, {8, 17, 17}, {8, 0x10005, 5}};
  for (const Case& c : cases) {
    h.biBitCount = c.bits;
    h.biClrUsed = c.used;
    EXPECT_EQ(DibNumColors(&h), c.colours) << c.bits << " bits, " << c.used << " used";
  }
  // A 12-byte core header: bit count at byte 10, no colour count.
  unsigned char core[12] = {12, 0, 0, 0, 5, 0, 5, 0, 1, 0, 4, 0};
  EXPECT_EQ(DibNumColors(static_cast<const void*>(core)), 16);
}

TEST(DIBShear, PaddingMasks) {
  EXPECT_EQ(DibRowStride(1, 13), 4);
  EXPECT_EQ(DibPaddingMask(1, 13), 0xFFFF0700ul);  // 19 pad bits
  EXPECT_EQ(DibPaddingMask(1, 32), 0ul);
  EXPECT_EQ(DibPaddingMask(1, 30), 0x03000000ul);  // 2 pad bits in the last byte
  EXPECT_EQ(DibPaddingMask(8, 3), 0xFF000000ul);
  EXPECT_EQ(DibPaddingMask(1, 1), 0xFFFFFF7Ful);   // 31 pad bits
}

TEST(DIBShear, RowShiftsBringInFill) {
  // 1 bit: +3 moves every pixel three places toward the end; ones come in.
  unsigned char row[4] = {0x0F, 0x00, 0xAA, 0x00};
  CopyBitsHorizontal(row, 3, 1, 4, DibPaddingMask(1, 27));
  EXPECT_EQ(row[0], 0xE1);  // 111 + 00001
  EXPECT_EQ(row[1], 0xE0);  // 111 from 0x0F, then zeros
  EXPECT_EQ(row[2], 0x15);
  EXPECT_EQ(row[3] & 0xE0, 0x40);  // 010 from 0xAA's end
  EXPECT_EQ(row[3] & 0x1F, 0x1F);  // the five pad bits stay set

  // 1 bit: -9 moves toward the start by a byte and a bit.
  unsigned char left[4] = {0x00, 0x81, 0x00, 0x00};
  CopyBitsHorizontal(left, -9, 1, 4, 0);
  EXPECT_EQ(left[0], 0x02);
  EXPECT_EQ(left[3], 0xFF);

  // 8 bits: whole pixels, zeros come in, pad bytes cleared.
  unsigned char grey[8] = {1, 2, 3, 4, 5, 6, 0xEE, 0xEE};
  CopyBitsHorizontal(grey, 2, 8, 8, DibPaddingMask(8, 6));
  const unsigned char want[8] = {0, 0, 1, 2, 3, 4, 0, 0};
  EXPECT_EQ(std::memcmp(grey, want, 8), 0);
}

TEST(DIBShear, ColumnShiftsMoveOnePixelColumn) {
  Dib1 d(16, 6);
  for (int r = 0; r < 6; ++r) d.Set(9, r, r % 2);  // 0 1 0 1 0 1
  CopyBitsVertical(d.bits(), 9, 2, 1, 6, d.stride);
  int up[6] = {1, 1, 0, 1, 0, 1};
  for (int r = 0; r < 6; ++r) EXPECT_EQ(d.Get(9, r), up[r]) << "row " << r;
  for (int r = 0; r < 6; ++r) EXPECT_EQ(d.Get(8, r), 1);  // the neighbour untouched
  CopyBitsVertical(d.bits(), 9, -3, 1, 6, d.stride);
  int down[6] = {1, 0, 1, 1, 1, 1};
  for (int r = 0; r < 6; ++r) EXPECT_EQ(d.Get(9, r), down[r]) << "row " << r;

  unsigned char grey[3 * 4] = {1, 2, 0, 0, 3, 4, 0, 0, 5, 6, 0, 0};
  CopyBitsVertical(grey, 1, 1, 8, 3, 4);
  EXPECT_EQ(grey[1], 0);
  EXPECT_EQ(grey[5], 2);
  EXPECT_EQ(grey[9], 4);
  EXPECT_EQ(grey[8], 5);
}

TEST(DIBShear, RotationByThreeShears) {
  Dib1 d(64, 64);
  for (int x = 16; x < 48; ++x) d.Set(x, 32, 0);  // a horizontal bar of ink
  std::vector<unsigned char> before = d.block;
  auto* info = reinterpret_cast<BITMAPINFO*>(d.block.data());

  EXPECT_EQ(RotateByAngle(&info, 90, 0, nullptr), 0);
  EXPECT_EQ(d.block, before);
  EXPECT_EQ(RotateByAngle(&info, 0, 1, nullptr), 1);
  EXPECT_EQ(d.block, before);

  EXPECT_EQ(CGear::RotateAngle(&info, 90, 1, nullptr), 1);
  EXPECT_EQ(d.header()->biWidth, 64);
  EXPECT_EQ(d.header()->biHeight, 64);
  int inColumn = 0, elsewhere = 0;
  for (int r = 0; r < 64; ++r)
    for (int x = 0; x < 64; ++x)
      if (!d.Get(x, r)) (x >= 30 && x <= 35 && r >= 14 && r < 52 ? inColumn : elsewhere)++;
  EXPECT_GE(inColumn, 30);  // the bar now stands upright through the centre
  EXPECT_LE(elsewhere, 2);
  // Corners came in from outside the frame: paper.
  EXPECT_EQ(d.Get(0, 0), 1);
  EXPECT_EQ(d.Get(63, 63), 1);
  EXPECT_EQ(d.Get(0, 63), 1);
}
