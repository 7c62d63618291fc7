// Depth conversion, thresholds and shrinking.
#include <atomic>
#include <thread>

#include "imaging/tests/ImgTestUtil.h"

using namespace imgtest;

namespace {

// A grey image holding the levels in turn, one pixel each.
void GreyOf(IMGSTRUCT* img, const std::vector<int>& levels) {
  // The image is one row high, so index i of the list is column i.
  MakeImg(img, IMG_GRAY, (int)levels.size(), 1);
  for (size_t i = 0; i < levels.size(); ++i) SetPx(img, (int)i, 0, levels[i]);
}

}  // namespace

TEST(Threshold, OptimalThresholdCases) {
  // In these rows the expected threshold is the highest level of the dark group plus 20: 50 gives
  // 70, 14 gives 34, and 240 would give 260 but is held at 254. The uniform page gets 20, the same
  // as a page whose dark level is 0.
  struct Case {
    const char* what;
    std::vector<int> levels;
    int expected;
  } cases[] = {
      {"uniform grey", {90, 90, 90, 90}, 20},
      {"black and white", {0, 255, 0, 255}, 20},
      {"50 and 200 in equal numbers", {50, 200, 200, 50}, 70},
      {"capped at 254", {240, 255, 240, 255}, 254},
      {"a dark and a light cluster", {10, 12, 14, 10, 180, 190, 200, 185}, 34},
  };
  for (const Case& c : cases) {
    OwnedImg img;
    GreyOf(img.get(), c.levels);
    EXPECT_EQ(OptimalThreshold(img.get()), c.expected) << c.what;
  }
}

TEST(Threshold, GrayToBinaryMapsBelowThresholdToBlack) {
  OwnedImg grey;
  // A width of 13 ends each row inside its second byte, so the last pixel and the unused bits
  // behind it share that byte.
  MakeImg(grey.get(), IMG_GRAY, 13, 2, 255);
  SetPx(grey.get(), 0, 0, 127);
  SetPx(grey.get(), 1, 0, 128);
  SetPx(grey.get(), 12, 1, 0);
  SetXres(grey.get(), 300);
  OwnedImg bw;
  // The comparison is strict: 127 is below 128 and becomes a black bit (1), while 128 itself stays
  // white (0).
  ASSERT_EQ(GRAYToBINARY(bw.get(), grey.get(), 128), 0);
  EXPECT_EQ(GetType(bw.get()), IMG_BINARY);
  EXPECT_EQ(Px(bw.get(), 0, 0), 1);
  EXPECT_EQ(Px(bw.get(), 1, 0), 0);
  EXPECT_EQ(Px(bw.get(), 12, 1), 1);
  // Pixel 12 is bit 12 - 8 = 4 of the second byte, counted from the top bit, and 0x80 >> 4 is
  // 0x08.
  EXPECT_EQ(GetLine(bw.get(), 1)[1], 0x08);  // the rest of the last byte is 0
  EXPECT_EQ(GetXres(bw.get()), 300);
  OwnedImg wrong;
  EXPECT_EQ(GRAYToBINARY(wrong.get(), bw.get(), 128), IMG_ERR_UNSUPPORTED);
}

TEST(Convert, DepthConversionsToGrey) {
  OwnedImg c24;
  MakeImg(c24.get(), IMG_COLOR24, 2, 1);
  BYTE* p = GetLine(c24.get(), 0);
  // The grey level is the plain mean of the three bytes, rounded down: (10 + 20 + 31) / 3 = 61 / 3
  // = 20.
  p[0] = 10, p[1] = 20, p[2] = 31;
  OwnedImg g;
  ASSERT_EQ(COLOR24ToGRAY(g.get(), c24.get()), 0);
  EXPECT_EQ(Px(g.get(), 0, 0), 20);

  OwnedImg c32;
  MakeImg(c32.get(), IMG_COLOR32, 1, 1);
  p = GetLine(c32.get(), 0);
  // The fourth byte must stay out of the mean: (30 + 60 + 90) / 3 = 60, whereas counting the 255
  // too would give 108.
  p[0] = 30, p[1] = 60, p[2] = 90, p[3] = 255;
  OwnedImg g32;
  ASSERT_EQ(COLOR32ToGRAY(g32.get(), c32.get()), 0);
  EXPECT_EQ(Px(g32.get(), 0, 0), 60);

  OwnedImg g16;
  MakeImg(g16.get(), IMG_GRAY16, 2, 1);
  p = GetLine(g16.get(), 0);
  // Pixel 1 takes bytes 2 and 3. The expected 77 is byte 2 unchanged, so the 1 in byte 3 has no
  // influence.
  p[2] = 77, p[3] = 1;
  OwnedImg g8;
  ASSERT_EQ(GRAY16ToGRAY(g8.get(), g16.get()), 0);
  EXPECT_EQ(Px(g8.get(), 1, 0), 77);

  OwnedImg bw;
  MakeImg(bw.get(), IMG_BINARY, 9, 1);
  // Pixel 8 is the first bit of the second byte, so the two checks below sit on either side of a
  // byte boundary. Ink (1) becomes 0 and paper (0) becomes 255.
  SetPx(bw.get(), 8, 0, 1);
  OwnedImg gb;
  ASSERT_EQ(BINARYToGRAY(gb.get(), bw.get()), 0);
  EXPECT_EQ(Px(gb.get(), 8, 0), 0);
  EXPECT_EQ(Px(gb.get(), 7, 0), 255);
}

