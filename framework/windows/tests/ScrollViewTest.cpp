// Scroll views in a document frame with the frame's scroll bars and status
// bar: scroll sizes and their defaults, the bars' state, scrolling by the
// arrows, pages, thumb and wheel, positions; form views made from a layout;
// the status bar's panes, buttons and clicks; a screenshot of the whole
// window. Skips without a display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDC.h"
#include "framework/drawing/CFont.h"
#include "framework/foundation/AfxState.h"
#include "framework/foundation/WinGdi.h"
#include "framework/windows/CCreateContext.h"
#include "framework/windows/CFormView.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CMenu.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/CScrollView.h"
#include "framework/windows/CStatusBarMac.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/Win32Messages.h"
#include "platform/tests/EventPump.h"
#include "platform/events/EventLoop.h"
#include "platform/graphics/Image.h"
#include "platform/windows/Application.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

using test_support::pump;
using test_support::pumpUntil;

namespace {

// A score-like document of 1000 x 800 pixels: a grid with its coordinates,
// drawn from the scroll position.
class CPageView : public CScrollView {
  DECLARE_DYNCREATE(CPageView)

 public:
  int draws = 0;
  void OnInitialUpdate() override {
    SetScrollSizes(MM_TEXT, CSize(1000, 800));
    CScrollView::OnInitialUpdate();
  }
  void OnDraw(CDC* pDC) override {
    ++draws;
    const CPoint at = GetScrollPosition();
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, RGB(200, 200, 200));
    pDC->FillSolidRect(-at.x, -at.y, 1000, 800, RGB(255, 255, 250));
    CFont font;
    font.CreateFont(11, 0, 0, 0, 400, FALSE, FALSE, FALSE, 0, 0, 0, 0, 0, "Arial");
    CFont* old = pDC->SelectObject(&font);
    for (int x = 0; x <= 1000; x += 100) pDC->FillSolidRect(x - at.x, -at.y, 1, 800, RGB(120, 160, 220));
    for (int y = 0; y <= 800; y += 100) pDC->FillSolidRect(-at.x, y - at.y, 1000, 1, RGB(120, 160, 220));
    for (int x = 0; x < 1000; x += 200)
      for (int y = 0; y < 800; y += 200) {
        CString label;
        label.Format("%d,%d", x, y);
        pDC->TextOut(x + 4 - at.x, y + 4 - at.y, label);
      }
    pDC->SelectObject(old);
  }
};
IMPLEMENT_DYNCREATE(CPageView, CScrollView)

class ScrollViewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    app = new CWinApp("scrolling");
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CPageView);
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Score", 0, CRect(20, 20, 420, 320), nullptr, nullptr, 0, &context));
    AfxGetModuleState()->m_pMainWnd = frame;
    ASSERT_NE(nullptr, frame->MacCreateStatusBar(11));
    ASSERT_NE(nullptr, frame->MacCreateScroll(WS_VSCROLL));
    ASSERT_NE(nullptr, frame->MacCreateScroll(WS_HSCROLL));
    frame->RecalcLayout(TRUE);
    view = static_cast<CPageView*>(frame->m_pCreatedView);
    frame->SetActiveView(view);
    view->OnInitialUpdate();
    bar = frame->m_pStatusBarMac;
    frame->ShowWindow(SW_SHOW);
    pumpUntil([&] { return view->draws > 0; });
  }
  void TearDown() override {
    AfxGetModuleState()->m_pMainWnd = nullptr;
    if (frame) frame->DestroyWindow();
    delete app;
  }
  CWinApp* app = nullptr;
  CFrameWnd* frame = nullptr;
  CPageView* view = nullptr;
  CStatusBarMac* bar = nullptr;
};

}  // namespace

TEST(ScrollView, SizesTakeTenthsAsDefaultStepsAndPositiveHeights) {
  struct Case {
    CSize total, page, line;
    CSize wantTotal, wantPage, wantLine;
  } cases[] = {
      {{1000, 800}, {0, 0}, {0, 0}, {1000, 800}, {100, 80}, {10, 8}},
      {{1000, 800}, {200, 0}, {0, 0}, {1000, 800}, {200, 80}, {20, 8}},
      {{1000, -800}, {0, -40}, {0, -3}, {1000, 800}, {100, 40}, {10, 3}},
  };
  for (const Case& c : cases) {
    CPageView v;
    v.SetScrollSizes(MM_TEXT, c.total, c.page, c.line);  // no view yet: stored only
    int mode = 0;
    SIZE total, page, line;
    v.GetDeviceScrollSizes(mode, total, page, line);
    EXPECT_EQ(MM_TEXT, mode);
    EXPECT_EQ(c.wantTotal, CSize(total));
    EXPECT_EQ(c.wantPage, CSize(page));
    EXPECT_EQ(c.wantLine, CSize(line));
  }
  CPageView v;
  EXPECT_EQ(CSize(2, 0), v.GetWheelScrollDistance(CSize(25, -37), TRUE, FALSE));
  EXPECT_FALSE(v.HandleMButtonDown(0, 0));
}

