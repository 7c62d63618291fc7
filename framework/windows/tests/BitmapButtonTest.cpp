// Window device contexts, bitmap buttons, picture views and the inert
// Win32-style status-bar classes. Skips without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "framework/drawing/CDC.h"
#include "framework/foundation/CException.h"
#include "framework/foundation/tests/TempFolder.h"
#include "framework/windows/CBitmapButton.h"
#include "framework/windows/CClientDC.h"
#include "framework/windows/CMappedBitmapButton.h"
#include "framework/windows/CPaintDC.h"
#include "framework/windows/CPicture.h"
#include "framework/windows/CStatusBar.h"
#include "framework/windows/CStatusBarCtrl.h"
#include "platform/tests/EventPump.h"
#include "framework/windows/tests/LayoutWindowTest.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/graphics/Image.h"
#include "platform/windows/Application.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// The tests depend on these numbers: item 10, its size of 80 by 24, and the title "T", from which
// the button builds its bitmap names.
const char kLayout[] = R"(<layout><window name="1" title="Buttons" width="240" height="240">
  <control kind="Bton" id="10" frame="10 10 80 24" text="T"/>
</window></layout>)";

class ButtonWindowTest : public LayoutWindowTest<CWnd> {
 protected:
  ButtonWindowTest() : LayoutWindowTest(kLayout) {}
};

// A solid w x h picture of one colour (premultiplied, opaque).
void Solid(CBitmap& b, std::vector<uint8_t>& pixels, int w, int h, uint8_t r, uint8_t g, uint8_t bl) {
  // Every byte starts at 255 and the loop sets only the colour bytes, so the fourth byte of each
  // pixel, the alpha, stays opaque. The buffer belongs to the caller and outlives this call.
  pixels.assign(size_t(w) * h * 4, 255);
  for (size_t i = 0; i < pixels.size(); i += 4) pixels[i] = r, pixels[i + 1] = g, pixels[i + 2] = bl;
  b.Mac_CreateBitmap(w, h, pixels.data());
}

}  // namespace

TEST_F(ButtonWindowTest, AutoLoadAsksForTheTitlesBitmapsAndKeepsTheSizeWhenNoneLoads) {
  CBitmapButton button;
  EXPECT_FALSE(button.LoadBitmaps("TU", "TD", "TF", "TX"));
  EXPECT_FALSE(button.AutoLoad(99, &dlg)) << "no such item";
  // False because no bitmap loads, yet the button is attached to item 10 all the same: the size
  // read below is that item's 80 by 24.
  EXPECT_FALSE(button.AutoLoad(10, &dlg));
  CRect frame;
  button.GetClientRect(&frame);
  EXPECT_EQ(CSize(80, 24), frame.Size());
  // With an up bitmap the button takes its size.
  std::vector<uint8_t> px;
  // Puts the up bitmap in place directly, without a file, so SizeToContent has 30 by 20 to take
  // over.
  Solid(button.m_bitmap, px, 30, 20, 255, 0, 0);
  button.SizeToContent();
  button.GetClientRect(&frame);
  EXPECT_EQ(CSize(30, 20), frame.Size());
  CMappedBitmapButton mapped;
  EXPECT_TRUE(mapped.IsKindOf(RUNTIME_CLASS(CBitmapButton)));
}

