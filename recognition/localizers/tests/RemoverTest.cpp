// The page-image remover on small synthetic 1-bit pages (1 bits paper, rows
// bottom-up): row edits clipped to the image, staff lines spared and
// redrawn, slanted bands, staves of fewer lines, the stored copy and the
// regenerated run-length image.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "imaging/IMGSTRUCT.h"
#include "recognition/driver/CRLE.h"
#include "recognition/driver/CRecogRoutines.h"
#include "recognition/driver/RecogPageInfo.h"
#include "recognition/localizers/CLocRemover.h"

namespace {

// A 1-bit page block (header, two palette entries, rows) held by a page
// information record, as the recognition worker hands it over.
struct Page {
  Page(int width, int height, bool ink)
      : w(width), h(height), rowBytes(((width + 31) >> 5) * 4), block(40 + 8 + size_t(rowBytes) * height) {
    auto* hdr = reinterpret_cast<BITMAPINFOHEADER*>(block.data());
    hdr->biSize = 40;
    hdr->biWidth = width;
    hdr->biHeight = height;
    hdr->biPlanes = 1;
    hdr->biBitCount = 1;
    hdr->biSizeImage = 0;  // writers may leave it unset
    std::memset(Pixels(), ink ? 0x00 : 0xFF, size_t(rowBytes) * height);
    img.bitmapInfo = reinterpret_cast<BITMAPINFO*>(block.data());
    img.bits = Pixels();
    img.rowSize = rowBytes;
    img.topLine = Pixels() + size_t(height - 1) * rowBytes;
    info.pageImage = &img;
  }
  BYTE* Pixels() { return block.data() + 48; }
  BYTE* Row(int y) { return img.topLine - ptrdiff_t(y) * rowBytes; }
  bool Ink(int x, int y) { return !(Row(y)[x >> 3] & (0x80 >> (x & 7))); }
  void Set(int x, int y, bool ink) {
    if (ink)
      Row(y)[x >> 3] &= BYTE(~(0x80 >> (x & 7)));
    else
      Row(y)[x >> 3] |= BYTE(0x80 >> (x & 7));
  }
  void Fill(int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, true);
  }
  int w, h, rowBytes;
  std::vector<BYTE> block;
  IMGSTRUCT img{};
  RECOGNIZED_PAGE_INFO info;
};

// One stave of `lines` lines, `gap` apart, between cuts at the given x; the
// lines fall by `rise` rows from each cut to the next.
void MakeStave(StaveDescr& s, int lines, int top, int gap, std::vector<int> xs, int rise, int thickness10) {
  s.w[StaveDescr::kCutCount] = int(xs.size());
  s.w[StaveDescr::kLineThickness] = thickness10;
  for (size_t k = 0; k < xs.size(); ++k) {
    s.cut[k].x = xs[k];
    s.cut[k].lineCount = lines;
    for (int j = 0; j < lines; ++j) s.cut[k].y[j] = top + j * gap + int(k) * rise;
  }
}

struct RemoverTest : ::testing::Test {
  CRecogRoutines routines;
  PageDescr descr{};
};

// Every row edit changes exactly the clipped columns of its own row: spans
// inside one byte, across bytes, ending on a byte boundary, running past
// either side of the image, empty or reversed, and rows outside the image.
TEST_F(RemoverTest, RowEditsChangeOnlyTheirClippedColumns) {
  struct Case {
    int y, x0, x1;
  } cases[] = {{2, 3, 5},  {2, 5, 21},   {2, 16, 24}, {2, 0, 40},  {2, -7, 4}, {2, 30, 100}, {2, -50, 500},
               {0, 30, 100}, {5, -9, 12}, {2, 10, 10}, {2, 20, 10}, {-1, 0, 40}, {6, 0, 40},  {2, 45, 60}};
  enum Op { kErase, kDraw, kCopy };
  for (Op op : {kErase, kDraw, kCopy}) {
    for (const Case& c : cases) {
      // Erasing and copying from a paper source start from ink; drawing from paper.
      Page page(40, 6, op != kDraw);
      Page paper(40, 6, false);
      CLocRemover remover(&routines.m_rle);
      remover.Init(&page.info, &descr, 3);
      if (op == kErase) remover.RemoveLineFinal(c.y, c.x0, c.x1);
      if (op == kDraw) remover.DrawLineFinal(c.y, c.x0, c.x1);
      if (op == kCopy) remover.CopyLine(c.y, c.x0, c.x1, paper.img.bitmapInfo);
      for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 40; ++x) {
          const bool changed = y == c.y && x >= c.x0 && x < c.x1;
          EXPECT_EQ(changed == (op == kDraw), page.Ink(x, y))
              << "op " << op << " row " << c.y << " [" << c.x0 << "," << c.x1 << ") at " << x << "," << y;
        }
      // The padding bytes past the last column keep their value.
      for (int y = 0; y < 6; ++y)
        for (int b = 5; b < page.rowBytes; ++b) EXPECT_EQ(op == kDraw ? 0xFF : 0x00, page.Row(y)[b]) << y << " " << b;
    }
  }
}

