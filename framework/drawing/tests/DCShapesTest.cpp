// The device context's state, coordinates, clipping and shapes, checked on
// the pixels of a bitmap.
#include <gtest/gtest.h>

#include "framework/drawing/tests/DrawingCanvas.h"
#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDC.h"
#include "framework/drawing/CFont.h"
#include "framework/drawing/CPen.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

const Rgba kRed{254, 0, 0, 255};  // full intensity is 255/256 of a pen or brush

// A window for device contexts: its client rectangle and its view's opacity.
CWnd* const kWindow = reinterpret_cast<CWnd*>(0x1000);
// At 1.0 the opacity hook below answers FALSE, so it supplies no opacity; a test sets another
// value to switch it on.
float g_opacity = 1.0f;

// Installs the two static CDC hooks for the length of a test. The lambdas capture nothing, which
// lets them become plain function pointers and is why the opacity is a global. Declare it before
// the contexts that use it, so that it is destroyed after them.
class WindowServices {
 public:
  WindowServices() {
    CDC::sm_pfnGetClientRect = [](CWnd* w, LPRECT r) -> BOOL {
      // kWindow is a made-up address: it is compared here and must not be dereferenced.
      if (w != kWindow) return FALSE;
      *r = CRect(0, 0, 40, 30);
      return TRUE;
    };
    CDC::sm_pfnGetViewOpacity = [](CWnd* w, float* a) -> BOOL {
      if (w != kWindow || g_opacity == 1.0f) return FALSE;
      *a = g_opacity;
      return TRUE;
    };
  }
  ~WindowServices() {
    CDC::sm_pfnGetClientRect = nullptr;
    CDC::sm_pfnGetViewOpacity = nullptr;
    // Without this, an opacity set by one test would carry over to the next one that installs the
    // hooks.
    g_opacity = 1.0f;
  }
};

}  // namespace

// The loop checks 11 to 18 only, because pixels 10 and 19 in both directions belong to the
// outline.
TEST(DCShapes, RectangleFillsWholePixelsAndOutlinesThroughPixelCentres) {
  DrawingCanvas canvas(30, 30);
  CBrush red(RGB(255, 0, 0));
  canvas.dc().SelectObject(&red);
  ASSERT_TRUE(canvas.dc().Rectangle(10, 10, 20, 20));  // no pen: a black outline
  for (int y = 11; y < 19; ++y) {
    for (int x = 11; x < 19; ++x) {
      ASSERT_EQ(canvas.at(x, y), kRed) << x << "," << y;
    }
  }
  // In these strings # is dark, + is coloured and a dot is blank, and the end column is not
  // included. The outline runs through 10.5 and 19.5, so it fills pixels 10 and 19 and leaves
  // column 20 blank.
  EXPECT_EQ(canvas.row(14, 9, 21), ".#++++++++#.");
  EXPECT_EQ(canvas.row(10, 9, 21), ".##########.");
  EXPECT_EQ(canvas.row(19, 9, 21), ".##########.");
  EXPECT_EQ(canvas.row(20, 9, 21), "............");

  // The null pen: a 9 x 9 fill from (10, 10) and no outline.
  DrawingCanvas bare(30, 30);
  bare.dc().SelectObject(&red);
  bare.dc().SelectStockObject(NULL_PEN);
  bare.dc().Rectangle(20, 20, 10, 10);  // corners in any order
  EXPECT_EQ(bare.row(14, 9, 21), ".+++++++++..");
  EXPECT_EQ(bare.row(10, 9, 21), ".+++++++++..");
  // Row 19 carried the outline in the first drawing; without a pen the fill stops at row 18.
  EXPECT_EQ(bare.row(19, 9, 21), "............");
  EXPECT_EQ(bare.at(18, 18), kRed);

  // The hollow brush fills nothing.
  DrawingCanvas hollow(30, 30);
  hollow.dc().SelectStockObject(NULL_BRUSH);
  hollow.dc().Rectangle(10, 10, 20, 20);
  EXPECT_EQ(hollow.row(14, 9, 21), ".#........#.");
}

