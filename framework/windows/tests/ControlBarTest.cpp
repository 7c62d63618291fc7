// Control bars: creation styles and registration with the frame, delayed
// showing applied at idle time, elements, messages passed to the owner,
// help hit tests, the window drag, the placement records and the frame's
// dock state; the dock bar's array. Skips without a display.
#include <gtest/gtest.h>

#include <vector>

#include "framework/foundation/AfxMsgMap.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CControlBar.h"
#include "framework/windows/CDockBar.h"
#include "framework/windows/CDockContext.h"
#include "framework/windows/CDockState.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/Win32Messages.h"
#include "platform/tests/EventPump.h"
#include "platform/windows/Application.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

class CTestBar : public CControlBar {
 public:
  std::vector<BOOL> updates;
  std::vector<UINT> commands;
  INT_PTR tool = -1;
  void OnUpdateCmdUI(CFrameWnd*, BOOL bDisable) override { updates.push_back(bDisable); }
  INT_PTR OnToolHitTest(CPoint, void*) const override { return tool; }
  BOOL CreateMacView(plat::Window* window, const CRect& b, DWORD, LPCSTR, UINT) override {
    plat::View* v = plat::View::create(window->contentView(), plat::makeRect(b.left, b.top, b.Width(), b.Height()));
    m_hView = HandleOf(v->handle());
    return TRUE;
  }
  BOOL Make(CWnd* parent, DWORD barStyle, UINT id, DWORD style = WS_CHILD | WS_VISIBLE) {
    m_dwStyle = barStyle;
    return CreateEx(0, nullptr, nullptr, style, 10, 10, 200, 24, parent->m_hWnd, id);
  }
};

// An owner that records the commands its bars pass on.
class COwnerFrame : public CFrameWnd {
 public:
  std::vector<UINT> commands;
  BOOL OnCommand(WPARAM wParam, LPARAM) override {
    commands.push_back(LOWORD(wParam));
    return TRUE;
  }
};

class ControlBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    frame = new COwnerFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Bars", 0, CRect(0, 0, 400, 300)));
    frame->ShowWindow(SW_SHOW);
    test_support::pumpUntil([&] { return frame->PlatformWindow()->contentView()->isVisible(); }, 5);
  }
  void TearDown() override {
    if (frame) frame->DestroyWindow();
  }
  COwnerFrame* frame = nullptr;
};

}  // namespace

TEST_F(ControlBarTest, CreationTurnsBorderCombinationsIntoThreeDimensionalBordersAndJoinsTheFrame) {
  struct Case {
    DWORD style, created;
  } cases[] = {
      {0x2800, 0x2280},  // top with a bottom border: top border, 3-D
      {0x2880, 0x2880},  // 3-D already: kept
      {0x1400, 0x1A80},  // left with a right border: top and bottom
      {0x4100, 0x4A80},  // right with a left border: top and bottom
      {0x8200, 0x8880},  // bottom with a top border: bottom border
      {0x8800, 0x8800},  // any other combination: kept
  };
  UINT id = 100;
  for (const Case& c : cases) {
    CTestBar bar;
    ASSERT_TRUE(bar.Make(frame, c.style, ++id));
    EXPECT_EQ(c.created, bar.GetBarStyle()) << std::hex << c.style;
    EXPECT_EQ(frame, bar.m_pDockSite);
    EXPECT_EQ(&bar, frame->GetControlBar(id));
  }
  // Each bar left the frame's list when it went.
  EXPECT_EQ(nullptr, frame->GetControlBar(101));
  CTestBar fresh;
  EXPECT_EQ(6, fresh.m_cxLeftBorder);
  EXPECT_EQ(1, fresh.m_cyTopBorder);
  EXPECT_EQ(32767u, fresh.m_nMRUWidth);
  EXPECT_EQ(CSize(32767, 0), fresh.CalcDynamicLayout(0, LM_STRETCH | LM_HORZ));
  EXPECT_EQ(CSize(0, 32767), fresh.CalcFixedLayout(TRUE, FALSE));
  EXPECT_EQ(CSize(0, 0), fresh.CalcFixedLayout(FALSE, TRUE));
}

