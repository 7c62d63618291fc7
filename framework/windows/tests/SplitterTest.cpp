// Splitter windows on their split view: creation in a frame, the pane grid,
// the three arrangements and their layout, the top pane, scrolling in step
// through a shared bar, dragging the bar, pictures missing, and the
// splitter's hit codes and tracking rectangles. A split frame is rendered
// to split-frame.png in the build folder. Skips without a display.
#include <gtest/gtest.h>

#include <filesystem>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "framework/drawing/CDC.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/CScrollView.h"
#include "framework/windows/CSplitterWnd.h"
#include "framework/windows/CView.h"
#include "framework/windows/SplitView.h"
#include "platform/tests/EventPump.h"
#include "platform/files/Bundle.h"
#include "platform/graphics/Image.h"
#include "platform/windows/Application.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

using test_support::pump;
using test_support::pumpUntil;

namespace {

// A pane that fills itself with a colour and a band of stripes, and
// scrolls horizontally by ten per line from its bar's position.
class CPaneView : public CView {
  DECLARE_DYNCREATE(CPaneView)

 public:
  static int s_made;
  COLORREF colour;
  int draws = 0;
  std::vector<int> scrolledTo;

  CPaneView() : colour(s_made++ % 2 ? RGB(230, 150, 40) : RGB(40, 120, 220)) {}
  void OnDraw(CDC* pDC) override {
    ++draws;
    CRect all;
    GetClientRect(&all);
    pDC->FillSolidRect(&all, colour);
    for (int x = 10; x < all.right; x += 40) pDC->FillSolidRect(x, 10, 20, all.bottom - 20, RGB(255, 255, 255));
  }
  void OnHScroll(UINT nSBCode, int nPos, CScrollBar* pBar) override {
    const int from = pBar->GetScrollPos();
    const int to = nSBCode == SB_THUMBTRACK ? nPos : from + (nSBCode == SB_LINEDOWN ? 10 : nSBCode == SB_LINEUP ? -10 : 0);
    pBar->SetScrollPos(to);
    scrolledTo.push_back(to);
  }
};
int CPaneView::s_made = 0;
IMPLEMENT_DYNCREATE(CPaneView, CView)

// A pane that scrolls over content wider and taller than itself.
class CScrollPane : public CScrollView {
  DECLARE_DYNCREATE(CScrollPane)

 public:
  void OnDraw(CDC*) override {}
  void OnInitialUpdate() override { SetScrollSizes(1, CSize(3000, 3000), CSize(200, 200), CSize(20, 20)); }
};
IMPLEMENT_DYNCREATE(CScrollPane, CScrollView)

class CSplitFrame : public CFrameWnd {
 public:
  int rows = 2, cols = 1;
  CSplitterWnd split;
  BOOL OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) override {
    return split.Create(this, rows, cols, CSize(10, 10), pContext, 0x50300001, AFX_IDW_PANE_FIRST);
  }
};

CRect FrameOf(plat::View* v) {
  plat::Rect f = v->frame();
  return CRect(int(f.minX()), int(f.minY()), int(f.maxX()), int(f.maxY()));
}

class SplitterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
  }
  void TearDown() override {
    if (frame) Close();
  }
  // A frame of 600 x 400 whose client is a splitter of two panes.
  CSplitFrame* Open(int rows = 2, int cols = 1, CRuntimeClass* paneClass = RUNTIME_CLASS(CPaneView)) {
    CPaneView::s_made = 0;
    frame = new CSplitFrame;
    frame->rows = rows;
    frame->cols = cols;
    CCreateContext context;
    context.m_pNewViewClass = paneClass;
    if (!frame->Create(nullptr, "Split", WS_OVERLAPPED, CRect(0, 0, 600, 400), nullptr, nullptr, 0, &context)) {
      frame = nullptr;
      return nullptr;
    }
    return frame;
  }
  void Close() {
    frame->split.MacDestroy();
    frame->DestroyWindow();
    frame = nullptr;
  }
  CPaneView* Pane(int row) { return static_cast<CPaneView*>(frame->split.GetPane(row, 0)); }
  SplitView* Split() { return SplitView::of(frame->split.PlatformView()); }
  void SetRatio(float ratio) { plat::setViewData(frame->split.PlatformView(), SplitView::kRatioTag, 4, &ratio); }
  void SetOrientation(int32_t o) {
    plat::setViewData(frame->split.PlatformView(), SplitView::kOrientationTag, 4, &o);
  }

  CSplitFrame* frame = nullptr;
};

}  // namespace