TEST(Convert, ReduceToBWInPlace) {
  for (int type : {IMG_BINARY, IMG_GRAY, IMG_COLOR24, IMG_COLOR32, IMG_GRAY16}) {
    OwnedImg img;
    // The fill goes into each byte. As a level, 200 is above the cut of 128 and turns white; as
    // bits it is 11001000, where pixel 4 is set.
    MakeImg(img.get(), type, 5, 2, 200);
    SetXres(img.get(), 150);
    ASSERT_EQ(ReduceToBW(img.get(), 128), 0) << type;
    EXPECT_EQ(GetType(img.get()), IMG_BINARY);
    EXPECT_EQ(GetXres(img.get()), 150);
    EXPECT_EQ(Px(img.get(), 4, 1), type == IMG_BINARY ? 1 : 0);  // 200 in a byte of bits is ink
  }
  for (int type : {IMG_PALETTE, IMG_GRAY4}) {
    OwnedImg img;
    MakeImg(img.get(), type, 5, 2, 3);
    if (type == IMG_PALETTE) SetRed(GetImgPalette(img.get()), 0, 1);
    // A failed reduction must leave the caller's image as it was, so the pixel buffer has to be
    // the same one afterwards.
    BYTE* before = img.img.bits;
    EXPECT_EQ(ReduceToBW(img.get(), 128), IMG_ERR_MEMORY);
    EXPECT_EQ(img.img.bits, before);
  }
  EXPECT_EQ(ReduceToBW(nullptr, 128), IMG_ERR_MEMORY);

  OwnedImg bw;
  // 0x80 sets the top bit, so pixel 0 is the one black pixel of the row.
  MakeImg(bw.get(), IMG_BINARY, 3, 1, 0x80);
  ASSERT_EQ(ConvertImageToGray(bw.get()), 0);
  EXPECT_EQ(GetType(bw.get()), IMG_GRAY);
  EXPECT_EQ(Px(bw.get(), 0, 0), 0);
  IMGSTRUCT* c24 = CreateImg();
  MakeImg(c24, IMG_COLOR24, 2, 2, 90);
  HeapImg grey(Color24ToGray(c24));
  ASSERT_NE(grey.p, nullptr);
  EXPECT_EQ(Px(grey.get(), 1, 1), 90);
}

TEST(Shrink, HalfSizeAveragesTwoByTwoBlocks) {
  // Blocks of 0 to 4 black pixels side by side, then one more block that
  // falls into the partial group of the row.
  OwnedImg bw;
  MakeImg(bw.get(), IMG_BINARY, 12, 2);
  int blacks[6] = {0, 1, 2, 3, 4, 1};
  for (int b = 0; b < 6; ++b)
    for (int k = 0; k < blacks[b]; ++k) SetPx(bw.get(), 2 * b + (k & 1), k >> 1, 1);
  SetXres(bw.get(), 300);
  OwnedImg half;
  ASSERT_EQ(BWHalfSizeToGrayscale(half.get(), bw.get()), 0);
  ASSERT_EQ(GetWidth(half.get()), 6);
  ASSERT_EQ(GetHeight(half.get()), 1);
  // A block gives ((4 - black) * 255) >> 2, rounded down: one black pixel gives 765 >> 2 = 191,
  // two give 127 and three give 63.
  int expected[6] = {255, 191, 127, 63, 0, 191};
  for (int b = 0; b < 6; ++b) EXPECT_EQ(Px(half.get(), b, 0), expected[b]) << b;
  EXPECT_EQ(GetXres(half.get()), 300);

  OwnedImg same;
  ASSERT_EQ(ShrinkBWToGrayscale(same.get(), bw.get(), 6, 1), 0);
  EXPECT_TRUE(SamePixels(same.get(), half.get()));
  HeapImg halved(HalfSizeImg(bw.get()));
  ASSERT_NE(halved.p, nullptr);
  // HalfSizeImg also halves the resolution, 300 to 150, while BWHalfSizeToGrayscale above carries
  // it over unchanged.
  EXPECT_EQ(GetXres(halved.get()), 150);
}