// A notehead on a staff line: erasing its rectangle keeps the line's rows
// inside the piece, so the line is not cut; with the staves removed the
// whole rectangle goes and RedrawLines makes the line whole again, m rows
// thicker on each side.
TEST_F(RemoverTest, StaffLineUnderAnErasedNoteheadSurvives) {
  Page page(200, 80, false);
  descr.staveCount = 1;
  MakeStave(descr.stave[0], 5, 20, 10, {10, 190}, 0, 10);  // m = 1
  for (int j = 0; j < 5; ++j) page.Fill(10, 20 + 10 * j - 1, 190, 20 + 10 * j + 2);
  page.Fill(100, 34, 113, 47);  // the notehead over the line at row 40
  CLocRemover remover(&routines.m_rle);
  remover.Init(&page.info, &descr, 3);
  ASSERT_EQ(5 * 8, remover.GetPieceCount());
  remover.RemoveRect(CRect(100, 34, 113, 47));
  for (int x = 100; x < 113; ++x)
    for (int y = 34; y < 47; ++y) EXPECT_EQ(y >= 39 && y <= 41, page.Ink(x, y)) << x << "," << y;
  // An empty rectangle erases nothing.
  page.Fill(45, 23, 65, 28);
  remover.RemoveRect(CRect(50, 24, 50, 27));
  remover.RemoveRect(CRect(50, 24, 60, 24));
  remover.RemoveRect(CRect(60, 27, 50, 24));
  for (int x = 45; x < 65; ++x) EXPECT_TRUE(page.Ink(x, 24) && page.Ink(x, 26)) << x;

  page.Fill(100, 34, 113, 47);
  remover.RemoveStaves(true);
  remover.RemoveRect(CRect(100, 34, 113, 47));
  for (int x = 100; x < 113; ++x) EXPECT_FALSE(page.Ink(x, 40)) << x;
  remover.RedrawLines();
  for (int x = 10; x < 190; ++x)
    for (int y = 36; y < 45; ++y) EXPECT_EQ(y >= 39 && y <= 41, page.Ink(x, y)) << x << "," << y;
}

// A skewed stave is cut into eight pieces per stretch between cuts, each
// covering only its share of the rise; redrawn, the line follows the cuts
// within a row and stays thin.
TEST_F(RemoverTest, SkewedStaveLinesFollowTheCuts) {
  Page page(220, 100, false);
  descr.staveCount = 1;
  MakeStave(descr.stave[0], 5, 20, 12, {10, 170}, 16, 0);  // m = 0, a rise of 16 over 160 columns
  CLocRemover remover(&routines.m_rle);
  remover.Init(&page.info, &descr, 3);
  ASSERT_EQ(5 * 8, remover.GetPieceCount());
  EXPECT_EQ(18, remover.GetStep());
  for (int i = 0; i < remover.GetPieceCount(); ++i) {
    const auto& p = remover.GetPiece(i);
    EXPECT_EQ(20, p.right - p.left) << i;
    EXPECT_EQ(2, p.bottom - p.top) << i;
  }
  remover.RedrawLines();
  for (int j = 0; j < 5; ++j)
    for (int x = 10; x < 170; ++x) {
      const int expected = 20 + 12 * j + (x - 10) * 16 / 160;
      int top = -1, bottom = -1;
      for (int y = expected - 5; y <= expected + 5; ++y)
        if (page.Ink(x, y)) {
          if (top < 0) top = y;
          bottom = y;
        }
      ASSERT_GE(top, 0) << j << " " << x;
      EXPECT_LE(top, expected) << j << " " << x;
      EXPECT_GE(bottom, expected - 1) << j << " " << x;
      EXPECT_LE(bottom - top, 2) << j << " " << x;
    }
  // A row across the skewed line keeps exactly the pieces' pixels.
  Page inked(220, 100, true);
  CLocRemover second(&routines.m_rle);
  second.Init(&inked.info, &descr, 3);
  second.RemoveLine(21, 0, 220);
  for (int x = 0; x < 220; ++x) {
    bool inPiece = false;
    for (int i = 0; i < second.GetPieceCount(); ++i) {
      const auto& p = second.GetPiece(i);
      inPiece |= 21 >= p.top && 21 <= p.bottom && x >= p.left && x < p.right;
    }
    EXPECT_EQ(inPiece, inked.Ink(x, 21)) << x;
  }
}