TEST(DCShapes, TheViewportOriginMovesEveryCoordinate) {
  DrawingCanvas canvas(130, 60);
  CDC& dc = canvas.dc();
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  dc.SelectObject(&pen);
  EXPECT_EQ(dc.SetViewportOrg(100, 50), CPoint(0, 0));
  dc.MoveTo(0, 0);
  dc.LineTo(10, 0);  // from (100.5, 50.5) to (110.5, 50.5)
  // MoveTo returns the previous position with the viewport origin added: (10, 0) plus (100, 50) is
  // (110, 50).
  EXPECT_EQ(dc.MoveTo(0, 5), CPoint(110, 50));
  EXPECT_EQ(canvas.row(50, 101, 110), "#########");  // the ends cover half a pixel
  EXPECT_EQ(canvas.at(99, 50), kWhitePixel);
  EXPECT_EQ(canvas.at(111, 50), kWhitePixel);
  EXPECT_EQ(canvas.row(49, 99, 112), ".............");
  EXPECT_EQ(canvas.row(51, 99, 112), ".............");

  // The return value is the old origin. The shift brings it back to (0, 0), so from here on
  // coordinates equal pixel positions again.
  EXPECT_EQ(dc.OffsetViewportOrg(-100, -50), CPoint(100, 50));
  EXPECT_EQ(dc.GetViewportOrg(), CPoint(0, 0));
  dc.FillSolidRect(2, 3, 4, 2, RGB(0, 0, 0));
  EXPECT_EQ(canvas.row(3, 0, 8), "..####..");
  EXPECT_EQ(canvas.row(4, 0, 8), "..####..");
  EXPECT_EQ(canvas.row(5, 0, 8), "........");
}

TEST(DCShapes, ClipRegionsLimitDrawingUntilReset) {
  DrawingCanvas canvas(60, 40);
  CDC& dc = canvas.dc();
  CRect box;
  // With no clip set the result is NULLREGION, yet the box is still filled in.
  EXPECT_EQ(dc.GetClipBox(&box), NULLREGION);
  EXPECT_EQ(box, CRect(0, 0, 60, 40));  // a bitmap's bounds
  EXPECT_EQ(dc.IntersectClipRect(5, 5, 10, 10), 1);
  // Filling the whole canvas makes the clip itself visible: 5 to 10 leaves columns 5 to 9 black.
  dc.FillSolidRect(0, 0, 60, 40, RGB(0, 0, 0));
  EXPECT_EQ(canvas.row(7, 3, 12), "..#####..");
  EXPECT_EQ(canvas.row(4, 3, 12), ".........");
  // The clip now spans columns 25 to 29. The next fill lands there, clear of the first black
  // square.
  EXPECT_EQ(dc.OffsetClipRgn(20, 0), 1);
  dc.FillSolidRect(0, 0, 60, 40, RGB(0, 0, 0));
  EXPECT_EQ(canvas.row(7, 23, 32), "..#####..");

  // A region of two rectangles clips to their union.
  CRgn a, b, both;
  a.CreateRectRgn(0, 20, 3, 22);
  b.CreateRectRgn(50, 20, 52, 22);
  // This has to come before CombineRgn: it attaches the region, which CombineRgn does not do, and
  // it would empty a list that was already combined.
  both.CreateRectRgn(0, 0, 0, 0);
  both.CombineRgn(&a, &b, RGN_OR);
  dc.SelectClipRgn(&both);
  dc.FillSolidRect(0, 0, 60, 40, RGB(0, 0, 0));
  EXPECT_EQ(dc.GetClipBox(&box), COMPLEXREGION);
  EXPECT_EQ(box, CRect(0, 20, 52, 22));
  EXPECT_EQ(canvas.row(21, 0, 6), "###...");
  EXPECT_EQ(canvas.row(21, 48, 54), "..##..");

  // Row 30 lies outside both rectangles, so it can only turn black once the clip is gone.
  dc.SelectClipRgn(nullptr);
  dc.FillSolidRect(0, 30, 60, 1, RGB(0, 0, 0));
  EXPECT_EQ(canvas.row(30, 0, 4), "####");
}