TEST_F(SplitterTest, ADynamicSplitterHasTwoRowsInOneColumnWithItsTopPaneClosed) {
  // One row in two columns is asked for; two rows are made all the same.
  ASSERT_NE(nullptr, Open(1, 2));
  CSplitterWnd& s = frame->split;
  EXPECT_EQ(2, s.GetRowCount());
  EXPECT_EQ(1, s.GetColumnCount());
  ASSERT_NE(nullptr, Pane(0));
  ASSERT_NE(nullptr, Pane(1));
  EXPECT_EQ(59664, s.IdFromRowCol(1, 0));
  int row = -1, col = -1;
  EXPECT_TRUE(s.IsChildPane(Pane(1), &row, &col));
  EXPECT_EQ(1, row);
  EXPECT_EQ(0, col);
  CWnd* bar = s.GetDlgItem(59904);
  ASSERT_NE(nullptr, bar);
  EXPECT_FALSE(s.IsChildPane(bar, &row, &col));
  EXPECT_EQ(-1, row);
  // Both rows have records, each with its current size unknown.
  int cur = 0, min = 0;
  s.GetRowInfo(1, cur, min);
  EXPECT_EQ(-1, cur);
  EXPECT_EQ(10, min);
  // The top pane has no height until it is reopened.
  EXPECT_EQ(0, s.GetTopViewHeight());
  EXPECT_EQ(0, FrameOf(Pane(0)->PlatformView()).Height());
  EXPECT_GT(FrameOf(Pane(1)->PlatformView()).Height(), 300);
  CRect client;
  s.GetClientRect(&client);
  EXPECT_EQ(CRect(0, 0, 600, 400), client);
  s.ReopenTopView(500);
  EXPECT_FLOAT_EQ(0.95f, Split()->m_ratio);
  EXPECT_EQ(380, s.GetTopViewHeight());
  s.SplitRow(100);
  EXPECT_FLOAT_EQ(0.25f, Split()->m_ratio);
  s.CloseTopView();
  EXPECT_EQ(0, s.GetTopViewHeight());
  // No room for a column: the splitter was made for one.
  EXPECT_FALSE(s.SplitColumn(200));
  EXPECT_EQ(1, s.GetColumnCount());
}

