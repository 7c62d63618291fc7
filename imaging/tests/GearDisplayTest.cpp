// The page-image object's display geometry: fitting, zooming, device and
// image rectangles, conversions both ways, the display image and the row
// swap.
#include <gtest/gtest.h>

#include "imaging/CGear.h"
#include "imaging/IGearWindow.h"
#include "imaging/tests/ImgTestUtil.h"

using namespace imgtest;

namespace {

// A window of a given client size and scroll positions.
struct FakeWindow : IGearWindow {
  RECT client{0, 0, 0, 0};
  int scrollX = 0, scrollY = 0;
  // Construction registers the window and destruction sets the registration back to null, so an
  // instance has to stay in scope while a CGear asks for its client area or scroll positions, and
  // two must not overlap.
  FakeWindow() { SetGearWindow(this); }
  ~FakeWindow() override { SetGearWindow(nullptr); }
  BOOL GetClientRect(HWND, RECT* rect) override {
    *rect = client;
    return TRUE;
  }
  int GetScrollPos(HWND, int bar) override { return bar == 0 ? scrollX : scrollY; }
};

// The fake ignores the HWND it is given, so this value is a mere token and must not reach a real
// window call.
HWND kWindow = reinterpret_cast<HWND>(1);

}  // namespace

TEST(GearDisplay, FitsTheImageIntoTheClientArea) {
  // For 300 x 300 in 203 x 1000 the width decides: 203 / 300 is the smaller scale, the picture
  // becomes 203 x 203, and half the spare height, (1000 - 203) / 2 = 398.5, is cut to a top of
  // 398.
  struct Case {
    int w, h, cw, ch;
    CRect device;
    unsigned zoom;
  } cases[] = {
      {1000, 2000, 500, 500, CRect(125, 0, 375, 500), 25},  // client wider: centred across
      {2000, 1000, 500, 500, CRect(0, 125, 500, 375), 25},  // client taller: centred down
      {300, 300, 203, 1000, CRect(0, 398, 203, 601), 68},   // scale 0.6766: 67, raised by one
      {300, 300, 100, 100, CRect(0, 0, 100, 100), 33},      // scale 0.3333: not raised
      {10, 10, 1, 1, CRect(0, 0, 1, 1), 10},                // the smallest client area
  };
  FakeWindow window;
  for (const Case& c : cases) {
    CGear gear;
    ASSERT_EQ(gear.CreateEmpty(c.w, c.h, 1), 0);
    window.client = RECT{0, 0, c.cw, c.ch};
    AT_RECT out{};
    unsigned zoom = 0;
    // The result comes back by several routes that must agree: the out rectangle, the zoom value,
    // and the members m_rcDevice and m_nZoom.
    ASSERT_EQ(gear.FitImageMethod(kWindow, &out, &zoom, 0), 0) << c.w << "x" << c.h;
    EXPECT_EQ(gear.m_rcDevice, c.device) << c.w << "x" << c.h << " in " << c.cw << "x" << c.ch;
    EXPECT_EQ(CRect(out.left, out.top, out.right, out.bottom), c.device);
    EXPECT_EQ(zoom, c.zoom) << c.w << "x" << c.h << " in " << c.cw << "x" << c.ch;
    EXPECT_EQ(unsigned(gear.m_nZoom), c.zoom);
    ASSERT_NE(gear.m_pDisplayImage, nullptr);
    EXPECT_EQ(GetWidth(gear.m_pDisplayImage), c.device.Width());
  }
  CGear gear;
  ASSERT_EQ(gear.CreateEmpty(10, 10, 1), 0);
  // A client area without width is refused even though its height is 50.
  window.client = RECT{0, 0, 0, 50};
  EXPECT_EQ(gear.FitImageMethod(kWindow, nullptr, nullptr, 0), -1);
  CGear empty;
  // The client area is valid again here, so this -1 comes from the missing image.
  window.client = RECT{0, 0, 50, 50};
  EXPECT_EQ(empty.FitImageMethod(kWindow, nullptr, nullptr, 0), -1);
}