TEST(ScrollView, BarsNeededForContentWiderOrTallerThanTheClient) {
  // A view without bar controls: each bar takes 15 pixels of the client.
  struct Case {
    CSize total;
    CSize need;
  } cases[] = {
      {{300, 200}, {0, 0}},   // smaller both ways
      {{1000, 200}, {1, 0}},  // wider only
      {{1000, 260}, {1, 1}},  // wider, and the horizontal bar makes it taller than what remains
      {{300, 800}, {0, 1}},   // taller only
      {{380, 800}, {1, 1}},   // taller, and the vertical bar makes it wider than what remains
  };
  for (const Case& c : cases) {
    CPageView v;
    v.m_totalDev = c.total;
    CSize need, range;
    CPoint move;
    v.GetScrollBarState(CSize(385, 265), need, range, move, TRUE);
    EXPECT_EQ(c.need, need) << c.total.cx << " x " << c.total.cy;
    EXPECT_EQ(CPoint(0, 0), move);
  }
}

TEST_F(ScrollViewTest, TheFramesBarsServeTheViewAndScrollingStaysWithinTheirLimits) {
  CScrollBar* horz = view->GetScrollBarCtrl(SB_HORZ);
  CScrollBar* vert = view->GetScrollBarCtrl(SB_VERT);
  ASSERT_NE(nullptr, horz);
  ASSERT_NE(nullptr, vert);
  // The view is 385 x 265: a page of the bar is the visible part.
  EXPECT_EQ(615, view->GetScrollLimit(SB_HORZ));
  EXPECT_EQ(535, view->GetScrollLimit(SB_VERT));
  BOOL hasHorz = FALSE, hasVert = FALSE;
  view->CheckScrollBars(hasHorz, hasVert);
  EXPECT_TRUE(hasHorz);
  EXPECT_TRUE(hasVert);

  struct Step {
    const char* what;
    bool vertical;
    UINT code;
    int pos;
    CPoint want;
  } steps[] = {
      {"line down", true, SB_LINEDOWN, 0, {0, 8}},
      {"page down", true, SB_PAGEDOWN, 0, {0, 88}},
      {"line up", true, SB_LINEUP, 0, {0, 80}},
      {"thumb track leaves the bar to the platform", true, SB_THUMBTRACK, 300, {0, 80}},
      {"thumb position changes nothing", true, SB_THUMBPOSITION, 300, {0, 80}},
      {"bottom stops at the limit", true, SB_BOTTOM, 0, {0, 535}},
      {"page right", false, SB_PAGEDOWN, 0, {100, 535}},
      {"line right", false, SB_LINEDOWN, 0, {110, 535}},
      {"top", true, SB_TOP, 0, {110, 0}},
      {"page up at the top stays at 0", true, SB_PAGEUP, 0, {110, 0}},
      {"left edge", false, SB_TOP, 0, {0, 0}},
  };
  for (const Step& s : steps) {
    if (s.vertical)
      view->OnVScroll(s.code, s.pos, vert);
    else
      view->OnHScroll(s.code, s.pos, horz);
    EXPECT_EQ(s.want, view->GetScrollPosition()) << s.what;
  }
  // A bar that is not the view's own is ignored.
  CScrollBar stranger;
  view->OnVScroll(SB_LINEDOWN, 0, &stranger);
  EXPECT_EQ(CPoint(0, 0), view->GetScrollPosition());

  // The wheel: two lines a notch, up for a positive delta; shift, control
  // and splitter panes are not the view's.
  struct Wheel {
    UINT flags;
    short delta;
    BOOL handled;
    CPoint want;
  } wheels[] = {
      {0, -120, TRUE, {0, 16}},
      {0, 120, TRUE, {0, 0}},
      {0x8000, -120, TRUE, {20, 0}},
      {MK_SHIFT, -120, FALSE, {20, 0}},
      {MK_CONTROL, -120, FALSE, {20, 0}},
  };
  for (const Wheel& w : wheels) {
    EXPECT_EQ(w.handled, view->OnMouseWheel(w.flags, w.delta, CPoint(0, 0))) << w.flags;
    EXPECT_EQ(w.want, view->GetScrollPosition()) << w.flags;
  }

  view->ScrollToPosition(CPoint(-5, 9999));
  EXPECT_EQ(CPoint(0, 535), view->GetScrollPosition());
  view->CenterOnPoint(CPoint(500, 400));
  // The view has no scroll-bar style of its own: both axes go to 0.
  EXPECT_EQ(CPoint(0, 0), view->GetScrollPosition());

  // Content smaller than the view: the bars are off and the position 0.
  view->ScrollToPosition(CPoint(50, 50));
  view->SetScrollSizes(MM_TEXT, CSize(200, 100));
  EXPECT_FALSE(horz->IsWindowEnabled());
  EXPECT_FALSE(vert->IsWindowEnabled());
  EXPECT_EQ(CPoint(0, 0), view->GetScrollPosition());
  view->m_bCenter = TRUE;
  EXPECT_EQ(CPoint(-92, -82), view->GetScrollPosition());
  view->m_bCenter = FALSE;
  // Scale to fit: the content follows the client and nothing scrolls.
  view->SetScaleToFitSize(CSize(1000, 800));
  EXPECT_EQ(CPoint(0, 0), view->GetScrollPosition());
  EXPECT_EQ(CSize(385, 265), view->m_totalDev);
}