TEST_F(SplitterTest, TheThreeArrangementsPlaceThePanesAndBars) {
  ASSERT_NE(nullptr, Open());
  const double hb = SplitView::HorizontalBarHeight(), vb = SplitView::VerticalBarWidth();
  ASSERT_EQ(7, hb);
  ASSERT_EQ(7, vb);
  plat::View* a = Pane(0)->PlatformView();
  plat::View* b = Pane(1)->PlatformView();
  plat::View* barA = frame->split.GetDlgItem(59920)->PlatformView();
  plat::View* barB = frame->split.GetDlgItem(59921)->PlatformView();
  plat::View* shared = frame->split.GetDlgItem(59904)->PlatformView();
  // One above the other, half each of 400 - 15 - 7 = 378.
  SetRatio(0.5f);
  EXPECT_EQ(CRect(0, 0, 585, 189), FrameOf(a));
  EXPECT_EQ(CRect(585, 0, 600, 189), FrameOf(barA));
  EXPECT_EQ(CRect(0, 196, 585, 385), FrameOf(b));
  EXPECT_EQ(CRect(585, 196, 600, 385), FrameOf(barB));
  EXPECT_EQ(CRect(0, 385, 585, 400), FrameOf(shared));
  plat::Rect first, second, bar;
  Split()->CalculateRects(&first, &second, &bar);
  EXPECT_EQ(SplitView::kPartBar, Split()->hitTest(plat::Point{300, 192}));
  EXPECT_EQ(SplitView::kPartFirst, Split()->hitTest(plat::Point{300, 188}));
  EXPECT_EQ(SplitView::kPartSecond, Split()->hitTest(plat::Point{300, 196}));
  // Ratio 0: the second pane takes all the height.
  SetRatio(0.0f);
  EXPECT_EQ(0, FrameOf(a).Height());
  EXPECT_EQ(378, FrameOf(b).Height());
  // Side by side: the first pane (row 0) on the right, bars along the
  // bottoms, the shared bar right of the second rectangle.
  SetOrientation(1);
  SetRatio(0.5f);
  const int half = int(std::trunc((600 - 15 - vb) * 0.5));
  EXPECT_EQ(CRect(0, 0, half, 385), FrameOf(b));
  EXPECT_EQ(CRect(half + 7, 0, half + 7 + (578 - half), 385), FrameOf(a));
  EXPECT_EQ(CRect(0, 385, half, 400), FrameOf(barB));
  EXPECT_EQ(CRect(585, 0, 600, 385), FrameOf(shared));
  // Overlaid: both panes take the whole area less the strip, the second
  // with the opacity 1 - ratio, and there is no bar to hit.
  SetOrientation(2);
  SetRatio(0.3f);
  EXPECT_EQ(CRect(0, 0, 585, 385), FrameOf(a));
  EXPECT_EQ(CRect(0, 0, 585, 385), FrameOf(b));
  float alpha = 0;
  ASSERT_EQ(0, plat::getViewData(b, plat::fourCC("MVTr"), 4, &alpha, nullptr));
  EXPECT_FLOAT_EQ(0.7f, alpha);
  ASSERT_EQ(0, plat::getViewData(a, plat::fourCC("MVTr"), 4, &alpha, nullptr));
  EXPECT_FLOAT_EQ(1.0f, alpha);
  for (double y : {0.0, 100.0, 384.0}) EXPECT_NE(SplitView::kPartBar, Split()->hitTest(plat::Point{300, y}));
  EXPECT_FALSE(Split()->BeginTrack(plat::Point{300, 0}));
}

TEST_F(SplitterTest, ThePanesFollowTheFrameWhenItIsResizedAndKeepTheSplitsProportion) {
  ASSERT_NE(nullptr, Open());
  frame->ShowWindow(SW_SHOW);
  SetRatio(0.5f);
  plat::View* a = Pane(0)->PlatformView();
  plat::View* b = Pane(1)->PlatformView();
  plat::View* shared = frame->split.GetDlgItem(59904)->PlatformView();
  ASSERT_EQ(CRect(0, 0, 585, 189), FrameOf(a));
  // 600 x 400 to 900 x 700, as the user drags the window's corner; then back.
  for (const CSize& size : {CSize(900, 700), CSize(600, 400)}) {
    frame->MoveWindow(0, 0, size.cx, size.cy, TRUE);
    ASSERT_TRUE(pumpUntil([&] { return FrameOf(frame->split.PlatformView()) == CRect(0, 0, size.cx, size.cy); }))
        << "the splitter keeps " << FrameOf(frame->split.PlatformView()).Width() << " x "
        << FrameOf(frame->split.PlatformView()).Height();
    const int half = (size.cy - 15 - 7) / 2;
    EXPECT_EQ(CRect(0, 0, size.cx - 15, half), FrameOf(a)) << size.cx;
    EXPECT_EQ(CRect(0, half + 7, size.cx - 15, size.cy - 15), FrameOf(b)) << size.cx;
    EXPECT_EQ(CRect(0, size.cy - 15, size.cx - 15, size.cy), FrameOf(shared)) << size.cx;
    EXPECT_FLOAT_EQ(0.5f, Split()->m_ratio);
  }
}