TEST(DCShapes, WindowContextsClipToTheClientAreaOnlyWhenAsked) {
  WindowServices services;
  DrawingCanvas canvas(60, 40);
  // This second CDC draws through the same underlying context as the canvas, so its output can be
  // read from the canvas's pixels.
  CDC dc(kWindow, canvas.dc().GetSafeHdc());
  EXPECT_EQ(CDC::FromHandle(dc.GetSafeHdc()), &canvas.dc());  // the first one listed
  EXPECT_EQ(dc.GetWindow(), kWindow);
  CRect box;
  dc.GetClipBox(&box);
  EXPECT_EQ(box, CRect(0, 0, 40, 30));
  dc.FillSolidRect(45, 0, 2, 1, RGB(0, 0, 0));  // outside the client area, not clipped
  EXPECT_EQ(canvas.row(0, 44, 48), ".##.");

  // The first clip request brings the client area in: (10, 10, 100, 100) is cut to the client's
  // right edge 40 and bottom edge 30.
  dc.IntersectClipRect(10, 10, 100, 100);
  dc.GetClipBox(&box);
  EXPECT_EQ(box, CRect(10, 10, 40, 30));
  dc.FillSolidRect(0, 0, 60, 40, RGB(0, 0, 0));
  // Columns 10 and 11 are inside the clip, as are 38 and 39 in the next check; row 31 lies below
  // it.
  EXPECT_EQ(canvas.row(20, 8, 12), "..##");
  EXPECT_EQ(canvas.row(20, 38, 42), "##..");
  EXPECT_EQ(canvas.row(31, 8, 12), "....");
}

// Black at opacity 0.5 over white gives about 128, with one step allowed for rounding. After
// Mac_MakeOpaque the same fill in the right half comes out fully black.
TEST(DCShapes, AViewsOpacityBecomesTheContextsAlpha) {
  WindowServices services;
  g_opacity = 0.5f;
  DrawingCanvas canvas(4, 4);
  {
    CDC dc(kWindow, canvas.dc().GetSafeHdc());
    dc.FillSolidRect(0, 0, 2, 4, RGB(0, 0, 0));
    dc.Mac_MakeOpaque();
    dc.FillSolidRect(2, 0, 2, 4, RGB(0, 0, 0));
  }
  EXPECT_NEAR(canvas.at(0, 0).r, 128, 1);
  EXPECT_EQ(canvas.at(3, 0), kBlackPixel);
}

TEST(DCShapes, PolygonsAreFilledButNotClosed) {
  DrawingCanvas canvas(40, 40);
  CBrush red(RGB(255, 0, 0));
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  canvas.dc().SelectObject(&red);
  canvas.dc().SelectObject(&pen);
  // The checks below use the middle of each side: (20, 10), (20, 20) and, for the side that is not
  // drawn, (10, 20). The point (13, 15) is inside, since 13 + 15 is less than the 40 of the
  // slanted side.
  POINT triangle[] = {{10, 10}, {30, 10}, {10, 30}};
  ASSERT_TRUE(canvas.dc().Polygon(triangle, 3));
  EXPECT_TRUE(canvas.at(20, 10).dark());   // first side
  EXPECT_TRUE(canvas.at(20, 20).dark());   // second side
  EXPECT_FALSE(canvas.at(10, 20).dark());  // no side back to the first point
  EXPECT_EQ(canvas.at(13, 15), kRed);      // filled
  EXPECT_FALSE(canvas.dc().Polygon(nullptr, 3));

  // Polyline strokes the same points without filling.
  DrawingCanvas lines(40, 40);
  lines.dc().SelectObject(&pen);
  ASSERT_TRUE(lines.dc().Polyline(triangle, 3));
  EXPECT_TRUE(lines.at(20, 10).dark());
  EXPECT_EQ(lines.at(13, 15), kWhitePixel);
  EXPECT_FALSE(lines.at(10, 20).dark());
  // A single point makes no line, so the call is refused.
  EXPECT_FALSE(lines.dc().Polyline(triangle, 1));
}