TEST(GearDisplay, DeviceRectangleSetsTheZoomAndConversionsGoBothWays) {
  FakeWindow window;
  CGear gear;
  ASSERT_EQ(gear.CreateEmpty(1000, 800, 1), 0);
  AT_RECT rect{0, 0, 500, 400};
  // The rectangle is moved by the point, and 500 device pixels for 1000 image pixels give zoom 50.
  ASSERT_EQ(gear.SetDeviceRect(&rect, CPoint(10, 20)), 0);
  EXPECT_EQ(gear.m_rcDevice, CRect(10, 20, 510, 420));
  EXPECT_EQ(gear.m_nZoom, 50);

  // Device to image is (device + scroll - origin) * 100 / zoom. In the second row x is (80 + 30 -
  // 10) * 100 / 50 = 200 and y is (30 + 40 - 20) * 100 / 50 = 100.
  struct Case {
    int sx, sy;
    AT_POINT device, image;
  } cases[] = {
      {0, 0, {110, 70}, {200, 100}},
      {30, 40, {80, 30}, {200, 100}},
      {0, 0, {10, 20}, {0, 0}},
  };
  for (const Case& c : cases) {
    window.scrollX = c.sx;
    window.scrollY = c.sy;
    // The point is converted in place, so the second call starts from the first one's result and
    // has to arrive back at the device point.
    AT_POINT p = c.device;
    ASSERT_EQ(gear.IG10DsplDeviceToImage(kWindow, &p), 0);
    EXPECT_EQ(p.x, c.image.x);
    EXPECT_EQ(p.y, c.image.y);
    ASSERT_EQ(gear.IG10DsplImageToDevice(kWindow, &p), 0);
    EXPECT_EQ(p.x, c.device.x);
    EXPECT_EQ(p.y, c.device.y);
  }
  window.scrollX = window.scrollY = 0;
  // Both corners go through the point formula: the right edge is (210 - 10) * 2 = 400 and the
  // bottom (170 - 20) * 2 = 300.
  AT_RECT r{110, 70, 210, 170};
  ASSERT_EQ(gear.IG10DsplDeviceToImage(kWindow, &r), 0);
  EXPECT_EQ(CRect(r.left, r.top, r.right, r.bottom), CRect(200, 100, 400, 300));
  EXPECT_EQ(gear.IG10DsplDeviceToImage(kWindow, static_cast<AT_POINT*>(nullptr)), -1);

  // The smallest device rectangle: the zoom stays at 1, not 0, and the
  // conversions that divide by it still work.
  AT_RECT tiny{0, 0, 1, 1};
  // One pixel for 1000 is 0.1 percent, which a whole number would hold as 0. With the zoom at 1,
  // device 5 becomes 5 * 100 / 1 = 500.
  ASSERT_EQ(gear.SetDeviceRect(&tiny, CPoint(0, 0)), 0);
  EXPECT_EQ(gear.m_nZoom, 1);
  AT_POINT p{5, 5};
  ASSERT_EQ(gear.IG10DsplDeviceToImage(kWindow, &p), 0);
  EXPECT_EQ(p.x, 500);
  // Equal left and right edges make this rectangle empty, although it is 4 high.
  AT_RECT empty{5, 5, 5, 9};
  EXPECT_EQ(gear.SetDeviceRect(&empty, CPoint(0, 0)), -1);
  EXPECT_EQ(gear.m_nError, -1);
}

TEST(GearDisplay, ZoomAndRectangles) {
  CGear gear;
  EXPECT_EQ(gear.ZoomDisplay(kWindow, 50), -1);
  ASSERT_EQ(gear.CreateEmpty(200, 100, 1), 0);
  ASSERT_EQ(gear.ZoomDisplay(kWindow, 50), 0);
  EXPECT_EQ(gear.m_rcDevice, CRect(0, 0, 100, 50));
  // The pointer is kept to compare addresses after the next call.
  IMGSTRUCT* display = gear.m_pDisplayImage;
  ASSERT_NE(display, nullptr);
  EXPECT_EQ(GetWidth(display), 100);
  ASSERT_EQ(gear.ZoomDisplay(kWindow, 50), 0);
  EXPECT_EQ(gear.m_pDisplayImage, display);  // the same zoom rebuilds nothing
  ASSERT_EQ(gear.ZoomDisplay(kWindow, 0), 0);
  EXPECT_EQ(gear.m_nZoom, 1);

  // Edges outside the 200 x 100 image are clipped, -5 to 0 and 500 to 200, while 10 and 60 lie
  // inside and stay.
  AT_RECT r{-5, 10, 500, 60};
  ASSERT_EQ(gear.SetImageRect(&r), 0);
  AT_RECT out{};
  ASSERT_EQ(gear.GetImageRect(&out), 0);
  EXPECT_EQ(CRect(out.left, out.top, out.right, out.bottom), CRect(0, 10, 200, 60));
  EXPECT_EQ(gear.GetDeviceRect(nullptr), -1);
  EXPECT_EQ(gear.SetImageRect(nullptr), -1);
}