TEST_F(SplitterTest, TaggedDataChecksSizesAndLeavesTheFieldOnAMismatch) {
  ASSERT_NE(nullptr, Open());
  plat::View* v = frame->split.PlatformView();
  SetRatio(0.4f);
  double wide = 0.9;
  EXPECT_EQ(SplitView::kErrDataSizeMismatch, plat::setViewData(v, SplitView::kRatioTag, 8, &wide));
  float ratio = 0;
  size_t size = 0;
  EXPECT_EQ(0, plat::getViewData(v, SplitView::kRatioTag, 4, &ratio, &size));
  EXPECT_FLOAT_EQ(0.4f, ratio);
  EXPECT_EQ(4u, size);
  EXPECT_EQ(SplitView::kErrDataSizeMismatch, plat::getViewData(v, SplitView::kRatioTag, 8, &wide, &size));
  EXPECT_EQ(0, plat::setViewData(v, SplitView::kRatioTag, 4, nullptr));
  CSplitterWnd* owner = nullptr;
  EXPECT_EQ(0, plat::getViewData(v, plat::fourCC("MFCp"), sizeof owner, &owner, nullptr));
  EXPECT_EQ(&frame->split, owner);
}

TEST_F(SplitterTest, AClickOnTheSharedBarScrollsEveryPaneOfTheColumnFromTheSameStart) {
  ASSERT_NE(nullptr, Open());
  SetRatio(0.5f);
  frame->ShowWindow(SW_SHOW);
  auto* bar = static_cast<CScrollBar*>(frame->split.GetDlgItem(59904));
  bar->SetScrollRange(0, 1000);
  bar->SetScrollPos(100);
  ASSERT_TRUE(pumpUntil([&] { return Pane(0)->draws > 0 && Pane(1)->draws > 0; }));
  // The right arrow of the horizontal bar along the bottom.
  plat::View* v = bar->PlatformView();
  const plat::Point arrow{v->frame().size.width - 5, 7};
  ASSERT_TRUE(plat::synthesizeMouse(v, plat::MouseAction::kPress, arrow, 1));
  ASSERT_TRUE(plat::synthesizeMouse(v, plat::MouseAction::kRelease, arrow, 1));
  ASSERT_TRUE(pumpUntil([&] { return !Pane(1)->scrolledTo.empty(); }));
  // The bar's own step (to 101), then the line step of each pane from there.
  EXPECT_EQ((std::vector<int>{101, 111}), Pane(0)->scrolledTo);
  EXPECT_EQ(Pane(0)->scrolledTo, Pane(1)->scrolledTo);
  // The same through the message the bar sends.
  Pane(0)->scrolledTo.clear();
  Pane(1)->scrolledTo.clear();
  bar->SetScrollPos(110);
  frame->split.SendMessage(WM_HSCROLL, SB_LINEDOWN, LPARAM(bar->m_hWnd));
  EXPECT_EQ(std::vector<int>{120}, Pane(0)->scrolledTo);
  EXPECT_EQ(std::vector<int>{120}, Pane(1)->scrolledTo);
  EXPECT_EQ(120, bar->GetScrollPos());
}

TEST_F(SplitterTest, TheWheelScrollsEveryScrollingPaneOfTheSharedBarFromTheSameStart) {
  ASSERT_NE(nullptr, Open(2, 1, RUNTIME_CLASS(CScrollPane)));
  SetRatio(0.5f);
  for (int row = 0; row < 2; ++row) static_cast<CScrollView*>(frame->split.GetPane(row, 0))->OnInitialUpdate();
  auto* bar = static_cast<CScrollBar*>(frame->split.GetDlgItem(59904));
  bar->SetScrollPos(100);
  // One notch to the right: each pane scrolls two lines from 100.
  EXPECT_TRUE(frame->split.OnMouseWheel(0x8000, -120, CPoint(0, 0)));
  EXPECT_EQ(140, bar->GetScrollPos());
}