TEST(DCShapes, TheNullPenDrawsNoLine) {
  DrawingCanvas canvas(20, 20);
  canvas.dc().SelectStockObject(NULL_PEN);
  canvas.dc().MoveTo(0, 5);
  canvas.dc().LineTo(20, 5);
  POINT curve[] = {{0, 10}, {5, 0}, {15, 20}, {20, 10}};
  canvas.dc().PolyBezier(curve, 4);
  int x0, y0, x1, y1;
  // inkBounds answers FALSE when it finds nothing drawn.
  EXPECT_FALSE(canvas.inkBounds(&x0, &y0, &x1, &y1));
  // The position is the end of LineTo, not the curve's end (20, 10): PolyBezier leaves it alone.
  EXPECT_EQ(canvas.dc().MoveTo(0, 0), CPoint(20, 5));  // the position still moves
}

TEST(DCShapes, EllipsesRoundedRectanglesAndArcs) {
  DrawingCanvas canvas(160, 60);
  CDC& dc = canvas.dc();
  CBrush black(RGB(0, 0, 0));
  dc.SelectObject(&black);
  dc.Ellipse(10, 10, 50, 50);
  EXPECT_TRUE(canvas.at(30, 30).dark());
  // The ellipse has its centre at (30, 30) and a radius of 20; this pixel is about 25 away from
  // the centre, though inside the bounding box.
  EXPECT_EQ(canvas.at(12, 12), kWhitePixel);  // outside the curve
  EXPECT_TRUE(canvas.at(10, 30).dark());       // on it

  dc.RoundRect(60, 10, 100, 50, 20, 20);
  EXPECT_EQ(canvas.at(60, 10), kWhitePixel);  // the corner is cut
  EXPECT_TRUE(canvas.at(61, 30).dark());
  EXPECT_TRUE(canvas.at(80, 10).dark());

  // A quarter from the ray to the right, counter-clockwise, to the ray upwards.
  CPen pen(PS_SOLID, 2, RGB(0, 0, 0));
  dc.SelectObject(&pen);
  dc.Arc(110, 10, 150, 50, 150, 30, 130, 10);
  int x0, y0, x1, y1;
  // inkBounds looks at the whole bitmap, so the arc is drawn again on a canvas without the other
  // shapes.
  DrawingCanvas arc(160, 60);
  arc.dc().SelectObject(&pen);
  arc.dc().Arc(110, 10, 150, 50, 150, 30, 130, 10);
  ASSERT_TRUE(arc.inkBounds(&x0, &y0, &x1, &y1));
  // The circle's centre is (130, 30) and its radius 20, so the upper right quarter covers x 130 to
  // 150 and y 10 to 30. The limits leave room for the pen's width of 2. An arc drawn the other way
  // round would reach x = 110 and fail here.
  EXPECT_GE(x0, 128);
  EXPECT_LE(y1, 32);
  EXPECT_GE(x1, 147);
  EXPECT_LE(y0, 11);
}