TEST(BitmapButton, DrawsTheBitmapOfItsStateUnscaledInItsRectangle) {
  CBitmapButton button;
  std::vector<uint8_t> up, down, focus, disabled;
  Solid(button.m_bitmap, up, 10, 10, 255, 0, 0);
  Solid(button.m_bitmapFocus, focus, 10, 10, 0, 0, 255);
  Solid(button.m_bitmapDisabled, disabled, 10, 10, 128, 128, 128);
  // Each case names the state asked for, whether a down bitmap exists, and the red and blue
  // expected. The four bitmaps have different colours, so the pixel tells which was drawn.
  struct Case {
    UINT state;
    bool withDown;
    uint8_t red, blue;
  } cases[] = {
      {0, false, 255, 0},                           // up
      {ODS_SELECTED, true, 0, 0},                   // down: green
      {ODS_SELECTED | ODS_FOCUS, false, 0, 255},    // pressed without a down bitmap: focus
      {ODS_DISABLED, false, 128, 128},              // disabled
      {ODS_SELECTED, false, 255, 0},                // neither down nor focus: up
  };
  for (const Case& c : cases) {
    // One button serves all cases, so the down bitmap is cleared each time. Otherwise the green
    // one from the second case would still be there in the third, which expects the focus bitmap.
    button.m_bitmapSel.Mac_CreateBitmap(static_cast<plat::Image*>(nullptr));
    if (c.withDown) Solid(button.m_bitmapSel, down, 10, 10, 0, 255, 0);
    std::vector<uint8_t> canvas(10 * 10 * 4, 0);
    // 40 is the row length in bytes: 10 pixels of 4 bytes.
    plat::GraphicsContext* gc = plat::GraphicsContext::CreateBitmap(canvas.data(), 10, 10, 40);
    DRAWITEMSTRUCT dis = {};
    dis.itemState = c.state;
    dis.hDC = AfxHdcFromContext(gc);
    dis.rcItem = CRect(0, 0, 10, 10);
    button.DrawItem(&dis);
    gc->release();
    // The pixel at row 5, column 5 starts at byte (5 * 10 + 5) * 4 = 220; red is byte 220 and blue
    // byte 222.
    EXPECT_EQ(c.red, canvas[(5 * 10 + 5) * 4]) << c.state;
    EXPECT_EQ(c.blue, canvas[(5 * 10 + 5) * 4 + 2]) << c.state;
  }
  // A button without bitmaps draws nothing.
  CBitmapButton bare;
  std::vector<uint8_t> canvas(10 * 10 * 4, 0);
  plat::GraphicsContext* gc = plat::GraphicsContext::CreateBitmap(canvas.data(), 10, 10, 40);
  DRAWITEMSTRUCT dis = {};
  dis.hDC = AfxHdcFromContext(gc);
  dis.rcItem = CRect(0, 0, 10, 10);
  bare.DrawItem(&dis);
  gc->release();
  // Byte 223 is the pixel's alpha. The canvas began as zeros, so 0 shows that nothing opaque was
  // drawn there.
  EXPECT_EQ(0, canvas[(5 * 10 + 5) * 4 + 3]);
}

TEST_F(ButtonWindowTest, ClientAndPaintContextsAndTheWindowsOwnContext) {
  dlg.ShowWindow(SW_SHOW);
  // Showing may finish only after events have run, so the test pumps them until the content view
  // is visible.
  test_support::pumpUntil([&] { return dlg.PlatformWindow()->contentView()->isVisible(); }, 5);
  {
    CPaintDC paint(&dlg);
    // Outside a paint event there is no context to draw into; the fill below must simply do
    // nothing.
    EXPECT_EQ(nullptr, paint.GetSafeHdc());
    paint.FillSolidRect(0, 0, 10, 10, RGB(1, 2, 3));  // goes nowhere
  }
  {
    CClientDC client(&dlg);
    EXPECT_NE(nullptr, client.GetSafeHdc());
    CDC* own = dlg.GetDC();
    ASSERT_NE(nullptr, own);
    // The window's own context and the client context are separate, even while both are open.
    EXPECT_NE(own->GetSafeHdc(), client.GetSafeHdc());
    dlg.ReleaseDC(own);
  }
  // Asks again after both contexts are gone: releasing must not use up the window's ability to
  // give one.
  CDC* after = dlg.GetDC();
  EXPECT_NE(nullptr, after);
  dlg.ReleaseDC(after);
  // A CWnd with no platform window behind it yields a context without a handle.
  CWnd nowhere;
  CClientDC none(&nowhere);
  EXPECT_EQ(nullptr, none.GetSafeHdc());
}