TEST_F(ControlBarTest, DelayedShowingWaitsForTheIdlePassWhichAlsoUpdatesAVisibleBar) {
  CTestBar bar;
  ASSERT_TRUE(bar.Make(frame, 0, 120));
  bar.DelayShow(FALSE);
  EXPECT_FALSE(bar.IsVisible());
  EXPECT_TRUE(bar.IsWindowVisible());
  bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_FALSE(bar.IsWindowVisible());
  EXPECT_TRUE(bar.updates.empty()) << "a hidden bar is not updated";
  EXPECT_EQ(0u, bar.m_nStateFlags);
  // Show then hide on a hidden bar leaves nothing pending.
  bar.DelayShow(TRUE);
  bar.DelayShow(FALSE);
  EXPECT_EQ(0u, bar.m_nStateFlags);
  bar.DelayShow(TRUE);
  EXPECT_TRUE(bar.IsVisible());
  bar.SendMessage(WM_IDLEUPDATECMDUI, TRUE, 0);
  EXPECT_TRUE(bar.IsWindowVisible());
  EXPECT_EQ(std::vector<BOOL>{TRUE}, bar.updates);
  // The initial update is an idle update that disables items without handlers.
  bar.SendMessage(WM_INITIALUPDATE, 0, 0);
  EXPECT_EQ((std::vector<BOOL>{TRUE, TRUE}), bar.updates);
}

TEST_F(ControlBarTest, ElementsAndStyles) {
  CTestBar bar;
  EXPECT_TRUE(bar.AllocElements(3, 20));
  ASSERT_NE(nullptr, bar.m_pData);
  EXPECT_EQ(3, bar.GetCount());
  EXPECT_EQ(0, static_cast<BYTE*>(bar.m_pData)[59]);
  EXPECT_TRUE(bar.AllocElements(0, 20));
  EXPECT_EQ(nullptr, bar.m_pData);
  EXPECT_EQ(0, bar.GetCount());
  bar.SetBorders(1, 2, 3, 4);
  EXPECT_EQ(3, bar.m_cxRightBorder);
  EXPECT_EQ(4, bar.m_cyBottomBorder);
  bar.SetBarStyle(CBRS_ALIGN_TOP);
  EXPECT_EQ(DWORD(CBRS_ALIGN_TOP), bar.GetBarStyle());
  EXPECT_FALSE(bar.IsFloating());
  EXPECT_FALSE(bar.SetStatusText(1));
}

TEST_F(ControlBarTest, CommandsTheBarDoesNotTakeGoToTheInPlaceOwnerOrTheOwner) {
  CTestBar bar;
  ASSERT_TRUE(bar.Make(frame, 0, 130));
  bar.SendMessage(WM_COMMAND, 777, 0);
  EXPECT_EQ(std::vector<UINT>{777}, frame->commands);
  auto* other = new COwnerFrame;  // a frame deletes itself when destroyed
  ASSERT_TRUE(other->Create(nullptr, "Other", 0, CRect(0, 0, 100, 100)));
  bar.SetInPlaceOwner(other);
  bar.SendMessage(WM_COMMAND, 778, 0);
  EXPECT_EQ(std::vector<UINT>{778}, other->commands);
  EXPECT_EQ(std::vector<UINT>{777}, frame->commands);
  bar.SetInPlaceOwner(nullptr);
  other->DestroyWindow();
}

TEST_F(ControlBarTest, HelpHitTestsAndTheWindowDragFromInsideOnly) {
  CTestBar bar;
  ASSERT_TRUE(bar.Make(frame, 0, 59392));
  bar.tool = 57600;
  EXPECT_EQ(57600 + 0x10000, bar.SendMessage(WM_HELPHITTEST, 0, MAKELONG(5, 5)));
  bar.tool = -1;
  EXPECT_EQ(59392 + 0x50000, bar.SendMessage(WM_HELPHITTEST, 0, MAKELONG(5, 5)));
  CTestBar unnamed;
  ASSERT_TRUE(unnamed.Make(frame, 0, 0));
  EXPECT_EQ(0, unnamed.SendMessage(WM_HELPHITTEST, 0, 0));

  plat::Window* window = frame->PlatformWindow();
  const int before = window->moveDragsBegun();
  bar.OnLButtonDown(0, CPoint(0, 5));   // on the left edge
  bar.OnLButtonDown(0, CPoint(50, 0));  // on the top edge
  EXPECT_EQ(before, window->moveDragsBegun());
  bar.OnLButtonDown(0, CPoint(50, 5));
  EXPECT_EQ(before + 1, window->moveDragsBegun());
}