TEST(DCShapes, FramesBevelsAndDragRectangles) {
  DrawingCanvas canvas(60, 40);
  CDC& dc = canvas.dc();
  CBrush black(RGB(0, 0, 0));
  CRect frame(2, 2, 8, 6);
  dc.FrameRect(&frame, &black);
  // The frame lies inside its rectangle: columns 2 to 7 and rows 2 to 5, with right edge 8 and
  // bottom edge 6 left out.
  EXPECT_EQ(canvas.row(2, 1, 9), ".######.");
  EXPECT_EQ(canvas.row(3, 1, 9), ".#....#.");
  EXPECT_EQ(canvas.row(5, 1, 9), ".######.");

  dc.Draw3dRect(10, 2, 6, 4, RGB(0, 0, 0), RGB(0, 0, 0));
  EXPECT_EQ(canvas.row(2, 9, 17), ".######.");
  EXPECT_EQ(canvas.row(3, 9, 17), ".#....#.");
  EXPECT_EQ(canvas.row(5, 9, 17), ".######.");

  CRect drag(20, 10, 30, 20);
  dc.DrawDragRect(&drag, CSize(2, 2), nullptr, CSize(0, 0), &black);
  // The band is 2 pixels thick and lies inside the rectangle: columns 20 and 21 on the left, 28
  // and 29 on the right.
  EXPECT_EQ(canvas.row(15, 19, 31), ".##......##.");
  EXPECT_EQ(canvas.row(10, 19, 31), ".##########.");
  CRect moved(25, 10, 35, 20);
  dc.DrawDragRect(&moved, CSize(2, 2), &drag, CSize(2, 2), &black);
  // Columns 33 and 34 are the right band of the moved rectangle, which ends at 35.
  EXPECT_EQ(canvas.row(15, 33, 36), "##.");
  CRect clip;
  EXPECT_EQ(dc.GetClipBox(&clip), NULLREGION);  // the clip is reset afterwards
}

TEST(DCShapes, StateSelectionAndFixedAnswers) {
  CDC dc;
  EXPECT_EQ(dc.GetSafeHdc(), nullptr);
  ASSERT_NE(dc.GetCurrentFont(), nullptr);
  EXPECT_STREQ(dc.GetCurrentFont()->m_logFont.lfFaceName, "Geneva");
  EXPECT_EQ(dc.GetCurrentFont()->m_logFont.lfHeight, 10);
  EXPECT_EQ(dc.GetTextColor(), 0u);
  EXPECT_EQ(dc.GetBkColor(), 0xFFFFFFu);
  EXPECT_EQ(dc.SetTextColor(RGB(1, 2, 3)), 0u);
  // Setters return the previous value, so this call both reads back the colour stored above and
  // restores black.
  EXPECT_EQ(dc.SetTextColor(0), RGB(1, 2, 3));
  EXPECT_EQ(dc.SetBkMode(TRANSPARENT), OPAQUE);
  EXPECT_EQ(dc.GetBkMode(), TRANSPARENT);
  EXPECT_EQ(dc.SetTextAlign(TA_CENTER), 0u);

  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  EXPECT_EQ(dc.SelectObject(&pen), nullptr);
  // The cast chooses the pen overload, as a bare nullptr would fit several. Selecting null still
  // hands back the pen that was selected.
  EXPECT_EQ(dc.SelectObject(static_cast<CPen*>(nullptr)), &pen);
  CRgn rgn;
  EXPECT_EQ(dc.SelectObject(&rgn), 0);

  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 75);
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSY), 75);
  EXPECT_EQ(dc.GetDeviceCaps(8), 0);
  // Setting the printing flag alone changes the reported resolution from 75 to 7200.
  dc.m_bPrinting = TRUE;
  EXPECT_EQ(dc.GetDeviceCaps(LOGPIXELSX), 7200);
  EXPECT_TRUE(dc.IsPrinting());

  CDC other;
  EXPECT_EQ(dc.CreateCompatibleDC(&other), 0);
  EXPECT_EQ(dc.BitBlt(0, 0, 1, 1, &other, 0, 0, SRCCOPY), 0);
  EXPECT_EQ(dc.SaveDC(), 0);
  EXPECT_EQ(dc.SetMapMode(MM_TEXT), 0);
  EXPECT_EQ(dc.GetMiterLimit(), 0.0f);
  EXPECT_FALSE(dc.Attach(nullptr));
  EXPECT_FALSE(dc.DeleteDC());
}