TEST_F(ScrollViewTest, PrepareDCPlacesTheOriginAtTheScrollPosition) {
  view->ScrollToPosition(CPoint(30, 40));
  CDC* dc = view->GetDC();
  ASSERT_NE(nullptr, dc);
  view->OnPrepareDC(dc);
  EXPECT_EQ(CPoint(-30, -40), dc->GetViewportOrg());
  view->ReleaseDC(dc);
}

TEST_F(ScrollViewTest, StatusBarPanesFromTheRightAndTheirButtons) {
  const int widths[] = {70, 70, 100, 200, 30, 30, 30, 30, 30, 30, 60};
  for (int i = 0; i < 11; ++i) bar->SetPaneSize(i, widths[i]);
  bar->SetPaneSize(11, 99);  // past the panes: ignored
  bar->RecalculatePositions(1000);
  EXPECT_EQ(940, bar->PaneLeft(10));
  EXPECT_EQ(1000, bar->PaneRight(10));
  EXPECT_EQ(790, bar->PaneLeft(5));
  EXPECT_EQ(820, bar->PaneRight(5));

  // Clicks: an edge belongs to no pane; a disabled button posts nothing.
  auto posted = [&](int x) {
    std::vector<UINT> commands;
    bar->OnLButtonDown(0, CPoint(x, 5));
    MSG msg;
    while (PeekMessage(&msg, frame->m_hWnd, WM_COMMAND, WM_COMMAND, PM_REMOVE)) commands.push_back(UINT(msg.wParam));
    return commands;
  };
  EXPECT_TRUE(posted(820).empty());
  EXPECT_TRUE(posted(821).empty()) << "every button starts disabled";
  bar->EnableItems(TRUE, TRUE, TRUE, TRUE, TRUE);
  EXPECT_EQ(std::vector<UINT>{904}, posted(821));
  EXPECT_EQ(std::vector<UINT>{906}, posted(800));
  EXPECT_EQ(std::vector<UINT>{32818}, posted(775));
  app->m_dwStateWord = 0x1005;
  EXPECT_EQ(std::vector<UINT>{32876}, posted(600));  // pane 3
  EXPECT_EQ(0x1305u, app->m_dwStateWord);
  bar->EnableItems(FALSE, TRUE, TRUE, TRUE, TRUE);
  EXPECT_TRUE(posted(800).empty());
  EXPECT_EQ(int(CStatusBarMac::stateGrey), bar->m_nButtonState[0]);

  // View mode 2 presses the facing-pages button; the others are up.
  bar->m_nViewMode = 2;
  bar->UpdateIcons();
  EXPECT_EQ((std::vector<int>{3, 0, 0, 2, 0}), std::vector<int>(bar->m_nButtonState, bar->m_nButtonState + 5));
  // Rollover under the mouse, but a pressed button stays pressed; leaving
  // returns every rollover to up.
  bar->OnMouseMove(0, CPoint(835, 5));
  EXPECT_EQ(int(CStatusBarMac::stateOver), bar->m_nButtonState[1]);
  bar->OnMouseMove(0, CPoint(895, 5));
  EXPECT_EQ(int(CStatusBarMac::stateDown), bar->m_nButtonState[3]);
  bar->OnMouseMove(0, CPoint(925, 5));
  EXPECT_EQ(int(CStatusBarMac::stateOver), bar->m_nButtonState[4]);
  bar->OnMouseLeave();
  EXPECT_EQ((std::vector<int>{3, 0, 0, 2, 0}), std::vector<int>(bar->m_nButtonState, bar->m_nButtonState + 5));

  // The zoom pane's menu: the preset percentages and the fits.
  CMenu zoom;
  ASSERT_TRUE(zoom.LoadMenu(CStatusBarMac::kZoomMenu));
  EXPECT_EQ(18u, zoom.GetMenuItemCount());
  EXPECT_EQ(40279u, zoom.GetMenuItemID(9));

  bar->SetPaneText(1, "Part 1");
  bar->SetPaneText(20, "nowhere");
  EXPECT_EQ("Part 1", std::string(LPCSTR(bar->GetPaneText(1))));
  EXPECT_TRUE(bar->GetPaneText(20).IsEmpty());
}