TEST_F(ButtonWindowTest, PictureViewsShowTheirNamedPictureAtItsNaturalSize) {
  // A temporary folder plays the application, so pictures are found by name in its Resources
  // folder.
  TempFolder app;
  std::filesystem::create_directories(app / "Resources");
  std::vector<uint8_t> wide(300 * 120 * 4, 255), small(20 * 20 * 4, 255);
  // Clears green and blue only; red and alpha stay at 255.
  for (size_t i = 0; i < wide.size(); i += 4) wide[i + 1] = wide[i + 2] = 0;  // red
  ASSERT_TRUE(plat::WritePng(app / "Resources/Wide.png", wide.data(), 300, 120, 300 * 4));
  ASSERT_TRUE(plat::WritePng(app / "Resources/Scan_up.png", small.data(), 20, 20, 20 * 4));
  // The application folder is shared by the whole process, so the old one is kept and put back at
  // the end.
  const std::string previous = plat::BundleFolder();
  plat::SetApplicationFolder(app.path().c_str());

  plat::View* view = nullptr;
  const plat::Rect frame = plat::makeRect(10, 10, 200, 200);
  EXPECT_EQ(plat::kParamErr, CPicture::Create(&view, "Wide.png", &frame, nullptr)) << "no window";
  ASSERT_EQ(plat::kNoErr, CPicture::Create(&view, "Scan_up.png", &frame, window));
  ASSERT_NE(nullptr, view);
  auto* picture = dynamic_cast<CPicture*>(plat::ViewSubclass::of(view));
  ASSERT_NE(nullptr, picture);
  EXPECT_EQ(CPicture::kKind, view->kind());
  size_t size = 0;
  // A null buffer of size 0 asks only for the length. "Scan_up.png" has 11 characters, so the
  // terminator is not counted.
  EXPECT_EQ(plat::kNoErr, plat::getViewData(view, CPicture::kNameTag, 0, nullptr, &size));
  EXPECT_EQ(11u, size);
  plat::Image* first = picture->m_picture;
  ASSERT_NE(nullptr, first);
  EXPECT_EQ(plat::kNoErr, plat::setViewData(view, CPicture::kNameTag, 0, nullptr)) << "no data: nothing happens";
  EXPECT_EQ(first, picture->m_picture);

  const char wideName[] = "Wide.png";
  // The size passed is 0, yet the name is taken, so its end is found by its terminator and not by
  // the size.
  EXPECT_EQ(plat::kNoErr, plat::setViewData(view, CPicture::kNameTag, 0, wideName));
  ASSERT_NE(nullptr, picture->m_picture);
  EXPECT_EQ(300, picture->m_picture->width());
  // The drawing rectangle follows the picture's width of 300, not the view's 200: the picture is
  // cut off, not scaled.
  EXPECT_EQ(plat::makeRect(0, 0, 300, 120).size.width, picture->m_drawRect.size.width);
  dlg.ShowWindow(SW_SHOW);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  // Shown once the toolkit has given the view its size.
  ASSERT_TRUE(test_support::pumpUntil([&] { return view->capture(&px, &w, &h) && w == 200; }))
      << "the view was never laid out at its width of 200 (last " << w << ")";
  // Row 60 is halfway down the picture's 120 rows, and column 199 is the last one in the view. An
  // unscaled picture 300 wide still covers it, so it must be red.
  EXPECT_EQ(255, px[(size_t(60) * w + 199) * 4]) << "the picture's column 199 shows";
  EXPECT_EQ(0, px[(size_t(60) * w + 199) * 4 + 1]);
  // Row 150 lies below the picture's 120 rows. Had the picture been stretched to the view's height
  // of 200, this pixel would be red.
  const uint8_t* below = &px[(size_t(150) * w + 10) * 4];
  EXPECT_FALSE(below[0] == 255 && below[1] == 0) << "below the picture: no red";

  const char missing[] = "Missing.png";
  // A name that cannot be loaded is not reported as an error, but the picture shown before is
  // dropped.
  EXPECT_EQ(plat::kNoErr, plat::setViewData(view, CPicture::kNameTag, 0, missing));
  EXPECT_EQ(nullptr, picture->m_picture) << "the first picture is gone";
  plat::SetApplicationFolder(previous.c_str());
}

