// The scrolling and zooming views in a frame with the frame's scroll bars:
// bar scales past the 16-bit range, line, page and end steps in logical
// units, the scroll limit at scales above 1, zoom clamps and steps about the
// visible centre, zooming to a click, the wheel with and without the control
// key, and the zoom commands' presets, check marks and enabling. Skips
// without a display.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "editing/CScrollZoomView.h"
#include "editor-selection/CSelectionRect.h"
#include "framework/foundation/AfxState.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CCreateContext.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/CWinApp.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "services/ApplicationProperties.h"
#include "services/CGProperties.h"

using test_support::pumpUntil;

namespace {

// A sheet of 300000 x 200000 normal units with the score view's ruler
// strips; its scroll sizes follow the zoom.
class CSheetView : public CScrollZoomView {
  DECLARE_DYNCREATE(CSheetView)

 public:
  CSheetView() { SetStrips(20, 20); }
  void OnUpdate(CView*, LPARAM, CObject*) override {
    SetScrollSizes(CSize(int(300000 * m_zoom / 100), int(200000 * m_zoom / 100)), CSize(36, 36));
  }
  CSize GetCurrentPageDimension() override { return CSize(100000, 140000); }
  CPoint GetCurrentPageOrigin(bool) override { return CPoint(50000, 30000); }
  int draws = 0;
  void OnDraw(CDC*) override { ++draws; }
};
IMPLEMENT_DYNCREATE(CSheetView, CScrollZoomView)

class CRecordingCmdUI : public CCmdUI {
 public:
  int enabled = -1, checked = -1;
  void Enable(BOOL on) override { enabled = on ? 1 : 0; }
  void SetCheck(int check) override { checked = check; }
};

class ScrollZoomViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    BuildApplicationProperties(&m_Application);
    g_Properties.SetOwner(&m_Application);
    app = new CWinApp("scroll-zoom");
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CSheetView);
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Sheet", 0, CRect(20, 20, 520, 420), nullptr, nullptr, 0, &context));
    AfxGetModuleState()->m_pMainWnd = frame;
    ASSERT_NE(nullptr, frame->MacCreateScroll(WS_VSCROLL));
    ASSERT_NE(nullptr, frame->MacCreateScroll(WS_HSCROLL));
    frame->RecalcLayout(TRUE);
    view = static_cast<CSheetView*>(frame->m_pCreatedView);
    frame->SetActiveView(view);
    frame->ShowWindow(SW_SHOW);
    ASSERT_TRUE(pumpUntil([&] { return view->draws > 0; }));
    view->Zoom(1.0, nullptr, nullptr);
    view->OnUpdate(nullptr, 0, nullptr);
    ASSERT_GT(view->GetPageSize().cx, 100);
  }
  void TearDown() override {
    AfxGetModuleState()->m_pMainWnd = nullptr;
    if (frame) frame->DestroyWindow();
    delete app;
    g_Properties.SetOwner(nullptr);
  }
  // Scroll sizes whose scroll range is the given one on both axes.
  void SetRange(int range) {
    const CSize page = view->GetPageSize();
    view->SetScrollSizes(CSize(page.cx + range, page.cy + range), CSize(10, 10));
  }

  IPropertiesOwner m_Application;
  CWinApp* app = nullptr;
  CFrameWnd* frame = nullptr;
  CSheetView* view = nullptr;
};

}  // namespace

TEST_F(ScrollZoomViewTest, RangesPastTheBarsLimitAreScaledAndStepsMoveByTheScale) {
  struct Case {
    int range, scale, barMax;
  } cases[] = {{32760, 1, 32760}, {32761, 2, 16380}, {3 * 32760, 4, 24570}, {1000, 1, 1000}, {0, 1, 0}};
  for (const Case& c : cases) {
    SetRange(c.range);
    EXPECT_EQ(c.scale, view->GetScaleX()) << c.range;
    EXPECT_EQ(c.scale, view->GetScaleY()) << c.range;
    EXPECT_EQ(CSize(c.barMax, c.barMax), view->GetBarMax()) << c.range;
  }

  // Scale 3: a line moves the view 3 x line and the bar by the line.
  SetRange(70000);
  ASSERT_EQ(3, view->GetScaleY());
  CScrollBar* vert = view->GetScrollBarCtrl(SB_VERT);
  ASSERT_NE(nullptr, vert);
  view->SetScrollPosition(CPoint(0, 0));
  view->OnVScroll(SB_LINEDOWN, 0, vert);
  EXPECT_EQ(30, view->GetScrollPosition().y);
  EXPECT_EQ(10, vert->GetScrollPos());
  view->OnVScroll(SB_PAGEDOWN, 0, vert);
  EXPECT_EQ(30 + 3 * view->GetPageSize().cy, view->GetScrollPosition().y);

  // The ends: bottom stops at the limit, top goes to 0; a thumb position
  // in bar units comes back in logical units.
  view->OnVScroll(SB_BOTTOM, 0, vert);
  const int bottom = view->GetScrollPosition().y;
  EXPECT_LE(bottom, view->GetLogicalScrollRange().cy + 6);  // within two bar units
  EXPECT_GE(bottom, view->GetLogicalScrollRange().cy - 6);
  view->OnVScroll(SB_TOP, 0, vert);
  EXPECT_EQ(0, view->GetScrollPosition().y);
  view->OnVScroll(SB_THUMBTRACK, 1000, vert);
  EXPECT_EQ(3000, view->GetScrollPosition().y);
  view->OnHScroll2(SB_THUMBTRACK, 4000);
  EXPECT_EQ(3999, view->GetScrollPosition().x);  // 4000 / 3 bar units
}