TEST_F(ScrollViewTest, ABarOfFivePanesDrawsNoButtonsAndIgnoresLaterPanes) {
  CStatusBarMac small;
  ASSERT_TRUE(small.Create(frame, 5));
  small.SetPaneSize(7, 30);
  EXPECT_EQ(5, small.m_nPaneCount);
  small.RecalculatePositions(300);
  small.EnableItems(TRUE, TRUE, TRUE, TRUE, TRUE);
  small.OnMouseMove(0, CPoint(290, 5));
  for (int k = 0; k < 5; ++k) EXPECT_EQ(int(CStatusBarMac::stateUp), small.m_nButtonState[k]);
  small.DestroyWindow();
}

TEST_F(ScrollViewTest, ScreenshotOfADocumentWindowWithItsStatusBarAndAScrolledView) {
  const int widths[] = {90, 70, 70, 90, 60, 30, 30, 30, 30, 30, 60};
  for (int i = 0; i < 11; ++i) bar->SetPaneSize(i, widths[i]);
  frame->SetWindowPos(nullptr, 0, 0, 760, 420, SWP_NOMOVE | SWP_NOZORDER);
  frame->RecalcLayout(TRUE);
  // The toolkit lays the bar and the view out at the sizes the frame gave
  // them before the picture is taken.
  auto laidOut = [](CWnd* wnd) {
    CRect r;
    wnd->GetClientRect(&r);
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    return wnd->PlatformView()->capture(&px, &w, &h) && w == r.Width() && h == r.Height();
  };
  ASSERT_TRUE(pumpUntil([&] { return laidOut(bar) && laidOut(view); })) << "the frame's new size was never laid out";
  CRect client;
  bar->GetClientRect(&client);
  bar->RecalculatePositions(client.Width());
  bar->SetPaneText(0, "Ready");
  bar->SetPaneText(1, "Piano");
  bar->SetPaneText(2, "Page 1");
  bar->SetPaneText(3, "m. 12");
  bar->SetPaneText(10, "100%");
  bar->EnableItems(TRUE, TRUE, TRUE, TRUE, TRUE);
  bar->m_nViewMode = 1;
  bar->UpdateIcons();
  view->ScrollToPosition(CPoint(150, 120));
  pump(0);
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  ASSERT_TRUE(frame->PlatformWindow()->contentView()->capture(&px, &w, &h));
  EXPECT_TRUE(plat::WritePng(std::string(ORKENNA_BINARY_DIR) + "/document-window-status-bar.png", px.data(), w, h,
                             size_t(w) * 4));
  // The view shows the grid from the scroll position: the line at x = 200
  // lies 50 pixels in.
  const uint8_t* at = &px[(size_t(60) * w + 50) * 4];
  EXPECT_LT(at[0], 200) << "a grid line";
}

TEST_F(ScrollViewTest, AFormViewHostsItsLayoutAndScrollsOverItsSize) {
  class CForm : public CFormView {
   public:
    CForm() : CFormView(180u) {}
  };
  auto* form = new CForm;
  ASSERT_TRUE(form->Create(nullptr, nullptr, 0, CRect(0, 0, 200, 100), frame, 4242, nullptr));
  EXPECT_TRUE(form->IsWindowVisible());
  EXPECT_FALSE(form->GetStyle() & WS_BORDER);
  // The border became the client edge; extended styles are not kept by
  // the platform's windows (GetWindowLong answers 0 for them).
  EXPECT_EQ(4242, form->GetDlgCtrlID());
  EXPECT_NE(nullptr, form->GetDlgItem(1089)) << "the layout's static text";
  int mode = 0;
  SIZE total, page, line;
  form->GetDeviceScrollSizes(mode, total, page, line);
  EXPECT_EQ(CSize(380, 150), CSize(total));
  form->DestroyWindow();
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