TEST(GearDisplay, DisplayImageIsMirroredAndComplemented) {
  CGear gear;
  ASSERT_EQ(gear.CreateEmpty(16, 3, 1), 0);  // odd height, zoom 100
  // Storage rows 0, 1, 2 (bottom-up): distinct patterns.
  BYTE* bits = gear.m_pImage->bits;
  DWORD n = GetRowSize(gear.m_pImage);
  bits[0] = 0xF0;
  bits[n] = 0xCC;
  bits[2 * n] = 0x0F;
  // The rows were written straight into the bitmap, so the display image has to be rebuilt before
  // it can show them.
  gear.RefreshImage();
  ASSERT_NE(gear.m_pDisplayImage, nullptr);
  const BYTE* d = gear.m_pDisplayImage->bits;
  DWORD dn = GetRowSize(gear.m_pDisplayImage);
  // The display image (shrunk at the same size) mirrors and complements the
  // rows: the middle row stays in place, complemented once.
  EXPECT_EQ(d[0], BYTE(~0x0F));
  // With three rows the middle one is its own mirror partner. Complementing per swap partner would
  // hit it twice and give 0xCC again instead of 0x33.
  EXPECT_EQ(d[dn], BYTE(~0xCC));
  EXPECT_EQ(d[2 * dn], BYTE(~0xF0));
}

TEST(GearDisplay, SwappingRowsTwiceRestoresTheImage) {
  // The ranges cover reversed ends, overlap with the mirrored rows, ends outside the ten rows and
  // a single row.
  struct Case {
    int first, last;
  } cases[] = {{5, 1}, {1, 5}, {3, 8}, {7, 9}, {-4, 40}, {6, 6}};
  for (const Case& c : cases) {
    CGear gear;
    ASSERT_EQ(gear.CreateEmpty(8, 10, 1), 0);
    BYTE* bits = gear.m_pImage->bits;
    DWORD n = GetRowSize(gear.m_pImage);
    for (int r = 0; r < 10; ++r) bits[r * n] = BYTE(r + 1);
    gear.Mac_SwapLines(c.first, c.last);
    if (c.first == 5) {
      // Rows 1 to 5 exchanged with rows 10 to 6, complemented.
      for (int r = 1; r <= 5; ++r) {
        // For r = 1, storage row 0 must hold the complement of 10 and storage row 9 the complement
        // of 1.
        EXPECT_EQ(bits[(r - 1) * n], BYTE(~(11 - r))) << r;
        EXPECT_EQ(bits[(10 - r) * n], BYTE(~r)) << r;
      }
    }
    // No range is passed, so the restore relies on what the object kept from the swap.
    gear.Mac_SwapLinesRestore();
    for (int r = 0; r < 10; ++r) EXPECT_EQ(bits[r * n], BYTE(r + 1)) << c.first << ".." << c.last << " row " << r;
  }
}

TEST(GearDisplay, DesktopPattern) {
  CGear gear;
  EXPECT_EQ(gear.SetDesktopPattern(1, 0xFFFFFFFF, 0xFFFFFFFF, nullptr), -1);
  ASSERT_EQ(gear.CreateEmpty(4, 4, 1), 0);
  AT_RGB red{0xFF, 0, 0};
  ASSERT_EQ(gear.DeskTopPattern(static_cast<CBitmap*>(nullptr), &red, nullptr, 2), 0);
  EXPECT_EQ(gear.m_nForeground, 0xFF0000u);
  EXPECT_EQ(gear.m_nBackground, 0xFFFFFFu);
  // The second argument ends up as the background, and 0xFFFFFFFF for the other colour reads back
  // as 0.
  ASSERT_EQ(gear.SetDesktopPattern(3, 0x123456, 0xFFFFFFFF, nullptr), 0);
  AT_RGB fg{}, bg{};
  int mode = 0;
  // Starting from a non-null pointer proves that the getter really writes null.
  CBitmap* bitmap = reinterpret_cast<CBitmap*>(1);
  ASSERT_EQ(gear.DeskTopPattern(&bitmap, &fg, &bg, &mode), 0);
  EXPECT_EQ(bitmap, nullptr);
  EXPECT_EQ(ATRGBValue(fg), 0u);
  EXPECT_EQ(ATRGBValue(bg), 0x123456u);
  EXPECT_EQ(mode, 3);
  RECT page{0, 0, 50, 50};
  ASSERT_EQ(gear.PagePrint(nullptr, &page), 0);
  EXPECT_EQ(gear.m_nBackground, 0x123456u);  // put back
  // The device rectangle is the 4 x 4 image, not the 50 x 50 page.
  EXPECT_EQ(gear.m_rcDevice, CRect(0, 0, 4, 4));
}