// A stave whose cuts hold four lines gets pieces for four lines only; no
// line is drawn from the unused fifth slot of the cuts (row 0).
TEST_F(RemoverTest, StaveOfFourLinesHasFourLines) {
  Page page(200, 80, false);
  descr.staveCount = 2;
  MakeStave(descr.stave[0], 4, 10, 8, {10, 100, 190}, 0, 10);
  MakeStave(descr.stave[1], 5, 50, 6, {10, 190}, 0, 10);
  CLocRemover remover(&routines.m_rle);
  remover.Init(&page.info, &descr, 3);
  EXPECT_EQ(4 * 2 * 8 + 5 * 8, remover.GetPieceCount());
  remover.RedrawLines();
  for (int y = 0; y < 80; ++y) {
    bool line = false;
    for (int j = 0; j < 4; ++j) line |= y >= 10 + 8 * j - 1 && y <= 10 + 8 * j + 1;
    for (int j = 0; j < 5; ++j) line |= y >= 50 + 6 * j - 1 && y <= 50 + 6 * j + 1;
    EXPECT_EQ(line, page.Ink(100, y)) << y;
  }
}

// Beam bands: with the left side higher the rows crossed only by the top
// edge are erased from the left side to the crossing; with it lower, from
// the crossing to the right side. Pixels clearly inside the band go,
// pixels clearly outside stay.
TEST_F(RemoverTest, SkewBandsEraseBetweenTheirEdges) {
  struct Case {
    int x0, yTop0, yBottom0, x1, yTop1, yBottom1;
  } cases[] = {{20, 10, 16, 60, 20, 26}, {20, 20, 26, 60, 10, 16}, {20, 10, 30, 60, 14, 18}, {5, 12, 18, 70, 12, 18}};
  for (const Case& c : cases) {
    Page page(80, 40, true);
    CLocRemover remover(&routines.m_rle);
    remover.Init(&page.info, &descr, 3);
    remover.RemoveSkew(c.x0, c.yTop0, c.yBottom0, c.x1, c.yTop1, c.yBottom1);
    for (int x = 0; x < 80; ++x)
      for (int y = 0; y < 40; ++y) {
        const double t = double(x - c.x0) / (c.x1 - c.x0);
        const double top = c.yTop0 + t * (c.yTop1 - c.yTop0);
        const double bottom = c.yBottom0 + t * (c.yBottom1 - c.yBottom0);
        const bool columns = x >= c.x0 && x < c.x1;
        if (columns && y >= top + 1 && y < bottom - 1) {
          EXPECT_FALSE(page.Ink(x, y)) << c.x0 << " " << x << "," << y;
        }
        if (!columns || y < top - 1 || y > bottom + 1) {
          EXPECT_TRUE(page.Ink(x, y)) << c.x0 << " " << x << "," << y;
        }
      }
  }
  EXPECT_EQ(-1, CLocRemover::GetXforY(3, 0, 5, 40, 5));
  EXPECT_EQ(10, CLocRemover::GetXforY(2, 0, 0, 40, 8));
  EXPECT_EQ(30, CLocRemover::GetXforY(2, 0, 8, 40, 0));
}

// The stored copy holds the whole bitmap even when the header's image size
// is 0; swapping it in and back leaves the page with the edited bitmap and
// the caller with the copy.
TEST_F(RemoverTest, StoredCopySwapsInAndOut) {
  Page page(50, 30, false);
  page.Fill(5, 5, 45, 25);
  CLocRemover remover(&routines.m_rle);
  remover.Init(&page.info, &descr, 3);
  BITMAPINFO* stored = remover.CloneBitmap();
  ASSERT_NE(nullptr, stored);
  EXPECT_EQ(0, std::memcmp(stored, page.block.data(), page.block.size()));
  remover.RemoveRect(CRect(10, 10, 20, 20));
  EXPECT_FALSE(page.Ink(15, 15));

  BITMAPINFO* edited = remover.SetDIBInPageInfo(stored);
  EXPECT_EQ(reinterpret_cast<BITMAPINFO*>(page.block.data()), edited);
  EXPECT_EQ(stored, page.img.bitmapInfo);
  EXPECT_TRUE(page.Ink(15, 15));  // read through the page's own row pointers
  remover.CopyRect(CRect(0, 0, 50, 30), edited);
  EXPECT_FALSE(page.Ink(15, 15));
  remover.DrawLineFinal(15, 15, 16);
  EXPECT_EQ(stored, remover.SetDIBInPageInfo(edited));
  EXPECT_FALSE(page.Ink(15, 15));
  delete[] reinterpret_cast<BYTE*>(stored);
}

// The run-length image is rebuilt from the edited bitmap.
TEST_F(RemoverTest, RunLengthImageFollowsTheEdits) {
  Page page(64, 20, false);
  page.Fill(0, 8, 64, 12);
  CLocRemover remover(&routines.m_rle);
  remover.Init(&page.info, &descr, 3);
  remover.RemoveRect(CRect(10, 9, 30, 11));
  ASSERT_TRUE(remover.GenerateRLE());
  routines.m_page = remover.GetImageDescr();  // the run-length image reads its bounds from the page header
  EXPECT_EQ(64, routines.m_rle.GetRowPointer(8)[2]);
  EXPECT_EQ(44, routines.m_rle.GetRowPointer(9)[2]);
  EXPECT_EQ(0, routines.m_rle.GetRowPointer(5)[2]);
}

}  // namespace