TEST_F(ControlBarTest, PlacementRecordsRoundTripThroughTheFramesDockState) {
  CTestBar bar;
  ASSERT_TRUE(bar.Make(frame, CBRS_ALIGN_TOP, 140));
  bar.EnableDocking(CBRS_ALIGN_ANY);
  ASSERT_NE(nullptr, bar.m_pDockContext);
  EXPECT_EQ(frame->m_hWnd, bar.m_hOwner);
  EXPECT_EQ(DWORD(CBRS_ALIGN_TOP), bar.m_pDockContext->m_dwMRUFloatStyle);
  bar.m_pDockContext->m_uMRUDockID = 0xE81B;
  bar.m_nMRUWidth = 300;

  CDockState state;
  EXPECT_EQ(2u, state.GetVersion());
  frame->GetDockState(state);
  ASSERT_EQ(1, state.m_arrBarInfo.GetSize());
  auto* info = static_cast<CControlBarInfo*>(state.m_arrBarInfo[0]);
  EXPECT_EQ(140u, info->m_nBarID);
  EXPECT_TRUE(info->m_bVisible);
  EXPECT_TRUE(info->m_bDocking);
  EXPECT_EQ(0xE81Bu, info->m_uMRUDockID);
  EXPECT_EQ(300, info->m_nMRUWidth);

  // A record saying "hidden" hides the bar and leaves its place alone.
  CRect placed;
  bar.GetWindowRect(&placed);
  info->m_bVisible = FALSE;
  info->m_pointPos = CPoint(250, 250);
  info->m_nMRUWidth = 120;
  frame->SetDockState(state);
  EXPECT_FALSE(bar.IsWindowVisible());
  EXPECT_EQ(120u, bar.m_nMRUWidth);
  CRect after;
  bar.GetWindowRect(&after);
  EXPECT_EQ(placed.TopLeft(), after.TopLeft());
  EXPECT_NE(0u, frame->m_nIdleFlags & (idleLayout | idleNotify));
  // Saving and loading go nowhere: the bar keeps its state.
  frame->SaveBarState("Bars");
  frame->LoadBarState("Bars");
  EXPECT_FALSE(bar.IsWindowVisible());
}

TEST(DockState, ScalingKeepsPositionsOnTheScreen) {
  CDockState state;
  // Every screen metric is 0 here: the clip rectangle is empty at the origin.
  EXPECT_EQ(CSize(0, 0), state.GetScreenSize());
  CSize same(0, 0);
  state.SetScreenSize(same);
  EXPECT_FALSE(state.m_bScaling);
  state.m_rectDevice.SetRect(0, 0, 1000, 800);
  state.m_rectClip.SetRect(0, 0, 960, 760);
  CSize recorded(500, 400);
  state.SetScreenSize(recorded);
  EXPECT_TRUE(state.m_bScaling);
  CPoint pt(100, 100);
  state.ScalePoint(pt);
  EXPECT_EQ(CPoint(200, 200), pt);
  CPoint far(490, 390);
  state.ScalePoint(far);
  EXPECT_EQ(CPoint(960, 760), far);
  CRect rect(-10, 450, 40, 470);
  state.ScaleRectPos(rect);
  EXPECT_EQ(CRect(0, 760, 50, 780), rect);
  state.m_arrBarInfo.Add(new CControlBarInfo);
  state.Clear();
  EXPECT_EQ(0, state.m_arrBarInfo.GetSize());
  CControlBarInfo info;
  EXPECT_EQ(CPoint(-1, -1), info.m_pointPos);
  EXPECT_EQ(32767, info.m_nMRUWidth);
}

TEST(DockBar, ArrayOfBarsRowEndsAndPlaceholders) {
  CDockBar dock;
  EXPECT_TRUE(dock.IsDockBar());
  EXPECT_FALSE(dock.Create(nullptr, 0, 0));
  EXPECT_EQ(0, dock.m_cxLeftBorder);
  EXPECT_TRUE(dock.m_bAutoDelete);
  dock.m_bAutoDelete = FALSE;
  ASSERT_EQ(1, dock.m_arrBars.GetSize());
  CTestBar a, b;
  dock.DockControlBar(&a);
  dock.DockControlBar(&b);
  EXPECT_EQ((std::vector<void*>{nullptr, &a, nullptr, &b, nullptr}),
            std::vector<void*>(dock.m_arrBars.GetData(), dock.m_arrBars.GetData() + dock.m_arrBars.GetSize()));
  EXPECT_EQ(&dock, a.m_pDockBar);
  EXPECT_EQ(2, dock.GetDockedCount());
  EXPECT_EQ(1, dock.FindBar(&a));
  EXPECT_EQ(-1, dock.FindBar(&a, 1));
  // A placeholder stands for a bar that is away.
  dock.m_arrBars.SetAt(3, reinterpret_cast<void*>(UINT_PTR(7)));
  EXPECT_EQ(nullptr, dock.GetDockedControlBar(3));
  EXPECT_EQ(1, dock.GetDockedCount());
  CControlBarInfo info;
  dock.GetBarInfo(&info);
  EXPECT_TRUE(info.m_bDockBar);
  ASSERT_EQ(5, info.m_arrBarID.GetSize());
  EXPECT_EQ(UINT_PTR(7 + 0x10000), reinterpret_cast<UINT_PTR>(info.m_arrBarID[3]));
  dock.RemoveControlBar(&a);
  EXPECT_EQ(nullptr, a.m_pDockBar);
  EXPECT_EQ(-1, dock.FindBar(&a));
  b.m_pDockBar = nullptr;
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