TEST_F(SplitterTest, DraggingTheBarMovesTheRatioAndStopsAtTheEdges) {
  ASSERT_NE(nullptr, Open());
  SetRatio(0.5f);
  frame->ShowWindow(SW_SHOW);
  plat::View* v = frame->split.PlatformView();
  ASSERT_TRUE(test_support::pumpUntilShown(v));
  auto ratioNear = [&](double r) { return std::fabs(Split()->m_ratio - r) <= 1e-5; };
  // The bar lies at y 189 ... 196; grab it 3 pixels below its top.
  ASSERT_TRUE(plat::synthesizeMouse(v, plat::MouseAction::kPress, plat::Point{300, 192}, 1));
  ASSERT_TRUE(pumpUntil([&] { return Split()->IsTracking(); }));
  ASSERT_TRUE(plat::synthesizeMouse(v, plat::MouseAction::kMove, plat::Point{300, 92}, 1));
  pumpUntil([&] { return ratioNear(0.5 - 100.0 / 378.0); });
  EXPECT_NEAR(0.5 - 100.0 / 378.0, Split()->m_ratio, 1e-5);
  EXPECT_NEAR(89, FrameOf(Pane(0)->PlatformView()).Height(), 1);
  // Far beyond the top: the bar stops at the edge less the grab offset.
  ASSERT_TRUE(plat::synthesizeMouse(v, plat::MouseAction::kMove, plat::Point{300, -500}, 1));
  pumpUntil([&] { return ratioNear(0); });
  EXPECT_NEAR(0.0f, Split()->m_ratio, 1e-5);
  ASSERT_TRUE(plat::synthesizeMouse(v, plat::MouseAction::kMove, plat::Point{300, 5000}, 1));
  pumpUntil([&] { return ratioNear(1); });
  EXPECT_FLOAT_EQ(1.0f, Split()->m_ratio);
  ASSERT_TRUE(plat::synthesizeMouse(v, plat::MouseAction::kRelease, plat::Point{300, 5000}, 1));
  pumpUntil([&] { return !Split()->IsTracking(); });
  EXPECT_FALSE(Split()->IsTracking());
  // A click on a pane starts no drag.
  ASSERT_TRUE(plat::synthesizeMouse(Pane(1)->PlatformView(), plat::MouseAction::kPress, plat::Point{5, 5}, 1));
  pump(0);
  EXPECT_FALSE(Split()->IsTracking());
  plat::synthesizeMouse(Pane(1)->PlatformView(), plat::MouseAction::kRelease, plat::Point{5, 5}, 1);
}

TEST_F(SplitterTest, ActivatingTheNextPaneWrapsAroundTheGrid) {
  ASSERT_NE(nullptr, Open());
  CSplitterWnd& s = frame->split;
  s.SetActivePane(1, 0);
  int row = -1;
  ASSERT_EQ(Pane(1), s.GetActivePane(&row));
  EXPECT_TRUE(s.CanActivateNext());
  s.ActivateNext(FALSE);
  EXPECT_EQ(Pane(0), s.GetActivePane(&row));
  EXPECT_EQ(0, row);
  s.ActivateNext(TRUE);
  EXPECT_EQ(Pane(1), s.GetActivePane(&row));
  EXPECT_EQ(1, row);
}

TEST_F(SplitterTest, ScreenshotOfASplitFrameAndItsOverlay) {
  ASSERT_NE(nullptr, Open());
  SetRatio(0.4f);
  frame->ShowWindow(SW_SHOW);
  ASSERT_TRUE(pumpUntil([&] { return Pane(0)->draws > 0 && Pane(1)->draws > 0; }));
  plat::View* v = frame->split.PlatformView();
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(pumpUntil([&] { return v->capture(&px, &w, &h) && w == 600 && h == 400; }));
  // The bar's ridges sit in its middle: dark and light lines across it.
  const int barTop = int(std::trunc(378 * 0.4));
  auto at = [&](int x, int y) { return &px[(size_t(y) * w + x) * 4]; };
  EXPECT_LT(at(291, barTop + 2)[0], 160);  // a groove of the grip
  EXPECT_GT(at(100, barTop + 2)[0], 190);  // the bar's face
  EXPECT_TRUE(plat::WritePng("split-frame.png", px.data(), w, h, size_t(w) * 4));
  // Overlaid at 0.3: the second pane shows at 70 % over the first.
  SetOrientation(2);
  SetRatio(0.3f);
  ASSERT_TRUE(pumpUntil([&] {
    return v->capture(&px, &w, &h) && w == 600 && h == 400 && at(5, 200)[2] < 200 && at(5, 200)[2] > 60;
  }));
  EXPECT_TRUE(plat::WritePng("split-overlay.png", px.data(), w, h, size_t(w) * 4));
}