TEST(Shrink, HalfSizeTableIsBuiltOnceWhenManyThreadsFirstUseItTogether) {
  // Every pair of an even row's byte and the byte below it, once: column
  // group g of row pair r holds g above r. Recognition workers halve pages
  // at the same time, and the first of them builds the table; none may read
  // it half built. (ctest runs each test in a process of its own, so the
  // threads here are the table's first users.)
  OwnedImg bw;
  MakeImg(bw.get(), IMG_BINARY, 8 * 256, 2 * 256);
  for (int r = 0; r < 256; ++r)
    for (int g = 0; g < 256; ++g) {
      GetLine(bw.get(), 2 * r)[g] = BYTE(g);
      GetLine(bw.get(), 2 * r + 1)[g] = BYTE(r);
    }
  // The reference is counted pixel by pixel through Px before a thread starts, so it doesn't use
  // the table under test.
  OwnedImg expected;
  MakeImg(expected.get(), IMG_GRAY, 4 * 256, 256);
  for (int y = 0; y < 256; ++y)
    for (int x = 0; x < 4 * 256; ++x) {
      int black = Px(bw.get(), 2 * x, 2 * y) + Px(bw.get(), 2 * x + 1, 2 * y) + Px(bw.get(), 2 * x, 2 * y + 1) +
                  Px(bw.get(), 2 * x + 1, 2 * y + 1);
      SetPx(expected.get(), x, y, ((4 - black) * 255) >> 2);
    }
  constexpr int kThreads = 8;
  std::atomic<int> ready{0};
  std::atomic<int> wrong{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&] {
      // Each worker reports in and spins until all eight have arrived, which makes their first
      // calls overlap.
      ready.fetch_add(1);
      while (ready.load() < kThreads) std::this_thread::yield();
      // The workers share the source page and get a result each, so halving must not write to the
      // source.
      IMGSTRUCT* half = HalfSizeImg(bw.get());
      if (!half || !SamePixels(half, expected.get())) wrong.fetch_add(1);
      FreeImg(half);
    });
  // The lambdas hold references to local variables, so all threads must end before these go out of
  // scope and before the count is read.
  for (auto& t : threads) t.join();
  EXPECT_EQ(0, wrong.load());
}

TEST(Shrink, AreaAveragingOfOtherSizes) {
  OwnedImg bw;
  MakeImg(bw.get(), IMG_BINARY, 9, 3);
  for (int x = 0; x < 3; ++x) SetPx(bw.get(), x, x, 1);  // 3 of the first 3 x 3 block
  for (int y = 0; y < 3; ++y)
    for (int x = 6; x < 9; ++x) SetPx(bw.get(), x, y, 1);  // the last block all black
  HeapImg small(ShrinkImg(bw.get(), 3, 1));
  ASSERT_NE(small.p, nullptr);
  // Three black pixels of nine take 3 * 255 / 9 = 85 from white, which leaves 170.
  EXPECT_EQ(Px(small.get(), 0, 0), 255 - 3 * 255 / 9);
  EXPECT_EQ(Px(small.get(), 1, 0), 255);
  EXPECT_EQ(Px(small.get(), 2, 0), 0);

  HeapImg bigger(ShrinkImg(bw.get(), 18, 6));  // enlarging: one pixel a block
  ASSERT_NE(bigger.p, nullptr);
  // Doubling maps target (17, 5) back to source (8, 2), which is black, and target (3, 0) to
  // source (1, 0), which is white.
  EXPECT_EQ(Px(bigger.get(), 17, 5), 0);
  EXPECT_EQ(Px(bigger.get(), 0, 0), 0);
  EXPECT_EQ(Px(bigger.get(), 3, 0), 255);

  HeapImg bw3(ResizeImgWithThreshold(bw.get(), 3, 1, 128));
  ASSERT_NE(bw3.p, nullptr);
  EXPECT_EQ(GetType(bw3.get()), IMG_BINARY);
  EXPECT_EQ(Px(bw3.get(), 2, 0), 1);
  // The first block averages 170, not below 128, so it comes out white although it holds ink.
  EXPECT_EQ(Px(bw3.get(), 0, 0), 0);

  HeapImg resized(ResizeImg(bw.get(), 3, 1));
  ASSERT_NE(resized.p, nullptr);
  EXPECT_EQ(GetType(resized.get()), IMG_BINARY);
  // ResizeImg keeps the depth it is given: the bilevel page above stays bilevel and its grey copy
  // stays grey.
  OwnedImg grey;
  ASSERT_EQ(BINARYToGRAY(grey.get(), bw.get()), 0);
  HeapImg fromGrey(ResizeImg(grey.get(), 3, 1));
  ASSERT_NE(fromGrey.p, nullptr);
  EXPECT_EQ(GetType(fromGrey.get()), IMG_GRAY);
  EXPECT_EQ(Px(fromGrey.get(), 2, 0), 0);
}

TEST(Shrink, BackgroundPercentCountsWholeBytes) {
  OwnedImg bw;
  MakeImg(bw.get(), IMG_BINARY, 12, 2);
  GetLine(bw.get(), 0)[0] = 0xFF;
  GetLine(bw.get(), 0)[1] = 0xF0;  // the partial byte is not counted
  // The result is a share from 0 to 1, not a figure out of 100. One whole byte in each of the two
  // rows makes 16 pixels, of which 8 are white.
  EXPECT_DOUBLE_EQ(ComputeBackgroundPercent(bw.get()), 0.5);
}