TEST_F(ScrollZoomViewTest, TheScrollLimitIsTheLastLogicalPositionAtEveryScale) {
  for (int range : {5000, 32761, 70000, 200000}) {
    SetRange(range);
    const int scale = view->GetScaleX();
    // The limit is where the page's far edge meets the content's, within a
    // bar unit; a page counted in bar units would overshoot at scale 2 and
    // more by about half a page.
    EXPECT_NEAR(view->GetScrollLimit2(SB_HORZ), range, 2 * scale) << range;
    EXPECT_NEAR(view->GetScrollLimit2(SB_VERT), range, 2 * scale) << range;
    // Scrolling to a point past the end stops there.
    view->ZoomedScroll(CPoint(range * 4, range * 4), 2, false);
    EXPECT_NEAR(view->GetScrollPosition().x, range, 2 * scale) << range;
  }
}

TEST_F(ScrollZoomViewTest, ZoomIsClampedAndStepsKeepTheVisibleCentre) {
  view->Zoom(20.0, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(CScrollZoomView::kMaxZoom, view->GetZoom());
  view->Zoom(0.1, nullptr, nullptr);
  EXPECT_DOUBLE_EQ(CScrollZoomView::kMinZoom, view->GetZoom());

  view->ZoomScroll(1.0, CPoint(150000, 100000), 0, false);
  const CPoint centre = view->GetVisibleCentre(false);
  EXPECT_NEAR(centre.x, 150000, 200);
  EXPECT_NEAR(centre.y, 100000, 200);
  for (int i = 0; i < 4; ++i) view->ZoomIn();
  EXPECT_NEAR(2.0, view->GetZoom(), 1e-9);
  const CPoint after = view->GetVisibleCentre(false);
  // One zoomed pixel at the first zoom is 100 normal units; rounding at
  // each step may move the centre by a few.
  EXPECT_NEAR(after.x, centre.x, 400);
  EXPECT_NEAR(after.y, centre.y, 400);
  for (int i = 0; i < 4; ++i) view->ZoomOut();
  EXPECT_NEAR(1.0, view->GetZoom(), 1e-9);
}

TEST_F(ScrollZoomViewTest, AClickWithTheZoomToolZoomsBySquareRootOfTwoAboutThePoint) {
  view->ZoomScroll(1.0, CPoint(150000, 100000), 0, false);
  // The clicked point's place on screen, before and after.
  const CPoint clicked(140000, 95000);
  const CPoint at = view->GetScrollPosition();
  const CPoint screenBefore(clicked.x * 1 / 100 - at.x, clicked.y * 1 / 100 - at.y);
  CSelectionRect band;
  CPointEx p;
  p.FromNormal(clicked, view->GetZoom());
  band.SetSelBegin(p);
  CPointEx q;
  q.FromNormal(CPoint(clicked.x + 3000, clicked.y + 3000), view->GetZoom());  // 30 zoomed units
  band.SetSelEnd(q);
  EXPECT_FALSE(band.IsBigEnoughToZoom());
  view->ZoomToRect(&band, 0);
  EXPECT_NEAR(CScrollZoomView::kClickZoom, view->GetZoom(), 1e-9);
  // The band's centre stays under the pointer within a few pixels.
  const CPoint mid(clicked.x + 1500, clicked.y + 1500);
  const CPoint now = view->GetScrollPosition();
  const double z = view->GetZoom();
  EXPECT_NEAR(mid.x * z / 100 - now.x, screenBefore.x + 15, 3);
  EXPECT_NEAR(mid.y * z / 100 - now.y, screenBefore.y + 15, 3);

  // A big band fills the view: its width at the new zoom is the page width.
  CSelectionRect wide;
  CPointEx a, b;
  a.FromNormal(CPoint(100000, 100000), view->GetZoom());
  b.FromNormal(CPoint(120000, 100000), view->GetZoom());
  wide.SetSelBegin(a);
  wide.SetSelEnd(b);
  ASSERT_TRUE(wide.IsBigEnoughToZoom());
  view->ZoomToRect(&wide, 0);
  EXPECT_NEAR(20000 * view->GetZoom() / 100, view->GetPageSize().cx, 1);
}

TEST_F(ScrollZoomViewTest, TheWheelScrollsALineOrWithControlZooms) {
  view->ZoomScroll(1.0, CPoint(150000, 100000), 0, false);
  struct Case {
    const char* what;
    UINT flags;
    short delta;
    CPoint move;
    double zoomBy;
  } cases[] = {
      {"down", 0, -120, {0, 36}, 1.0},
      {"up", 0, 120, {0, -36}, 1.0},
      {"size does not matter", 0, -1, {0, 36}, 1.0},
      {"right", 0x8000, -120, {36, 0}, 1.0},
      {"left", 0x8000, 120, {-36, 0}, 1.0},
      {"control up zooms in", MK_CONTROL, 120, {0, 0}, CScrollZoomView::kZoomStep},
      {"control down zooms out", MK_CONTROL, -120, {0, 0}, 1 / CScrollZoomView::kZoomStep},
      {"control sideways does nothing", MK_CONTROL | 0x8000, 120, {0, 0}, 1.0},
  };
  for (const Case& c : cases) {
    view->ZoomScroll(1.0, CPoint(150000, 100000), 0, false);
    const CPoint before = view->GetScrollPosition();
    view->OnMouseWheel(c.flags, c.delta, CPoint(100, 100));
    EXPECT_NEAR(c.zoomBy, view->GetZoom(), 1e-9) << c.what;
    if (c.zoomBy == 1.0) {
      EXPECT_EQ(before + c.move, view->GetScrollPosition()) << c.what;
    }
  }
}

TEST_F(ScrollZoomViewTest, ZoomCommandsSetPresetsAndShowWhichAreCheckedAndEnabled) {
  g_Properties->SetPropertyValue_int(48, 0);
  g_Properties->SetPropertyValue_double(49, 4.3);
  EXPECT_NEAR(90.0936, CScrollZoomView::GetZoomFactor(), 1e-9);
  g_Properties->SetPropertyValue_int(48, 1);
  EXPECT_NEAR(4.3 * 0.291 * 28.346456692913385, CScrollZoomView::GetZoomFactor(), 1e-9);
  g_Properties->SetPropertyValue_int(48, 2);
  EXPECT_EQ(0.0, CScrollZoomView::GetZoomFactor());
  g_Properties->SetPropertyValue_int(48, 0);

  view->OnRangeZoom(CScrollZoomView::kZoom100);
  EXPECT_NEAR(100 / 90.0936, view->GetZoom(), 1e-9);
  // The rulers' unit in layout units at this zoom: an inch, a centimetre,
  // else one layout unit.
  const double zoom = view->GetZoom();
  const struct { int unit; double size; } units[] = {{0, 9144 * zoom / 100}, {1, 3600 * zoom / 100}, {2, 1.0}};
  for (const auto& u : units) {
    g_Properties->SetPropertyValue_int(48, u.unit);
    EXPECT_NEAR(u.size, view->GetUnitSizeInQzdiu(), 1e-9) << u.unit;
  }
  g_Properties->SetPropertyValue_int(48, 0);
  // 8 to 16 per cent lie below the smallest zoom, 1600 above the largest.
  for (UINT id = 40270; id <= 40286; ++id) {
    CRecordingCmdUI ui;
    ui.m_nID = id;
    view->OnUpdateRangeZoom(&ui);
    const bool enabled = (id >= 40275 && id <= 40282) || id >= 40284;
    EXPECT_EQ(enabled ? 1 : 0, ui.enabled) << id;
    EXPECT_EQ(id == 40279 ? 1 : 0, ui.checked) << id;
  }
  // A zoom that is no preset leaves the marks alone.
  view->ZoomIn();
  CRecordingCmdUI ui;
  ui.m_nID = 40279;
  view->OnUpdateRangeZoom(&ui);
  EXPECT_EQ(-1, ui.checked);

  view->OnRangeZoom(CScrollZoomView::kLargestZoomCommand);
  EXPECT_DOUBLE_EQ(CScrollZoomView::kMaxZoom, view->GetZoom());
  // Fit width: the page's width fills the view's width less the strip.
  view->OnRangeZoom(CScrollZoomView::kFitWidthCommand);
  EXPECT_NEAR(100000 * view->GetZoom() / 100, view->GetPageSize().cx, 1);
  // Fit page: its height fills the view's height.
  view->OnRangeZoom(CScrollZoomView::kFitPageCommand);
  EXPECT_NEAR(140000 * view->GetZoom() / 100, view->GetPageSize().cy, 1);
}