// The free SelectObject gets only an HDC, yet the selection has to show up in the CDC that holds
// it. The kind of object decides which slot is replaced, and the old occupant of that slot is
// returned.
TEST(DCShapes, GenericSelectionGoesThroughTheContextsDeviceContext) {
  DrawingCanvas canvas(4, 4);
  CDC& dc = canvas.dc();
  HDC hdc = dc.GetSafeHdc();
  CBrush brush(RGB(1, 1, 1));
  CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
  EXPECT_EQ(SelectObject(hdc, &brush), nullptr);
  EXPECT_EQ(dc.GetCurrentBrush(), &brush);
  EXPECT_EQ(SelectObject(hdc, &pen), nullptr);
  EXPECT_EQ(dc.GetCurrentPen(), &pen);
  CFont* defaultFont = dc.GetCurrentFont();
  EXPECT_EQ(dc.SelectStockObject(DEFAULT_GUI_FONT), defaultFont);
  EXPECT_EQ(dc.GetCurrentFont(), AfxGetStockObject(DEFAULT_GUI_FONT));
  // The stock brush replaces the brush selected above, although a pen and a font were selected in
  // between.
  EXPECT_EQ(dc.SelectStockObject(BLACK_BRUSH), &brush);
  EXPECT_EQ(dc.SelectObject(static_cast<CGdiObject*>(nullptr)), nullptr);
  CRgn rgn;
  rgn.CreateRectRgn(0, 0, 1, 1);
  // A region has no previous object to hand back, so the result is null even for a created region.
  EXPECT_EQ(SelectObject(hdc, &rgn), nullptr);
  EXPECT_EQ(SelectObject(nullptr, &pen), nullptr);
  EXPECT_EQ(DeleteObject(&pen), 0);
}

// Follows one context reference through its owners. Attach takes it over and Detach gives it back,
// so the first CDC releases nothing when it ends. The constructor with a window adds a reference
// of its own and drops it at the end of its block. The last owner's DeleteDC then frees the
// context, after which hdc and gc must not be used.
TEST(DCShapes, ContextsAreHeldOnceAndHandedBack) {
  std::vector<BYTE> pixels(4 * 4 * 4, 0);
  plat::GraphicsContext* gc = plat::GraphicsContext::CreateBitmap(pixels.data(), 4, 4, 16);
  HDC hdc = AfxHdcFromContext(gc);
  {
    CDC attached;
    ASSERT_TRUE(attached.Attach(hdc));  // takes over the reference
    EXPECT_EQ(CDC::FromHandle(hdc), &attached);
    EXPECT_EQ(attached.Detach(), hdc);
    EXPECT_EQ(CDC::FromHandle(hdc), nullptr);
  }
  {
    CDC window(nullptr, hdc);  // retains
  }
  CDC owner;
  owner.Attach(hdc);
  EXPECT_TRUE(owner.DeleteDC());  // the last reference
  EXPECT_EQ(owner.GetSafeHdc(), nullptr);

  CDC offscreen;
  // A zero width is refused, and the same object can still be created with a proper size
  // afterwards.
  EXPECT_FALSE(offscreen.Mac_CreateOffscreenDC(0, 5));
  ASSERT_TRUE(offscreen.Mac_CreateOffscreenDC(8, 4));
  EXPECT_NE(offscreen.m_pOffscreenBits, nullptr);
  EXPECT_EQ(offscreen.m_nOffscreenWidth, 8);
  // Off-screen contexts keep their own orientation: y grows upwards.
  offscreen.FillSolidRect(0, 0, 8, 1, RGB(0, 0, 0));
  // Pending drawing has to reach the memory before the bytes are read directly.
  AfxContextFromHdc(offscreen.GetSafeHdc())->flush();
  const BYTE* bits = static_cast<const BYTE*>(offscreen.m_pOffscreenBits);
  // A row is 8 pixels of 4 bytes, so the fourth row starts at byte 96 and byte 99 is the alpha of
  // its first pixel. Byte 3 is the same for the first row, which the fill at y = 0 did not touch.
  EXPECT_EQ(bits[(3 * 8) * 4 + 3], 255);  // the last row in memory
  EXPECT_EQ(bits[3], 0);
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