TEST(StatusBarClasses, TheWin32StyleBarsAreNeverCreatedButKeepTheirPanes) {
  CStatusBar bar;
  EXPECT_FALSE(bar.Create(nullptr));
  EXPECT_EQ(2, bar.m_cyTopBorder);
  EXPECT_EQ(0, bar.m_cxLeftBorder);
  ASSERT_TRUE(bar.AllocElements(3, 0));
  bar.SetPaneInfo(0, 0, 0, 100);
  bar.SetPaneInfo(1, 59137, SBPS_STRETCH, 50);
  // Looks a pane up by its identifier: 59137 was given to pane 1, and 4 to none.
  EXPECT_EQ(1, bar.CommandToIndex(59137));
  EXPECT_EQ(-1, bar.CommandToIndex(4));
  // New text without an update sets bit 1 of the pane's flags. The same text with TRUE then clears
  // that bit, and still succeeds because the update was outstanding.
  EXPECT_TRUE(bar.SetPaneText(0, "Ready", FALSE));
  EXPECT_EQ(1u, bar.Pane(0)->nFlags & 1);
  EXPECT_TRUE(bar.SetPaneText(0, "Ready", TRUE)) << "an update was pending";
  EXPECT_EQ(0u, bar.Pane(0)->nFlags & 1);
  EXPECT_TRUE(bar.SetPaneText(0, nullptr, FALSE));
  EXPECT_TRUE(bar.GetPaneText(0).IsEmpty());
  bar.SetPaneText(0, "Ready", TRUE);
  char buffer[4];
  // Copies the bar's text, "Ready", into four bytes: "Rea" and a terminator. The result of 4
  // counts the terminator.
  EXPECT_EQ(4, bar.WindowProc(0x000D, sizeof(buffer), reinterpret_cast<LPARAM>(buffer)));
  EXPECT_STREQ("Rea", buffer);
  EXPECT_EQ(0, bar.WindowProc(0x000D, 0, reinterpret_cast<LPARAM>(buffer)));
  // Answers the length of "Ready", here without a terminator.
  EXPECT_EQ(5, bar.WindowProc(0x000E, 0, 0));
  EXPECT_EQ(0, bar.WindowProc(0x000C, 0, reinterpret_cast<LPARAM>("Busy")));
  EXPECT_EQ("Busy", std::string(LPCSTR(bar.GetPaneText(0))));
  // The second argument of this message becomes the bar's minimum height.
  bar.WindowProc(1032, 24, 0);
  EXPECT_EQ(24, bar.m_nMinHeight);
  CStatusBar none;
  // A bar with no panes has nowhere to put the text and answers -1.
  EXPECT_EQ(-1, none.WindowProc(0x000C, 0, reinterpret_cast<LPARAM>("x")));

  CStatusBarCtrl ctrl;
  EXPECT_FALSE(ctrl.Create(0, CRect(0, 0, 10, 10), nullptr, 1));
  // The control was never created, so its getters must cope without a window and answer empty
  // values.
  EXPECT_EQ(0, ctrl.GetTextLength(0));
  EXPECT_TRUE(ctrl.GetText(0).IsEmpty());
  int h = 0, v = 0, s = 0;
  EXPECT_FALSE(ctrl.GetBorders(h, v, s));

  CResourceException* e = new CResourceException;
  EXPECT_STREQ("CResourceException", e->GetRuntimeClass()->m_pszClassName);
  EXPECT_EQ(RUNTIME_CLASS(CException), e->GetRuntimeClass()->m_pBase);
  // The exception is on the heap and ends through its own Delete, as MFC exceptions do.
  e->Delete();
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
