// The second run of the late page stages on a copy: the rectangles of the
// ink they leave are the result, and the page keeps its own bitmap, its
// staves and a run-length image of its own bitmap.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CLocExc.h"
#include "recognition/recognizers/RecogImg.h"
#include "recognition/recognizers/RecognitionDataCopy.h"
#include "recognition/recognizers/tests/DrawnPage.h"

namespace {

struct Pointers {
  BITMAPINFO* bitmap;
  BYTE* bits;
  BYTE* top;
  explicit Pointers(const IMGSTRUCT* i) : bitmap(i->bitmapInfo), bits(i->bits), top(i->topLine) {}
  bool operator==(const Pointers& o) const { return bitmap == o.bitmap && bits == o.bits && top == o.top; }
};

TEST(RecognitionDataCopy, TheBitmapComesBackHoweverTheRunEnds) {
  IMGSTRUCT* image = NewImgBW(20, 40);
  ASSERT_NE(nullptr, image);
  const Pointers own(image);
  auto clone = RecogImg::cloneBitmap(image->bitmapInfo);
  for (bool fails : {false, true}) {
    SCOPED_TRACE(fails ? "a stage throws" : "normal end");
    try {
      RecognitionDataCopy::BitmapSwap swap(image, clone.get());
      // The stages see the clone, rows at the same places within it.
      EXPECT_EQ(reinterpret_cast<BITMAPINFO*>(clone.get()), image->bitmapInfo);
      EXPECT_EQ(own.bits - reinterpret_cast<BYTE*>(own.bitmap),
                image->bits - reinterpret_cast<BYTE*>(image->bitmapInfo));
      EXPECT_EQ(own.top - own.bits, image->topLine - image->bits);
      if (fails) throw CLocExc_BadStaveParamsTrBuf();
    } catch (const CLocExc&) {
    }
    EXPECT_TRUE(own == Pointers(image));
  }
  FreeImg(image);
}

TEST(RecognitionDataCopy, ThePageKeepsItsBitmapStavesAndRunLengthImage) {
  DrawnPage p;
  p.Done();  // a run-length image of a blank page
  // The page's own bitmap: paper as 1-bits, an ink block at columns 50..59,
  // rows 70..79.
  IMGSTRUCT* image = NewImgBW(DrawnPage::kHeight, DrawnPage::kWidth);
  ASSERT_NE(nullptr, image);
  for (int y = 0; y < DrawnPage::kHeight; ++y) {
    BYTE* row = GetImgLine(image, y);
    std::memset(row, 0xFF, image->rowSize);
    if (y >= 70 && y < 80)
      for (int x = 50; x < 60; ++x) row[x >> 3] &= BYTE(~(0x80 >> (x & 7)));
  }
  RECOGNIZED_PAGE_INFO info;
  info.pageImage = image;
  const Pointers own(image);

  CLocStem stem(&p.page, true);
  stem.m_rcStem = CRect(200, 60, 203, 120);
  stem.AddNote(CRect(203, 110, 215, 120), 130);
  stem.AddNote(CRect(203, 100, 215, 110), 132);
  stem.SortNotesByPitch();
  p.page.GetLocStave(0)->InsertStem(0, stem);

  PageDescr descr{};
  descr.staveCount = 1;
  descr.stave[0] = p.stave;
  std::vector<varnok::Rect> found{varnok::Rect(1, 2, 3, 4)};
  RecognitionDataCopy copy(p.page, info, descr, nullptr, found);
  copy.retrieveUnrecognizedSymbols();
  // The result is the ink the copy's stages left: the block above the stave.
  ASSERT_EQ(1u, found.size());
  const varnok::Rect block(50, 70, 10, 10);
  EXPECT_GE(found[0].intersectionArea(block), 90) << found[0];
  EXPECT_LE(found[0].width * found[0].height, 110) << found[0];

  EXPECT_TRUE(own == Pointers(image));
  // Nothing of the copy's clean-up stays behind: the remover that pointed
  // into the freed clone is cleared and no stored copy is left.
  EXPECT_FALSE(p.page.m_remover.IsInitialized());
  EXPECT_EQ(nullptr, p.page.GetStoredBitmap());
  EXPECT_EQ(10, p.routines.m_rle.ColumnInk(55, 0, DrawnPage::kHeight));
  EXPECT_EQ(0, p.routines.m_rle.ColumnInk(60, 0, DrawnPage::kHeight));
  const CLocStave& stave = *static_cast<const CLocPage&>(p.page).GetLocStave(0);
  ASSERT_EQ(1, stave.GetStemCount());
  const CLocStem& back = stave.GetLocStem(0);
  ASSERT_EQ(2, back.GetNoteCount());
  EXPECT_EQ(CRect(200, 60, 203, 120), back.m_rcStem);
  // The restored stem's pitch order points into its own slots.
  for (int i = 0; i < 2; ++i) {
    const CLocNote* n = back.GetSortedNote(i);
    EXPECT_TRUE(n == &back.GetLocNote(0) || n == &back.GetLocNote(1)) << i;
  }
  EXPECT_EQ(14, stave.GetParams().GetQuarterNoteWidth());
  FreeImg(image);
}

}  // namespace