TEST_F(SplitterTest, MissingBarPicturesMakeTheSplitterFailAndLeaveNoWindow) {
  char pattern[] = "/tmp/orkenna-split-XXXXXX";
  ASSERT_NE(nullptr, mkdtemp(pattern));
  ASSERT_TRUE(std::filesystem::create_directories(std::string(pattern) + "/Resources"));
  plat::SetApplicationFolder(pattern);
  CSplitFrame* f = Open();
  plat::SetApplicationFolder(nullptr);
  EXPECT_EQ(nullptr, f);
  EXPECT_EQ(nullptr, frame);
  // With the pictures back a splitter is made again.
  EXPECT_NE(nullptr, Open());
  EXPECT_GT(std::filesystem::remove_all(pattern), 0u);
}

// ---- Hit codes and tracking rectangles (called directly) --------------------------------------

TEST_F(SplitterTest, HitCodesAndTrackingRectanglesOfTheSplitterModel) {
  ASSERT_NE(nullptr, Open());
  CSplitterWnd& s = frame->split;
  s.m_nMaxCols = 1;
  // Row 0's current size is -1: the bar strip runs from y 1 to 7 inside
  // the border.
  struct Case {
    int x, y, code;
  };
  for (const Case& c : {Case{2, 1, 101}, Case{597, 7, 101}, Case{300, 4, 101}, Case{1, 4, 0}, Case{598, 4, 0},
                        Case{300, 0, 0}, Case{300, 8, 0}, Case{300, 200, 0}})
    EXPECT_EQ(c.code, s.HitTest(CPoint(c.x, c.y))) << c.x << ", " << c.y;
  CRect inside;
  s.GetInsideRect(inside);
  EXPECT_EQ(CRect(2, 2, 598, 398), inside);
  CRect r;
  s.GetHitRect(101, r);
  EXPECT_EQ(CPoint(0, -2), s.m_ptTrackOffset);
  EXPECT_EQ(4, r.Height());
  EXPECT_EQ(CRect(2, 2, 598, 6), r);
  s.StartTracking(101);
  EXPECT_TRUE(s.m_bTracking);
  EXPECT_EQ(101, s.m_htTrack);
  EXPECT_EQ(&s, CWnd::GetCapture());
  EXPECT_EQ(CRect(2, 2, 598, 394), s.m_rectLimit);
  // Arrow keys do not move the cursor, and the tracker follows the mouse
  // inside the limit.
  s.OnMouseMove(0, CPoint(50, 100));
  EXPECT_EQ(98, s.m_rectTracker.top);
  s.OnMouseMove(0, CPoint(50, 1000));
  EXPECT_EQ(394, s.m_rectTracker.top);
  CWnd::ReleaseCapture();
}

TEST_F(SplitterTest, AKeyboardSplitOfOneRowAndOneColumnTracksTheVerticalBox) {
  ASSERT_NE(nullptr, Open());
  CSplitterWnd& s = frame->split;
  s.m_nRows = 1;
  s.m_nMaxRows = 2;
  s.m_nMaxCols = 1;
  EXPECT_TRUE(s.DoKeyboardSplit());
  EXPECT_EQ(CSplitterWnd::vSplitterBox, s.m_htTrack);
  CWnd::ReleaseCapture();
  s.m_nMaxRows = 1;
  EXPECT_FALSE(s.DoKeyboardSplit());
  s.m_nRows = 2;
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
