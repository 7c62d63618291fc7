// Pens, brushes, regions, palettes, image lists and the stock objects.
#include <gtest/gtest.h>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDC.h"
#include "framework/drawing/CFont.h"
#include "framework/drawing/CImageList.h"
#include "framework/drawing/CPalette.h"
#include "framework/drawing/CPen.h"
#include "framework/drawing/CRgn.h"

namespace {
namespace ORKENNA_TEST_FILE {

// A handle here is the object's own address. It stays null until CreatePen succeeds, and once the
// pen is deleted a second DeleteObject returns FALSE.
TEST(GdiObject, HandlesAreTheObjectsThemselves) {
  CPen pen;
  EXPECT_EQ(pen.GetSafeHandle(), nullptr);
  EXPECT_TRUE(pen.CreatePen(PS_SOLID, 1, RGB(1, 2, 3)));
  EXPECT_EQ(pen.GetSafeHandle(), &pen);
  EXPECT_EQ(CPen::FromHandle(pen), &pen);
  EXPECT_TRUE(pen.DeleteObject());
  EXPECT_FALSE(pen.DeleteObject());
  // Attach refuses null but accepts the pen's own address. Detach then hands that address back and
  // leaves the handle null again.
  EXPECT_FALSE(pen.Attach(nullptr));
  EXPECT_TRUE(pen.Attach(&pen));
  EXPECT_EQ(pen.Detach(), &pen);
  EXPECT_EQ(pen.GetSafeHandle(), nullptr);

  CBrush a(RGB(0, 0, 0)), b;
  // `b` was never created, which is why it compares equal to a null pointer.
  EXPECT_TRUE(b == static_cast<const CGdiObject*>(nullptr));
  EXPECT_TRUE(a != &b);
  EXPECT_EQ(a.GetObject(0, nullptr), 0);
}

// Channels are divided by 256, not 255: 128 becomes 0.5 and 255 becomes 255/256 = 0.99609375, so a
// full channel stays just under 1. A width of 0 is raised to 0.9 in m_fWidth.
TEST(GdiObject, PensKeepColourAsFractionsOf256AndAtLeast09Wide) {
  CPen thin(PS_SOLID, 0, RGB(0, 128, 255));
  EXPECT_FLOAT_EQ(thin.m_fWidth, 0.9f);
  EXPECT_FLOAT_EQ(thin.m_fRed, 0.0f);
  EXPECT_FLOAT_EQ(thin.m_fGreen, 0.5f);
  EXPECT_FLOAT_EQ(thin.m_fBlue, 0.99609375f);
  LOGPEN lp;
  EXPECT_TRUE(thin.GetLogPen(&lp));
  EXPECT_EQ(lp.lopnColor, RGB(0, 128, 255));
  // The whole-number LOGPEN width reads 0 while m_fWidth holds 0.9, so the raised width cannot be
  // read back through this record.
  EXPECT_EQ(lp.lopnWidth.x, 0);
  EXPECT_EQ(lp.lopnWidth.y, 0);

  CPen wide(PS_DASH, 3, RGB(0, 0, 0));
  EXPECT_FLOAT_EQ(wide.m_fWidth, 3.0f);
  EXPECT_EQ(wide.m_nStyle, PS_DASH);

  CPen indirect;
  // The width comes from lopnWidth.x alone: of {5, 9} the pen takes 5 and ignores 9.
  LOGPEN in{PS_NULL, {5, 9}, RGB(10, 20, 30)};
  EXPECT_TRUE(indirect.CreatePenIndirect(&in));
  EXPECT_EQ(indirect.GetSafeHandle(), nullptr);  // the handle is left as it was
  EXPECT_FLOAT_EQ(indirect.m_fWidth, 5.0f);
  EXPECT_EQ(indirect.m_nStyle, PS_NULL);
  EXPECT_FALSE(indirect.CreatePenIndirect(nullptr));

  LOGBRUSH lb{};
  EXPECT_FALSE(indirect.CreatePen(PS_SOLID, 1, &lb));
  EXPECT_EQ(indirect.GetExtLogPen(nullptr), 0);
}

TEST(GdiObject, BrushesAreSolid) {
  CBrush brush(RGB(255, 0, 7));
  EXPECT_EQ(brush.GetSafeHandle(), &brush);
  LOGBRUSH lb;
  // The result is 12 with or without a record to fill, so it does not tell a caller whether
  // anything was written.
  EXPECT_EQ(brush.GetLogBrush(&lb), 12);
  EXPECT_EQ(lb.lbStyle, UINT(BS_SOLID));
  EXPECT_EQ(lb.lbColor, RGB(255, 0, 7));
  EXPECT_EQ(brush.GetLogBrush(nullptr), 12);

  CBrush hatched(HS_CROSS, RGB(1, 1, 1));
  EXPECT_EQ(hatched.GetSafeHandle(), &hatched);
  CBrush none;
  EXPECT_FALSE(none.CreateHatchBrush(HS_CROSS, 0));
  EXPECT_FALSE(none.CreatePatternBrush(nullptr));
  // `lb` still holds the valid solid description read above, so the refusal is not caused by a bad
  // record.
  EXPECT_FALSE(none.CreateBrushIndirect(&lb));
  EXPECT_FALSE(none.CreateSysColorBrush(5));
}

TEST(GdiObject, StockObjectsAreMadeOnceWithTheirColours) {
  struct Case {
    int index;
    COLORREF colour;
  } brushes[] = {{WHITE_BRUSH, RGB(255, 255, 255)}, {LTGRAY_BRUSH, RGB(192, 192, 192)},
                 {GRAY_BRUSH, RGB(128, 128, 128)},  {DKGRAY_BRUSH, RGB(64, 64, 64)},
                 {BLACK_BRUSH, RGB(0, 0, 0)},       {DC_BRUSH, RGB(255, 255, 255)}};
  for (const Case& c : brushes) {
    auto* brush = dynamic_cast<CBrush*>(AfxGetStockObject(c.index));
    // dynamic_cast gives null for an object of another type, and the assertion stops the test
    // before that pointer is used.
    ASSERT_NE(brush, nullptr) << c.index;
    LOGBRUSH lb;
    brush->GetLogBrush(&lb);
    EXPECT_EQ(lb.lbColor, c.colour) << c.index;
    EXPECT_FALSE(brush->IsHollow());
  }
  EXPECT_TRUE(static_cast<CBrush*>(AfxGetStockObject(NULL_BRUSH))->IsHollow());
  EXPECT_EQ(static_cast<CPen*>(AfxGetStockObject(NULL_PEN))->m_nStyle, PS_NULL);
  LOGPEN lp;
  static_cast<CPen*>(AfxGetStockObject(WHITE_PEN))->GetLogPen(&lp);
  EXPECT_EQ(lp.lopnColor, RGB(255, 255, 255));

  auto* gui = dynamic_cast<CFont*>(AfxGetStockObject(DEFAULT_GUI_FONT));
  ASSERT_NE(gui, nullptr);
  EXPECT_STREQ(gui->m_logFont.lfFaceName, "Arial");
  EXPECT_EQ(gui->m_logFont.lfHeight, -10);
  // The stock font has a filled m_logFont but a null handle, so a null GetSafeHandle does not mean
  // the font has no description.
  EXPECT_EQ(gui->GetSafeHandle(), nullptr);

  // Both calls give the same address: users of this stock pen share one object, and a change made
  // through one pointer shows through the other.
  EXPECT_EQ(AfxGetStockObject(BLACK_PEN), AfxGetStockObject(BLACK_PEN));
  // 9 is the unused number between NULL_PEN (8) and OEM_FIXED_FONT (10), 20 lies just past DC_PEN
  // (19), and -1 lies before the first.
  EXPECT_EQ(GetStockObject(9), nullptr);
  EXPECT_EQ(GetStockObject(20), nullptr);
  EXPECT_EQ(GetStockObject(-1), nullptr);
}

TEST(GdiObject, RegionsAreARectangleOrAListOfRectangles) {
  CRgn one;
  // The corners are given in reverse and stored in order, so (10, 10, 0, 0) becomes (0, 0, 10,
  // 10).
  EXPECT_TRUE(one.CreateRectRgn(10, 10, 0, 0));
  EXPECT_EQ(one.m_rect, CRect(0, 0, 10, 10));
  EXPECT_EQ(one.GetSafeHandle(), &one);

  CRgn a, b, both;
  a.CreateRectRgn(0, 0, 10, 10);
  b.CreateRectRgn(20, 0, 30, 5);
  CRgn pair;
  pair.CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(pair.CombineRgn(&b, &a, RGN_OR), 0);
  EXPECT_EQ(pair.m_rects.size(), 2u);
  // The one rectangle of `a` is joined to the two of `pair`, which already include `a`, so the
  // list holds it twice. The return value is 0 although the union took effect; the result has to
  // be read from m_rects or GetRgnBox.
  EXPECT_EQ(both.CombineRgn(&a, &pair, RGN_OR), 0);
  ASSERT_EQ(both.m_rects.size(), 3u);  // overlaps are kept
  CRect box;
  EXPECT_EQ(both.GetRgnBox(&box), COMPLEXREGION);
  // The box spans the whole list: (0, 0, 10, 10) and (20, 0, 30, 5) together reach from (0, 0) to
  // (30, 10).
  EXPECT_EQ(box, CRect(0, 0, 30, 10));

  CRgn unchanged;
  unchanged.CreateRectRgn(1, 2, 3, 4);
  // RGN_AND leaves the target as it was: it keeps (1, 2, 3, 4) rather than becoming empty,
  // although `a` and `b` do not meet.
  EXPECT_EQ(unchanged.CombineRgn(&a, &b, RGN_AND), 0);
  EXPECT_TRUE(unchanged.m_rects.empty());
  EXPECT_EQ(unchanged.GetRgnBox(&box), SIMPLEREGION);
  EXPECT_EQ(box, CRect(1, 2, 3, 4));

  CRgn copy;
  EXPECT_EQ(copy.CopyRgn(&both), COMPLEXREGION);
  EXPECT_EQ(copy.m_rects.size(), 3u);
  // Copying from null empties the target, which held three rectangles a moment before.
  EXPECT_EQ(copy.CopyRgn(nullptr), NULLREGION);
  EXPECT_EQ(copy.GetRgnBox(&box), NULLREGION);

  EXPECT_EQ(both.OffsetRgn(5, 1), 1);
  EXPECT_EQ(both.m_rects[0], CRect(5, 1, 15, 11));
  // After the offset the first rectangle is (5, 1, 15, 11) and is cut to 14 on the right. The
  // second is `b` moved to (25, 1, 35, 6), wholly outside, so it is zeroed in place and the
  // indexes of the others do not shift.
  both.MacIntersectWithRect(CRect(0, 0, 14, 100));
  EXPECT_EQ(both.m_rects[0], CRect(5, 1, 14, 11));
  EXPECT_EQ(both.m_rects[1], CRect(0, 0, 0, 0));  // a miss stays, as zeros
  EXPECT_EQ(both.m_rects.size(), 3u);

  EXPECT_FALSE(one.PtInRegion(5, 5));
  EXPECT_FALSE(one.EqualRgn(&one));
  EXPECT_FALSE(one.CreateRectRgnIndirect(nullptr));
}

TEST(GdiObject, PalettesAndImageListsAreNeverMade) {
  CPalette palette;
  EXPECT_FALSE(palette.CreatePalette(nullptr));
  CImageList list;
  EXPECT_FALSE(list.Create(16, 16, 0, 4, 4));
  EXPECT_FALSE(list.DeleteImageList());
  EXPECT_EQ(CImageList::FromHandle(nullptr), nullptr);
  EXPECT_FALSE(list.Attach(nullptr));
  // The list's own address serves merely as a non-null handle for Attach to keep and Detach to
  // return.
  auto h = reinterpret_cast<HIMAGELIST>(&list);
  EXPECT_TRUE(list.Attach(h));
  EXPECT_EQ(list.Detach(), h);
  // The object made through the runtime class belongs to the caller, hence the delete at the end.
  CObject* made = RUNTIME_CLASS(CImageList)->CreateObject();
  ASSERT_NE(made, nullptr);
  EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(CImageList)));
  delete made;
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
