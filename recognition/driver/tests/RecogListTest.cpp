// The job list: walking it, and the images a page item derives from its file.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/IMGSTRUCT.h"
#include "recognition/driver/CRecogList.h"

namespace {

const std::string kTiff = std::string(ORKENNA_SHARED_TESTDATA) + "/tiff/";

TEST(RecogList, WalksItsItemsOnceAndStaysAtTheEnd) {
  CRecogList list;
  EXPECT_TRUE(list.RewindToBeginning());
  EXPECT_EQ(list.GetNextElement(), nullptr);
  CRecogItem* a = new CRecogItem("a", 0, new CRecogList);
  CRecogItem* b = new CRecogItem("b", 1, nullptr);
  list.AddTail(a);
  list.AddTail(b);
  list.RewindToBeginning();
  EXPECT_EQ(list.GetNextElement(), a);
  EXPECT_EQ(list.GetNextElement(), b);
  EXPECT_EQ(list.GetNextElement(), nullptr);
  EXPECT_EQ(list.m_current, nullptr);
  EXPECT_EQ(list.GetNextElement(), nullptr);
  EXPECT_EQ(list.GetFirstElement(), a);
  EXPECT_EQ(list.GetNextElement(), b);
  EXPECT_FALSE(a->IsValid());  // a group header never is
}

// A 1-bit page keeps its pixels and gets a grey copy of the same pixels;
// an unreadable file gives no images.
TEST(RecogList, APageItemDerivesItsImagesFromTheFile) {
  CRecogItem page((kTiff + "miniswhite-1c-1b.tiff").c_str(), 1, nullptr);
  ASSERT_TRUE(page.LoadImage(true));
  ASSERT_TRUE(page.IsValid());
  // The reference: the same page as a PBM (1 = black).
  std::ifstream in(kTiff + "miniswhite-1c-1b.pbm", std::ios::binary);
  std::string magic;
  int w = 0, h = 0;
  in >> magic >> w >> h;
  in.get();
  std::vector<unsigned char> pbm((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const IMGSTRUCT* bw = page.m_bilevel.m_pImage;
  const IMGSTRUCT* grey = page.m_grey.m_pImage;
  ASSERT_EQ(GetWidth(bw), w);
  ASSERT_EQ(GetHeight(bw), h);
  ASSERT_EQ(GetWidth(grey), w);
  ASSERT_EQ(GetBitCount(grey), 8);
  // The page-image object settles which colour of a page is paper,
  // so the file's pixels come back as they are or all inverted; the grey
  // copy holds the same two-level picture (its levels follow the 1-bit
  // image's palette).
  const int pbmRow = (w + 7) / 8;
  const bool flipped = !(((GetLine(bw, 0)[0] >> 7) & 1) ^ (pbm[0] >> 7));
  const bool firstBit = (GetLine(bw, 0)[0] >> 7) & 1;
  const bool greyDarkOnPaper = GetLine(grey, 0)[0] < 128 ? firstBit : !firstBit;
  int dark = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool black = (pbm[size_t(y * pbmRow + x / 8)] >> (7 - x % 8)) & 1;
      const bool paperBit = (GetLine(bw, y)[x / 8] >> (7 - x % 8)) & 1;
      ASSERT_EQ(paperBit, flipped ? black : !black) << x << "," << y;
      ASSERT_EQ(GetLine(grey, y)[x] < 128, greyDarkOnPaper ? paperBit : !paperBit) << x << "," << y;
      ASSERT_TRUE(GetLine(grey, y)[x] == 0 || GetLine(grey, y)[x] == 255);
      dark += !paperBit;
    }
  EXPECT_GT(dark, 0);
  // A page loaded for recognition is never shown: no display copy is made.
  EXPECT_EQ(page.m_loaded.m_pDisplayImage, nullptr);
  // Loading again keeps the images.
  IMGSTRUCT* before = page.m_bilevel.m_pImage;
  EXPECT_TRUE(page.LoadImage(true));
  EXPECT_EQ(page.m_bilevel.m_pImage, before);

  CRecogItem missing((kTiff + "no-such-page.tiff").c_str(), 1, nullptr);
  EXPECT_FALSE(missing.LoadImage(true));
  EXPECT_FALSE(missing.IsValid());
}

}  // namespace
