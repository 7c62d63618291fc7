// Frames, document frames and views on a display: creation with a client
// view, layout, titles, the command routing chain and the fallback route,
// help mode, idle updates, activation, closing, the zoom box, cascade and
// tile, and the views' hosting view and snapshot. Skips without a display
// (scripts/test starts one).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDC.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CControlBar.h"
#include "framework/windows/CDocument.h"
#include "framework/windows/CMDIChildWnd.h"
#include "framework/windows/CMDIFrameWnd.h"
#include "framework/windows/CMenu.h"
#include "framework/windows/CMultiDocTemplate.h"
#include "framework/windows/CScrollBar.h"
#include "framework/windows/CStatusBarMac.h"
#include "framework/windows/CView.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/QZMacView.h"
#include "framework/windows/Win32Messages.h"
#include "framework/windows/Win32Windows.h"
#include "platform/tests/EventPump.h"
#include "platform/events/EventLoop.h"
#include "platform/events/EventTarget.h"
#include "platform/graphics/Image.h"
#include "platform/menus/Menu.h"
#include "platform/windows/Alert.h"
#include "platform/windows/Keys.h"
#include "platform/windows/SyntheticInput.h"
#include "platform/windows/Application.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

namespace {
namespace ORKENNA_TEST_FILE {

using test_support::pump;
using test_support::pumpUntil;

namespace {

// Who took a command, in the order asked.
std::vector<std::string> g_taken;

// Each ID differs in which message maps hold a handler for it. kViewAndChild is mapped by both the
// view and the child frame, so the recorded name tells which was asked first. kNobody is in no
// map, and kDisabledByView has both an update handler and a command handler, so a run despite the
// disabling would show.
enum : UINT {
  kViewOnly = 40001,
  kChildOnly = 40002,
  kAppOnly = 40003,
  kMainOnly = 40004,
  kViewAndChild = 40005,
  kNobody = 40006,
  kDisabledByView = 40007,
};

// A view that records what the framework does to it: draws are counted, sizes and activations are
// listed in order. Tests clear a list just before the step they check, because creating and
// showing a frame already adds entries.
class CTestView : public CView {
  DECLARE_DYNCREATE(CTestView)
  DECLARE_MESSAGE_MAP()

 public:
  // Static because the frame makes its view from a runtime class, so a test has no instance to set
  // up beforehand. SetUp puts it back to false, or one failing creation would spread to the tests
  // after it.
  static bool s_failCreate;
  COLORREF colour = RGB(40, 120, 220);
  int draws = 0;
  // Nonzero makes OnDraw throw away the stored snapshot while that snapshot may be in the making,
  // which is the re-entrant case the snapshot test checks.
  int invalidateDuringDraw = 0;
  std::vector<CSize> sizes;
  std::vector<std::string> activations;

  // By the window creation convention -1 from OnCreate refuses the window, so the base class is
  // not reached and creation fails as it would for a real view.
  int OnCreate(LPCREATESTRUCT cs) override { return s_failCreate ? -1 : CView::OnCreate(cs); }
  void OnDraw(CDC* pDC) override {
    ++draws;
    if (invalidateDuringDraw) Mac_InvalidateStoredState();
    CRect all;
    GetClientRect(&all);
    pDC->FillSolidRect(&all, colour);
    // The arguments are left, top, width and height, so white covers x 10 to 39 and y 10 to 29 and
    // the rest keeps the view's colour. The snapshot test reads pixel (15, 15) inside this patch
    // and (100, 100) outside it; moving the patch means moving those points.
    pDC->FillSolidRect(10, 10, 30, 20, RGB(255, 255, 255));
  }
  void OnSize(UINT, int cx, int cy) override { sizes.push_back(CSize(cx, cy)); }
  // The entry is written before the base class runs, so the list keeps the order of the
  // notifications even if the base handling leads to further ones.
  void OnActivateView(BOOL bActivate, CView* a, CView* d) override {
    activations.push_back(bActivate ? "on" : "off");
    CView::OnActivateView(bActivate, a, d);
  }
  void OnViewOnly() { g_taken.push_back("view"); }
  void OnViewAndChild() { g_taken.push_back("view"); }
  void OnUpdateDisabled(CCmdUI* pCmdUI) { pCmdUI->Enable(FALSE); }
  // No case expects this text. If a disabled command were run after all, the string would turn up
  // in g_taken and the comparison with the empty list would fail with a readable message.
  void OnDisabled() { g_taken.push_back("view ran a disabled command"); }
};
bool CTestView::s_failCreate = false;

IMPLEMENT_DYNCREATE(CTestView, CView)
BEGIN_MESSAGE_MAP(CTestView, CView)
  ON_WM_SIZE()
  ON_COMMAND(kViewOnly, OnViewOnly)
  ON_COMMAND(kViewAndChild, OnViewAndChild)
  ON_UPDATE_COMMAND_UI(kDisabledByView, OnUpdateDisabled)
  ON_COMMAND(kDisabledByView, OnDisabled)
END_MESSAGE_MAP()

class CTestChild : public CMDIChildWnd {
  DECLARE_DYNCREATE(CTestChild)
  DECLARE_MESSAGE_MAP()

 public:
  void OnChildOnly() { g_taken.push_back("child"); }
  // Reached when the view in front of it in the chain did not take the command. With a CTestView
  // active the view's handler ends the routing, so "child" must not appear for this ID.
  void OnViewAndChild() { g_taken.push_back("child"); }
};
IMPLEMENT_DYNCREATE(CTestChild, CMDIChildWnd)
BEGIN_MESSAGE_MAP(CTestChild, CMDIChildWnd)
  ON_COMMAND(kChildOnly, OnChildOnly)
  ON_COMMAND(kViewAndChild, OnViewAndChild)
END_MESSAGE_MAP()

class CTestMain : public CMDIFrameWnd {
  DECLARE_MESSAGE_MAP()

 public:
  // The lParam of each help request, in order. The handler answers TRUE, so the request counts as
  // dealt with and no real help is looked for.
  std::vector<LPARAM> helpAsked;
  void OnMainOnly() { g_taken.push_back("main"); }
  LRESULT OnCommandHelp(WPARAM, LPARAM lParam) override {
    helpAsked.push_back(lParam);
    return TRUE;
  }
};
BEGIN_MESSAGE_MAP(CTestMain, CMDIFrameWnd)
  ON_COMMAND(kMainOnly, OnMainOnly)
END_MESSAGE_MAP()

class CTestApp : public CWinApp {
  DECLARE_MESSAGE_MAP()

 public:
  CTestApp() : CWinApp("frames") {}
  // The answer given when the main frame asks to save everything before closing. FALSE stands for
  // a user who cancels, TRUE lets the close go on.
  BOOL saveAnswer = TRUE;
  int saveAsked = 0;
  int closedAll = 0;
  BOOL SaveAllModified() override {
    ++saveAsked;
    return saveAnswer;
  }
  // Counts the call without passing it to the base class, so documents stay open here. A test that
  // has real documents must call CWinApp::CloseAllDocuments by its qualified name.
  void CloseAllDocuments(BOOL) override { ++closedAll; }
  void OnAppOnly() { g_taken.push_back("app"); }
};
BEGIN_MESSAGE_MAP(CTestApp, CWinApp)
  ON_COMMAND(kAppOnly, OnAppOnly)
END_MESSAGE_MAP()

std::string TitleOf(CWnd* w) {
  CString t;
  w->GetWindowTextA(t);
  return std::string(LPCSTR(t));
}

// Where a window was placed (its content; the toolkit reports the frame
// around it only once it has caught up).
CRect PlacedAt(CWnd* w) {
  plat::Rect b;
  w->PlatformWindow()->getBounds(plat::Window::kContentRegion, &b);
  return CRect(int(b.minX()), int(b.minY()), int(b.maxX()), int(b.maxY()));
}

// The rectangle of the window's own view within its parent view, unlike PlacedAt, which gives the
// content's place on the desktop. Fractions are cut off by the casts.
CRect FrameOf(CWnd* w) {
  plat::Rect f = w->PlatformView()->frame();
  return CRect(int(f.minX()), int(f.minY()), int(f.maxX()), int(f.maxY()));
}

// Every test starts with an application object and a main frame that is created but not yet shown.
// Frames made in a test need no cleaning up of their own, since TearDown ends whatever is still in
// the list of all frames.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // GoogleTest still calls TearDown after a skip in SetUp. The members are null then, which
    // TearDown copes with: the frame list has nothing from this test and deleting a null pointer
    // does nothing.
    if (!plat::openDisplay()) GTEST_SKIP() << "no display";
    g_taken.clear();
    CTestView::s_failCreate = false;
    plat::HeadlessAlerts::Reset();
    // The application object comes first and installs its handlers before any frame exists. The
    // main frame is then entered in the module state by hand, because no application start-up runs
    // here to do it.
    app = new CTestApp;
    app->InstallHandlers();
    main = new CTestMain;
    ASSERT_TRUE(main->Create(nullptr, "Main", DWORD(FWS_ADDTOTITLE), CRect(0, 0, 600, 400)));
    AfxGetModuleState()->m_pMainWnd = main;
  }
  void TearDown() override {
    // The head of the list is read afresh each turn, because ending a frame takes it out of the
    // list. A frame that has a window ends through DestroyWindow; one without a window has nothing
    // to destroy and is deleted directly. If neither step unlinked the frame, this loop would not
    // end.
    while (CFrameWnd::sm_pFirstFrameWnd) {
      CFrameWnd* f = CFrameWnd::sm_pFirstFrameWnd;
      if (f->m_hWnd)
        f->DestroyWindow();
      else
        delete f;
    }
    AfxGetModuleState()->m_pMainWnd = nullptr;
    delete app;
    app = nullptr;
    plat::HeadlessAlerts::Reset();
  }
  // Makes a document frame under the main frame with a CTestView in it and shows it. The default
  // rectangle gives a content of 400 x 300 (530 - 130 by 400 - 100). On failure the frame is not
  // deleted here, because a frame whose creation fails ends itself.
  CTestChild* NewChild(const char* title, const CRect& rect = CRect(130, 100, 530, 400)) {
    CCreateContext context;
    context.m_pNewViewClass = RUNTIME_CLASS(CTestView);
    auto* child = new CTestChild;
    if (!child->Create(nullptr, title, WS_CHILD | WS_OVERLAPPED | FWS_ADDTOTITLE, rect, main, &context)) return nullptr;
    // There is no document, hence the null pointer. TRUE asks for the frame to be made visible;
    // this step also leaves the created view as the frame's active view, on which the routing
    // tests build.
    child->InitialUpdateFrame(nullptr, TRUE);
    return child;
  }
  // The cast is unchecked, so the frame must have been created with CTestView as its view class,
  // as NewChild does.
  static CTestView* ViewOf(CFrameWnd* f) { return static_cast<CTestView*>(f->m_pCreatedView); }

  CTestApp* app = nullptr;
  CTestMain* main = nullptr;
};

}  // namespace

// ---- Creation, layout and titles ----------------------------------------------------

TEST_F(FrameTest, AFrameMadeWithAViewClassHoldsItsViewAsItsFirstPaneAndLaysItOut) {
  CTestChild* child = NewChild("Song");
  ASSERT_NE(nullptr, child);
  CTestView* view = ViewOf(child);
  ASSERT_NE(nullptr, view);
  EXPECT_EQ(child, view->GetParentFrame());
  EXPECT_EQ(view, child->GetDescendantWindow(int(AFX_IDW_PANE_FIRST)));
  EXPECT_EQ(view, child->GetActiveView());
  EXPECT_EQ(main, child->GetMDIFrame());
  EXPECT_TRUE(child->IsWindowVisible());
  // The view fills the whole content of 400 x 300, measured from the frame's own corner and not
  // from (130, 100), where the frame lies on the desktop.
  EXPECT_EQ(CRect(0, 0, 400, 300), FrameOf(view));
  ASSERT_TRUE(pumpUntil([&] { return view->draws > 0; })) << "the view was never drawn";
  // The frame is in the list of all frames until it ends.
  std::set<CFrameWnd*> listed;
  for (CFrameWnd* f = CFrameWnd::sm_pFirstFrameWnd; f; f = f->m_pNextFrameWnd) listed.insert(f);
  EXPECT_EQ((std::set<CFrameWnd*>{main, child}), listed);
  ASSERT_TRUE(child->DestroyWindow());
  // The newest frame is at the head of the list, so with the child gone the main frame must be the
  // head again and have no successor.
  EXPECT_EQ(main, CFrameWnd::sm_pFirstFrameWnd);
  EXPECT_EQ(nullptr, main->m_pNextFrameWnd);
}

TEST_F(FrameTest, AFrameWhoseViewCannotBeMadeFailsAndLeavesNoWindow) {
  CTestView::s_failCreate = true;
  // Counted by walking the windows from the front one back, both before and after. A window left
  // behind by the failed creation would raise the second number even though no frame pointer leads
  // to it.
  const size_t windowsBefore = [] {
    size_t n = 0;
    for (plat::Window* w = plat::Window::frontWindow(); w; w = w->nextWindow()) ++n;
    return n;
  }();
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(CTestView);
  auto* frame = new CFrameWnd;  // ends itself when its creation fails
  EXPECT_FALSE(frame->Create(nullptr, "Broken", FWS_ADDTOTITLE, CRect(0, 0, 200, 200), nullptr, nullptr, 0, &context));
  size_t windowsAfter = 0;
  for (plat::Window* w = plat::Window::frontWindow(); w; w = w->nextWindow()) ++windowsAfter;
  EXPECT_EQ(windowsBefore, windowsAfter);
  EXPECT_EQ(nullptr, main->m_pNextFrameWnd);

  // The view itself reports the failure and leaves its parent as it was.
  CTestView view;
  EXPECT_FALSE(view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 50), main, 77, nullptr));
  EXPECT_EQ(nullptr, view.m_hWnd);
  EXPECT_EQ(nullptr, main->GetDlgItem(77));
}

TEST_F(FrameTest, StatusBarAndScrollBarsTakeTheirStripsAndTheViewTheRest) {
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(CTestView);
  auto* frame = new CFrameWnd;
  // Content of 400 x 300. The bars made next are placed by RecalcLayout further down, so the
  // expected rectangles hold after that call.
  ASSERT_TRUE(frame->Create(nullptr, "Bars", 0, CRect(20, 20, 420, 320), nullptr, nullptr, 0, &context));
  ASSERT_NE(nullptr, frame->MacCreateStatusBar(11));
  EXPECT_EQ(frame->m_pStatusBarMac, frame->MacCreateStatusBar(11));  // made once
  ASSERT_NE(nullptr, frame->MacCreateScroll(WS_VSCROLL));
  ASSERT_NE(nullptr, frame->MacCreateScroll(WS_HSCROLL));
  // WS_BORDER names neither a vertical nor a horizontal bar, so nothing is made and null comes
  // back.
  EXPECT_EQ(nullptr, frame->MacCreateScroll(WS_BORDER));
  frame->RecalcLayout(TRUE);
  // The status bar takes 20 at the bottom (280 to 300) and leaves 15 free at the right. The
  // vertical bar takes the right 15 and ends at 300 - 20 - 15 = 265, the horizontal one lies
  // between 265 and 280, and the view gets the remaining 385 x 265. No bar covers the corner right
  // of 385 and below 265.
  EXPECT_EQ(CRect(0, 280, 385, 300), FrameOf(frame->m_pStatusBarMac));
  EXPECT_EQ(CRect(385, 0, 400, 265), FrameOf(frame->m_pVertScrollBar));
  EXPECT_EQ(CRect(0, 265, 385, 280), FrameOf(frame->m_pHorzScrollBar));
  EXPECT_EQ(CRect(0, 0, 385, 265), FrameOf(frame->m_pCreatedView));
  // The view finds the frame's bars; the status bar is the message bar.
  EXPECT_EQ(frame->m_pHorzScrollBar, frame->m_pCreatedView->GetScrollBarCtrl(SB_HORZ));
  EXPECT_EQ(frame->m_pVertScrollBar, frame->m_pCreatedView->GetScrollBarCtrl(SB_VERT));
  EXPECT_EQ(nullptr, frame->m_pCreatedView->GetScrollBarCtrl(SB_CTL));
  EXPECT_EQ(frame->m_pStatusBarMac, frame->GetMessageBar());
  frame->SetMessageText("Ready to play");
  EXPECT_EQ("Ready to play", TitleOf(frame->m_pStatusBarMac));
}

TEST_F(FrameTest, TitlesJoinTheFrameTitleAndTheDocumentNameWithTheWindowNumber) {
  struct Case {
    DWORD style;
    int window;
    const char* doc;
    const char* expected;
  } cases[] = {
      {FWS_ADDTOTITLE | FWS_PREFIXTITLE, 2, "Song", "Song:2 - Main"},
      {FWS_ADDTOTITLE, 2, "Song", "Main - Song:2"},
      {FWS_ADDTOTITLE, -1, "Song", "Main - Song"},
      {FWS_ADDTOTITLE | FWS_PREFIXTITLE, 1, nullptr, "Main"},
  };
  for (const Case& c : cases) {
    // Both title styles are removed before the case's own are added, so a case does not inherit
    // the prefix style from the one before it. The window number is appended when it is above
    // zero: 2 gives "Song:2", -1 gives plain "Song". With no document name the number is dropped
    // as well.
    main->ModifyStyle(FWS_ADDTOTITLE | FWS_PREFIXTITLE, c.style);
    main->m_nWindow = c.window;
    main->UpdateFrameTitleForDocument(c.doc);
    EXPECT_EQ(c.expected, TitleOf(main)) << c.style << " " << c.window;
  }
  // Creation through PreCreateWindow adds the prefix style to add-to-title.
  CREATESTRUCT cs = {};
  cs.style = LONG(FWS_ADDTOTITLE);
  // The qualified call skips any override in the derived frame classes, so the rule of CFrameWnd
  // itself is checked. The structure starts zeroed, which means the client edge found in dwExStyle
  // was added by this call.
  main->CFrameWnd::PreCreateWindow(cs);
  EXPECT_EQ(LONG(FWS_ADDTOTITLE | FWS_PREFIXTITLE), cs.style);
  EXPECT_EQ(DWORD(WS_EX_CLIENTEDGE), cs.dwExStyle);
}

TEST_F(FrameTest, DocumentFrameTitlesCarryTheirWindowNumberWithinTheLongestTitle) {
  CTestChild* child = NewChild("Score");
  ASSERT_NE(nullptr, child);
  child->m_nWindow = 3;
  child->OnUpdateFrameTitle(TRUE);
  EXPECT_EQ("Score:3", TitleOf(child));
  // 514 characters plus ":3" make 516, one more than the 515 allowed. The number is then left off
  // whole and the title stays as it is, instead of being cut to make room.
  child->m_strTitle = CString('x', 514);
  child->OnUpdateFrameTitle(TRUE);
  EXPECT_EQ(std::string(514, 'x'), TitleOf(child)) << "the number would pass 515 characters";
}

// ---- Command routing ---------------------------------------------------------------------

TEST_F(FrameTest, CommandsTravelTheChainFromTheActiveChildsViewToTheApplication) {
  CTestChild* child = NewChild("Song");
  ASSERT_NE(nullptr, child);
  // Selecting the window makes the child the active document window. Routing starts from that
  // window, so without this step the view and child handlers might not be asked at all.
  child->PlatformWindow()->select();
  ASSERT_EQ(child, main->MDIGetActive());
  EXPECT_EQ(child, main->GetActiveFrame());

  struct Case {
    UINT id;
    std::vector<std::string> taken;
    BOOL handled;
  } cases[] = {
      {kViewOnly, {"view"}, TRUE},     {kChildOnly, {"child"}, TRUE},  {kAppOnly, {"app"}, TRUE},
      {kMainOnly, {"main"}, TRUE},     {kViewAndChild, {"view"}, TRUE}, {kNobody, {}, FALSE},
      {kDisabledByView, {}, TRUE},  // disabled by an update handler: dropped, counts as handled
  };
  for (const Case& c : cases) {
    g_taken.clear();
    // The command is sent to the main frame although most handlers sit elsewhere; it passes it to
    // the active child's view, then the child, then itself and the application. The first taker
    // ends the walk, which is why kViewAndChild yields "view" alone.
    EXPECT_EQ(c.handled, main->SendMessage(WM_COMMAND, c.id, 0) != 0) << c.id;
    EXPECT_EQ(c.taken, g_taken) << c.id;
  }
  // The same chain answers the "is there a handler" question of the idle
  // pass: only commands nobody handles are greyed.
  for (UINT id : {kViewOnly, kChildOnly, kAppOnly, kMainOnly, kNobody}) {
    // A fresh object for each ID, since DoUpdate writes the result into m_bEnabled. TRUE as the
    // second argument asks for the item to be disabled when no handler is found along the chain.
    CTestCmdUI state;
    state.m_nID = id;
    state.DoUpdate(main, TRUE);
    EXPECT_EQ(id != kNobody, state.m_bEnabled) << id;
  }
}

TEST_F(FrameTest, ACommandNoWindowTookTakesTheFallbackRouteThroughTheActiveFrame) {
  CTestChild* child = NewChild("Song");
  ASSERT_NE(nullptr, child);
  child->PlatformWindow()->select();
  for (UINT id : {kViewOnly, kChildOnly, kAppOnly}) {
    g_taken.clear();
    MSG record = {};
    record.message = WM_COMMAND;
    record.wParam = id;
    // The record names no window, so no window procedure can take the command and the fallback
    // route must find the handler. Exactly one entry is expected: a command taken both on the way
    // and again by the fallback would give two.
    EXPECT_NE(0, DispatchMessage(&record)) << id;
    EXPECT_EQ(1u, g_taken.size()) << id;
  }
  // A posted command reaches the view's handler through the event loop.
  g_taken.clear();
  // Posting only queues the command. The handler runs once the event loop is pumped, so the result
  // has to be waited for and not read straight after the call.
  ASSERT_TRUE(PostMessageA(nullptr, WM_COMMAND, kViewOnly, 0));
  ASSERT_TRUE(pumpUntil([] { return !g_taken.empty(); }));
  EXPECT_EQ(std::vector<std::string>{"view"}, g_taken);
}

TEST_F(FrameTest, InHelpModeACommandAsksForItsHelpInsteadOfRunning) {
  main->m_bHelpMode = TRUE;
  EXPECT_TRUE(main->SendMessage(WM_COMMAND, kMainOnly, 0));
  EXPECT_TRUE(g_taken.empty());
  ASSERT_EQ(1u, main->helpAsked.size());
  // Help for a command is asked with 0x10000 added to its ID, so kMainOnly gives 65536 + 40004 =
  // 105540. The command handler itself must not have run, as g_taken shows.
  EXPECT_EQ(LPARAM(0x10000 + kMainOnly), main->helpAsked[0]);
  // The help commands themselves still run.
  main->m_bHelpMode = FALSE;
  EXPECT_TRUE(main->SendMessage(WM_COMMAND, kMainOnly, 0));
  EXPECT_EQ(std::vector<std::string>{"main"}, g_taken);
}

TEST_F(FrameTest, WindowCommandsNeedADocumentWindowAndTheNewWindowCommandSaysWhyItFails) {
  CTestCmdUI state;
  state.m_nID = ID_WINDOW_ARRANGE;
  state.DoUpdate(main, TRUE);
  EXPECT_FALSE(state.m_bEnabled);
  main->OnWindowNew();
  // With no document window the new-window command cannot work and tells the user in one alert.
  // The scripted alerts record it, so the test does not stop at a modal window.
  EXPECT_EQ(1u, plat::HeadlessAlerts::TakeShown().size());

  CTestChild* child = NewChild("Song");
  ASSERT_NE(nullptr, child);
  child->PlatformWindow()->select();
  CTestCmdUI arrange;
  arrange.m_nID = ID_WINDOW_ARRANGE;
  arrange.DoUpdate(main, TRUE);
  EXPECT_TRUE(arrange.m_bEnabled);
  // Arranging is enabled but does nothing.
  CRect before;
  child->GetWindowRect(&before);
  // FALSE says the command was not carried out here, although its update handler enables it while
  // a document window is open. The rectangles before and after confirm that the child did not
  // move.
  EXPECT_FALSE(main->OnMDIWindowCmd(ID_WINDOW_ARRANGE));
  CRect after;
  child->GetWindowRect(&after);
  EXPECT_EQ(before, after);
}

// ---- Message strings, menus and idle updates ---------------------------------------------

TEST_F(FrameTest, MenuSelectionTracksTheMessageOfTheItem) {
  struct Case {
    UINT item, flags, tracked;
  } cases[] = {
      {0xF020, 0, 0xEF02}, {0xF120, 0, 0xEF12}, {0xFF05, 0, 0xEF1F}, {kMainOnly, 0, kMainOnly},
      {kMainOnly, 0x10, 0}, {kMainOnly, 0x800, 0}, {0, 0, 0},
  };
  for (const Case& c : cases) {
    // System commands map to message IDs by their offset: 0xF020 - 0xF000 = 0x20, divided by 16 is
    // 2, giving 0xEF02; 0xF120 gives 0xEF12 in the same way. 0xFF05 falls outside that arithmetic
    // and gets 0xEF1F. Flag 0x10 (a popup) and 0x800 (a separator) have no message and track 0.
    main->OnMenuSelect(c.item, c.flags, nullptr);
    EXPECT_EQ(c.tracked, main->m_nIDTracking) << c.item;
    EXPECT_TRUE(main->m_nFlags & WF_NOPOPMSG);
  }
  // Flags 0xFFFF with a null menu are the window system's sign that the menu has closed. Tracking
  // falls back to the idle message, and WF_NOPOPMSG is cleared so that later pop messages get
  // through again.
  main->OnMenuSelect(0, 0xFFFF, nullptr);  // the menu closes
  EXPECT_EQ(UINT(AFX_IDS_IDLEMESSAGE), main->m_nIDTracking);
  EXPECT_FALSE(main->m_nFlags & WF_NOPOPMSG);
  EXPECT_FALSE(main->IsTracking());
}

TEST_F(FrameTest, TheIdlePassCarriesOutPendingLayoutTitleAndShowCommands) {
  CCreateContext context;
  context.m_pNewViewClass = RUNTIME_CLASS(CTestView);
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Idle", FWS_ADDTOTITLE, CRect(0, 0, 300, 200), nullptr, nullptr, 0, &context));
  // The view is shrunk on purpose, so that the full 300 x 200 found after the idle pass can only
  // come from the delayed layout.
  frame->m_pCreatedView->MoveWindow(0, 0, 10, 10);
  frame->DelayRecalcLayout(TRUE);
  frame->m_nIdleFlags |= idleTitle;
  frame->m_nShowDelay = SW_SHOWNA;
  EXPECT_FALSE(frame->IsWindowVisible());
  // One idle pass handles the layout, the title and the show command together, then resets what
  // asked for them: the flags go to 0 and the show delay to -1, which means nothing is pending.
  // Otherwise every later pass would repeat the work.
  app->OnIdle(0);
  EXPECT_EQ(CRect(0, 0, 300, 200), FrameOf(frame->m_pCreatedView));
  EXPECT_EQ("Idle", TitleOf(frame));
  EXPECT_TRUE(frame->IsWindowVisible());
  EXPECT_EQ(0u, frame->m_nIdleFlags);
  EXPECT_EQ(-1, frame->m_nShowDelay);
  frame->m_nShowDelay = SW_HIDE;
  app->OnIdle(0);
  EXPECT_FALSE(frame->IsWindowVisible());
}

// ---- Activation, closing, zoom -------------------------------------------------------------

TEST_F(FrameTest, HidingTheActiveDocumentWindowDeactivatesItAndShowingItReactivatesIt) {
  CTestChild* child = NewChild("Song");
  ASSERT_NE(nullptr, child);
  child->PlatformWindow()->select();
  ASSERT_EQ(child, main->MDIGetActive());
  CTestView* view = ViewOf(child);
  // Creating and showing the child already told the view "on"; clearing the list leaves just the
  // effect of hiding.
  view->activations.clear();
  child->ActivateFrame(SW_HIDE);
  EXPECT_EQ(std::vector<std::string>{"off"}, view->activations);
  // Marks a window that was hidden while active. Showing it again with -1, meaning no particular
  // show command, clears the mark and makes it the active document window once more.
  EXPECT_TRUE(child->m_bPseudoInactive);
  child->ActivateFrame(-1);
  EXPECT_TRUE(child->IsWindowVisible());
  EXPECT_FALSE(child->m_bPseudoInactive);
  // Shown again it is the active document window.
  EXPECT_EQ(child, main->MDIGetActive());
}

TEST_F(FrameTest, AHiddenFrameActivatedWithoutAShowCommandShowsNormallyInFront) {
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Hidden", 0, CRect(0, 0, 200, 100)));
  EXPECT_FALSE(frame->IsWindowVisible());
  frame->ActivateFrame(-1);
  EXPECT_TRUE(frame->IsWindowVisible());
  EXPECT_EQ(frame->PlatformWindow(), plat::Window::frontWindow());
}

TEST_F(FrameTest, ClosingTheMainFrameAsksToSaveAllAndCancellingKeepsItOpen) {
  app->saveAnswer = FALSE;
  // The refusal must stop the close before anything is torn down: the documents are not closed,
  // the module state still names the main frame, and its window handle is still there.
  main->SendMessage(WM_CLOSE);
  EXPECT_EQ(1, app->saveAsked);
  EXPECT_EQ(0, app->closedAll);
  EXPECT_EQ(main, AfxGetMainWnd());
  EXPECT_NE(nullptr, main->m_hWnd);

  // Agreed, it ends the main frame and with it the application's loop.
  app->saveAnswer = TRUE;
  // Shared with the two timer callbacks through their void pointer, since lambdas passed as plain
  // function pointers cannot capture. It lives on the test's stack, so no timer may outlast the
  // test.
  struct Run {
    CTestMain* main;
    bool timedOut = false;
  } run{main};
  plat::EventLoop* loop = plat::EventLoop::main();
  // The close is sent from inside the running loop after 0.05 seconds, with interval 0 so that it
  // fires once. Sent before the loop started, it could not show that closing the main frame ends
  // the loop.
  loop->installTimer(0.05, 0, [](plat::EventLoopTimerRef, void* r) { static_cast<Run*>(r)->main->SendMessage(WM_CLOSE); }, &run);
  // Ends the loop after 20 seconds if the close did not, so a broken close fails the test instead
  // of hanging the whole run.
  plat::EventLoopTimerRef guard = loop->installTimer(20, 0, [](plat::EventLoopTimerRef, void* r) {
    static_cast<Run*>(r)->timedOut = true;
    plat::EventLoop::quitApplicationEventLoop();
  }, &run);
  plat::EventLoop::runApplicationEventLoop();
  // Must go before the test returns: the guard holds the address of the local run and would
  // otherwise fire into a later test.
  plat::EventLoop::removeTimer(guard);
  EXPECT_FALSE(run.timedOut) << "the loop went on without the main window";
  // Two questions in all, one for the refused close and one for the agreed one, while the
  // documents were closed just once.
  EXPECT_EQ(2, app->saveAsked);
  EXPECT_EQ(1, app->closedAll);
  EXPECT_EQ(nullptr, AfxGetMainWnd());
  EXPECT_EQ(nullptr, CFrameWnd::sm_pFirstFrameWnd);
  // The frame ended itself while closing, so the fixture's pointer is dropped. TearDown works from
  // the list of frames, which is empty by now.
  main = nullptr;
}

TEST_F(FrameTest, TheZoomBoxZoomsAFrameAndRestoresAZoomedOne) {
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Zoom", 0, CRect(50, 50, 250, 150)));
  frame->ShowWindow(SW_SHOW);
  // Sends the window a zoom event as a click on its zoom box would and returns the handler's
  // result. The event is released here after use. Each call toggles: the first zooms, the second
  // must bring back exactly the rectangle the frame was created with.
  auto zoomBox = [&] {
    plat::Event* e = plat::Event::create(plat::kEventClassWindow, plat::kEventWindowZoom, 0);
    plat::Handle h = frame->PlatformWindow()->handle();
    e->set(plat::kEventParamDirectObject, plat::typeWindowRef, h);
    int32_t r = plat::sendEventToEventTarget(e, frame->PlatformWindow()->target());
    e->release();
    return r;
  };
  EXPECT_EQ(plat::kNoErr, zoomBox());
  EXPECT_TRUE(frame->IsZoomed());
  EXPECT_EQ(plat::kNoErr, zoomBox());
  EXPECT_FALSE(frame->IsZoomed());
  CRect r;
  frame->GetWindowRect(&r);
  EXPECT_EQ(CRect(50, 50, 250, 150), r);
}

TEST_F(FrameTest, WindowsWithoutAParentHaveNoTopWindowAndNoActiveTopParent) {
  EXPECT_EQ(nullptr, main->GetTopWindow());
  EXPECT_FALSE(main->IsTopParentActive());
}

// ---- Cascade and tile ------------------------------------------------------------------------

namespace {
// The frames' rectangles by column: left edge -> heights top to bottom.
std::map<LONG, std::vector<LONG>> Columns(const std::vector<CTestChild*>& frames) {
  std::map<LONG, std::vector<std::pair<LONG, LONG>>> byLeft;
  for (CTestChild* f : frames) {
    CRect r = PlacedAt(f);
    byLeft[r.left].push_back({r.top, r.Height()});
  }
  std::map<LONG, std::vector<LONG>> columns;
  for (auto& [left, cells] : byLeft) {
    std::sort(cells.begin(), cells.end());
    for (auto& c : cells) columns[left].push_back(c.second);
  }
  return columns;
}
}  // namespace

TEST_F(FrameTest, TilingMakesColumnsOfTheSquareRootAndFillsTheArea) {
  plat::Rect desk;
  ASSERT_TRUE(plat::Window::desktopWorkArea(&desk));
  // The frames are arranged in an area that starts 92 below the top and 117 right of the left edge
  // of the work area, and runs to its bottom and right edges. The cascade test builds on the same
  // two offsets.
  const LONG areaTop = LONG(desk.minY()) + 92, areaBottom = LONG(desk.maxY());
  struct Case {
    // The number of columns is the whole part of the square root: 5 frames give 2 columns, 10 give
    // 3, 3 give 1. Rows are the frames divided by the columns, and the frame left over goes into
    // the last column, so 10 frames make 3, 3 and 4.
    int frames;
    std::vector<size_t> rowsPerColumn;
  } cases[] = {{5, {2, 3}}, {10, {3, 3, 4}}, {3, {3}}};
  for (const Case& c : cases) {
    std::vector<CTestChild*> frames;
    for (int i = 0; i < c.frames; ++i) frames.push_back(NewChild("Tile"));
    CFrameWnd::TileFrames();
    auto columns = Columns(frames);
    ASSERT_EQ(c.rowsPerColumn.size(), columns.size()) << c.frames;
    size_t k = 0;
    for (auto& [left, heights] : columns) {
      EXPECT_EQ(c.rowsPerColumn[k++], heights.size()) << c.frames << " column at " << left;
      LONG total = 0;
      for (LONG h : heights) total += h;
      // The sum must match exactly, so pixels lost when the height is divided by the rows have to
      // be given to one of them. In an area 700 high, three rows of 233 would leave 1 over.
      EXPECT_EQ(areaBottom - areaTop, total) << "each column fills the area's height";
    }
    EXPECT_EQ(LONG(desk.minX()) + 117, columns.begin()->first);
    // The tiling works on all document frames there are, so the frames of this case must be gone
    // before the next case counts its own.
    for (CTestChild* f : frames) f->DestroyWindow();
  }
}

TEST_F(FrameTest, CascadingStepsDownAndWrapsToTheCornerWhenLeavingTheArea) {
  plat::Rect desk;
  ASSERT_TRUE(plat::Window::desktopWorkArea(&desk));
  const CRect area(LONG(desk.minX()) + 117, LONG(desk.minY()) + 92, LONG(desk.maxX()), LONG(desk.maxY()));
  // A frame is three quarters of the area high, and each step goes down 20. With a height of 800
  // there are 800 - 600 = 200 to go, or 10 steps, plus 2 gives 12 frames. Offsets 0 to 200 use
  // eleven; the twelfth would end at 820, past the area, and goes back to the corner.
  const int steps = (area.Height() - area.Height() * 3 / 4) / 20 + 2;  // enough to wrap once
  std::vector<CTestChild*> frames;
  for (int i = 0; i < steps; ++i) frames.push_back(NewChild("Cascade"));
  CFrameWnd::CascadeFrames();
  std::vector<CPoint> corners;
  for (auto it = frames.begin(); it != frames.end(); ++it) {
    CRect r = PlacedAt(*it);
    EXPECT_EQ(area.Width() * 7 / 8, r.Width());
    EXPECT_EQ(area.Height() * 3 / 4, r.Height());
    corners.push_back(r.TopLeft());
  }
  int atCorner = 0;
  // The comparison is made first and its result, 0 or 1, is added, so this counts the frames whose
  // corner is the area's corner.
  for (const CPoint& p : corners) atCorner += p == area.TopLeft();
  EXPECT_EQ(2, atCorner) << "the back frame starts at the corner and the walk wraps back there once";
  for (const CPoint& p : corners) EXPECT_EQ(0, (p.x - area.left) % 20);
}

// ---- Views -------------------------------------------------------------------------------------

TEST_F(FrameTest, TheSnapshotIsTakenOnceAndKeptUntilInvalidated) {
  CTestChild* child = NewChild("Snap");
  ASSERT_NE(nullptr, child);
  CTestView* view = ViewOf(child);
  ASSERT_TRUE(pumpUntil([&] { return view->draws > 0; }));
  // Taken after the first drawing on screen is done. No events are pumped from here on, so any
  // further count comes from the snapshot and not from a late repaint.
  const int drawn = view->draws;
  view->Mac_RestoreState(nullptr);
  ASSERT_NE(nullptr, view->m_hSnapshot);
  EXPECT_EQ(drawn + 1, view->draws) << "the snapshot draws the view once";
  EXPECT_EQ(0, view->m_nDCRefs) << "the context it took for itself is released";
  plat::Image* first = view->m_hSnapshot;
  view->Mac_RestoreState(nullptr);
  // The second restore must reuse the same image, shown by the unchanged pointer and by the draw
  // count staying at one more than before.
  EXPECT_EQ(first, view->m_hSnapshot);
  EXPECT_EQ(drawn + 1, view->draws);
  // The snapshot shows what the view draws.
  std::vector<uint8_t> px(size_t(first->width()) * first->height() * 4);
  first->copyPixels(px.data(), size_t(first->width()) * 4);
  // Pixels are four bytes each in rows of width * 4, so (15, 15) starts at (15 * width + 15) * 4.
  // It lies in the white patch. The third byte at (100, 100) is the blue of the background, 220,
  // compared with a margin of 3 for rounding in colour conversion.
  const uint8_t* inside = &px[(size_t(15) * first->width() + 15) * 4];
  const uint8_t* outside = &px[(size_t(100) * first->width() + 100) * 4];
  EXPECT_GT(inside[0], 240);
  EXPECT_NEAR(220, outside[2], 3);

  view->Mac_InvalidateStoredState();
  EXPECT_EQ(nullptr, view->m_hSnapshot);
  // Invalidating while the snapshot is made keeps the new one.
  view->invalidateDuringDraw = 1;
  // Drawing now invalidates the stored state in the middle of the snapshot. The finished image
  // must still be stored afterwards, otherwise a view that does this would have no snapshot and
  // draw again with each restore.
  view->Mac_RestoreState(nullptr);
  EXPECT_NE(nullptr, view->m_hSnapshot);
}

TEST_F(FrameTest, AHostingViewForwardsSizesAndKeepsItsOwnerAndOpacity) {
  CTestChild* child = NewChild("Host");
  ASSERT_NE(nullptr, child);
  CTestView* view = ViewOf(child);
  plat::View* hosting = view->PlatformView();
  size_t size = 0;
  CWnd* owner = nullptr;
  EXPECT_EQ(plat::kNoErr, plat::getViewData(hosting, kHostOwnerTag, sizeof owner, &owner, &size));
  EXPECT_EQ(view, owner);

  float alpha = 0;
  EXPECT_EQ(plat::kNoErr, plat::getViewData(hosting, kHostOpacityTag, sizeof alpha, &alpha, &size));
  EXPECT_EQ(1.0f, alpha);
  double big = -1;
  // The opacity is a float of 4 bytes and the buffer is a double of 8. The call still succeeds and
  // reports the true size, but writes nothing, so -1 survives. Callers have to compare the size to
  // know whether they got a value.
  EXPECT_EQ(plat::kNoErr, plat::getViewData(hosting, kHostOpacityTag, sizeof big, &big, &size));
  EXPECT_EQ(-1, big) << "a buffer of another size gets nothing";
  EXPECT_EQ(4u, size);

  // A view below full opacity has its parent redrawn with every restore.
  const float half = 0.5f;
  EXPECT_EQ(plat::kNoErr, plat::setViewData(hosting, kHostOpacityTag, sizeof half, &half));
  EXPECT_EQ(0.5f, QZMacView::OpacityOf(hosting));

  // Size changes reach the owner's OnSize in whole pixels.
  view->sizes.clear();
  // Fractions are cut off, not rounded: 320.7 becomes 320 and 200.2 becomes 200. The list was
  // cleared first because the layout at creation had already reported sizes.
  hosting->setFrame(plat::Rect{{0, 0}, {320.7, 200.2}});
  ASSERT_FALSE(view->sizes.empty());
  EXPECT_EQ(CSize(320, 200), view->sizes.back());
}

TEST_F(FrameTest, AHostingViewWithoutAnOwnerDrawsNothingAndIgnoresSizes) {
  plat::View* hosting = nullptr;
  // With a null owner there is no window to forward to, so both the resize and the drawing must
  // pass without using it. The offscreen image then holds zeros throughout.
  ASSERT_EQ(plat::kNoErr, QZMacView::Create(&hosting, nullptr, plat::Rect{{0, 0}, {40, 40}}, main->PlatformWindow()));
  hosting->setFrame(plat::Rect{{0, 0}, {80, 60}});  // nothing to tell
  std::vector<uint8_t> before;
  plat::Rect frame;
  plat::Image* image = hosting->createOffscreenImage(&frame);
  ASSERT_NE(nullptr, image);
  std::vector<uint8_t> px(size_t(image->width()) * image->height() * 4);
  image->copyPixels(px.data(), size_t(image->width()) * 4);
  for (uint8_t b : px) ASSERT_EQ(0, b);
  image->release();
  // No owner will end this view, so the test disposes of it itself, after releasing the image it
  // asked for.
  hosting->dispose();
}

TEST_F(FrameTest, InitialUpdateInvalidatesTheViewAndActivationFocusesIt) {
  CTestChild* child = NewChild("Update");
  ASSERT_NE(nullptr, child);
  CTestView* view = ViewOf(child);
  ASSERT_TRUE(pumpUntil([&] { return view->draws > 0; }));
  const int drawn = view->draws;
  view->OnInitialUpdate();
  ASSERT_TRUE(pumpUntil([&] { return view->draws > drawn; })) << "the whole view is redrawn";

  // A second view of the frame becomes the active one; the first is told.
  CTestView other;
  ASSERT_TRUE(other.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), child, 5, nullptr));
  view->activations.clear();
  // TRUE asks for the views to be told. The frame switches off the old view and switches on the
  // new one, one entry each.
  child->SetActiveView(&other, TRUE);
  EXPECT_EQ(std::vector<std::string>{"off"}, view->activations);
  EXPECT_EQ(std::vector<std::string>{"on"}, other.activations);
  // Called directly so that the frame forgets the view while it still exists. The view is a local
  // of this test, and the frame must not keep a pointer to it as its active view.
  other.OnDestroy();  // leaving, it is no longer the active view
  EXPECT_EQ(nullptr, child->GetActiveView());
  other.DestroyWindow();
}

TEST_F(FrameTest, ScreenshotOfTheMainFrameWithTwoTiledDocumentFrames) {
  // The checks on placing and filling run either way; the picture is written only when this
  // environment variable gives a path.
  const char* path = std::getenv("ORKENNA_FRAME_SHOT");
  CTestChild* a = NewChild("First score");
  CTestChild* b = NewChild("Second score");
  ASSERT_NE(nullptr, a);
  ASSERT_NE(nullptr, b);
  ViewOf(b)->colour = RGB(230, 150, 40);
  main->ShowWindow(SW_SHOW);
  CFrameWnd::TileFrames();
  ASSERT_TRUE(pumpUntil([&] { return ViewOf(a)->draws > 0 && ViewOf(b)->draws > 0; }));
  // Two frames make one column of two rows.
  CRect ra = PlacedAt(a), rb = PlacedAt(b);
  EXPECT_EQ(ra.left, rb.left);
  EXPECT_EQ(ra.Width(), rb.Width());
  EXPECT_NE(ra.top, rb.top);
  // On screen each view fills its frame, not only in its recorded frame.
  for (CTestChild* f : {a, b}) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    // Repeats until the captured size equals the frame's content, because the window may catch up
    // with the tiling some events later. The sizes are declared outside the lambda so that the
    // failure message can show the last ones seen.
    ASSERT_TRUE(pumpUntil([&] {
      return f->m_pCreatedView->PlatformView()->capture(&px, &w, &h) && w == ra.Width() && h == ra.Height();
    })) << "the view shows " << w << " x " << h;
  }
  if (!path) return;
  // The desktop as the windows show it, back to front.
  plat::Rect desk;
  ASSERT_TRUE(plat::Window::desktopWorkArea(&desk));
  const int W = int(desk.maxX()), H = int(desk.maxY());
  // Starts with 90 in every byte, which remains wherever no window covers the desktop.
  std::vector<uint8_t> shot(size_t(W) * H * 4, 90);
  // Painted in this order, so the document frames overwrite the main frame where they overlap. A
  // window that cannot be captured in time is left out of the picture.
  std::vector<CFrameWnd*> order = {main, a, b};
  for (CFrameWnd* f : order) {
    std::vector<uint8_t> px;
    int w = 0, h = 0;
    if (!pumpUntil([&] { return f->PlatformWindow()->contentView()->capture(&px, &w, &h); })) continue;
    CRect r = PlacedAt(f);
    for (int y = 0; y < h && r.top + y < H; ++y)
      for (int x = 0; x < w && r.left + x < W; ++x)
        for (int k = 0; k < 4; ++k) shot[(size_t(r.top + y) * W + r.left + x) * 4 + k] = px[(size_t(y) * w + x) * 4 + k];
  }
  EXPECT_TRUE(plat::WritePng(path, shot.data(), W, H, size_t(W) * 4));
}

// ---- Update handlers of bars and indicators, menu bar on activation ---------------------

namespace {

class CTestBar : public CControlBar {
 public:
  void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
  // A plain view is enough to give the bar a window. Its handle has to be stored in m_hView before
  // TRUE is returned, since that member is how the bar gets at its view.
  BOOL CreateMacView(plat::Window* window, const CRect& b, DWORD, LPCSTR, UINT) override {
    plat::View* v = plat::View::create(window->contentView(), plat::makeRect(b.left, b.top, b.Width(), b.Height()));
    m_hView = HandleOf(v->handle());
    return TRUE;
  }
};

// Records what an update handler asked of the item.
class CRecordingCmdUI : public CCmdUI {
 public:
  // The overrides write down the request instead of changing a menu item, so a test can tell
  // "nothing asked" (an empty list) from "asked to disable".
  std::vector<std::string> calls;
  void Enable(BOOL on) override { calls.push_back(on ? "enable" : "disable"); }
  void SetCheck(int check) override { calls.push_back("check " + std::to_string(check)); }
};

}  // namespace

TEST_F(FrameTest, BarCommandsShowTheBarsStateAndToggleItAndIndicatorsPassOnWhatIsNotTheirs) {
  CTestBar bar;
  // Creation registers the bar with its frame.
  ASSERT_TRUE(bar.CreateEx(0, nullptr, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, 100, 20, main->m_hWnd, ID_VIEW_TOOLBAR));
  EXPECT_EQ(main, bar.m_pDockSite);
  EXPECT_EQ(&bar, main->GetControlBar(ID_VIEW_TOOLBAR));
  EXPECT_EQ(nullptr, main->GetControlBar(0));

  struct Case {
    UINT id;
    std::vector<std::string> calls;
    BOOL continues;
  } cases[] = {
      {ID_VIEW_TOOLBAR, {"check 1"}, FALSE},
      {ID_VIEW_STATUS_BAR, {}, TRUE},  // no such bar: the next target answers
  };
  for (const Case& c : cases) {
    CRecordingCmdUI ui;
    ui.m_nID = c.id;
    // A known bar answers with its visibility as the check mark and ends the routing. For an ID
    // without a bar the handler makes no change and sets m_bContinueRouting, so the command goes
    // on to the next target.
    main->OnUpdateControlBarMenu(&ui);
    EXPECT_EQ(c.calls, ui.calls) << c.id;
    EXPECT_EQ(c.continues, ui.m_bContinueRouting) << c.id;
  }
  // Each call toggles, so two calls hide the bar and show it again. For an ID without a bar the
  // answer is FALSE and nothing changes.
  EXPECT_TRUE(main->OnBarCheck(ID_VIEW_TOOLBAR));
  EXPECT_FALSE(bar.IsWindowVisible());
  EXPECT_TRUE(main->OnBarCheck(ID_VIEW_TOOLBAR));
  EXPECT_TRUE(bar.IsWindowVisible());
  EXPECT_FALSE(main->OnBarCheck(ID_VIEW_STATUS_BAR));

  for (UINT id : {UINT(ID_INDICATOR_SCRL), UINT(ID_INDICATOR_KANA), 0xE704u}) {
    CRecordingCmdUI ui;
    ui.m_nID = id;
    main->OnUpdateKeyIndicator(&ui);
    EXPECT_TRUE(ui.calls.empty()) << id;
    // The scroll and kana indicators count as handled although nothing is set on them, so routing
    // stops there. 0xE704 is not one this handler answers, and it is passed on.
    EXPECT_EQ(id == 0xE704u, ui.m_bContinueRouting) << id;
  }
  CRecordingCmdUI caps;
  caps.m_nID = ID_INDICATOR_CAPS;
  main->OnUpdateKeyIndicator(&caps);
  // Whether the call was to enable or disable depends on the keyboard's state while the test runs,
  // so just the number of calls is checked.
  EXPECT_EQ(1u, caps.calls.size());
  // The bar is a local and goes before the main frame does. Both links are cut, the frame's entry
  // for the bar and the bar's pointer to the frame, so neither side holds on to the other.
  main->RemoveControlBar(&bar);
  bar.m_pDockSite = nullptr;
}

TEST_F(FrameTest, AnActivatedFrameShowsItsMenuBarAndActivatesItsView) {
  CTestChild* child = NewChild("Song");
  ASSERT_NE(nullptr, child);
  ResetMenuBarNibID();
  // Stands in for the resource ID a frame gets when it is loaded. Activation takes the menu bar's
  // ID from this member, so 129 must come back from GetMenuBarNibID.
  child->m_nIDHelp = 129;
  CTestView* view = ViewOf(child);
  view->activations.clear();
  child->SendMessage(WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(129, GetMenuBarNibID());
  EXPECT_EQ(std::vector<std::string>{"on"}, view->activations);
  view->activations.clear();
  child->SendMessage(WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_TRUE(view->activations.empty()) << "deactivation only tells the view about the frame";
}

// ---- The main frame's menu bar, as the application starts it ---------------------------

TEST_F(FrameTest, TheMainFrameShowsItsMenuBarWhichOpensByMouseAndKeyAndFramesTileBelowIt) {
  // The main frame as the application makes it: loaded with its menu bar.
  main->DestroyWindow();
  // The fixture's frame was made without a menu bar, so it is replaced by one that is loaded from
  // resource 129. The module state has to be pointed at the new frame as well, since the old one
  // is gone.
  main = new CTestMain;
  ResetMenuBarNibID();
  ASSERT_TRUE(main->LoadFrame(129));
  AfxGetModuleState()->m_pMainWnd = main;
  main->MoveWindow(40, 240, 500, 200, TRUE);
  main->ShowWindow(SW_SHOW);
  plat::Window* window = main->PlatformWindow();
  ASSERT_TRUE(pumpUntil([&] { return plat::Menu::isMenuBarShownIn(window); })) << "no menu bar in the window";
  ASSERT_NE(nullptr, plat::Menu::rootMenu());
  EXPECT_EQ(window, plat::Menu::menuBarWindow());

  // Document frames come and go; the bar stays with the main frame.
  CTestChild* song = NewChild("Song");
  ASSERT_NE(nullptr, song);
  song->DestroyWindow();
  pump(0);
  EXPECT_TRUE(plat::Menu::isMenuBarShownIn(window));

  // A click on the first title opens its menu; so does the menu key (F10).
  window->select();
  pump(0);
  // The bar's menus as the active main frame shows them.
  auto first = [] { return plat::Menu::rootMenu()->submenu(1); };
  ASSERT_NE(nullptr, first());
  ASSERT_TRUE(plat::Menu::clickMenuBarTitle(1));
  EXPECT_TRUE(pumpUntil([&] { return plat::Menu::openBarMenu() == first(); })) << "the click opened no menu";
  plat::Menu::closeMenuBar();
  ASSERT_TRUE(pumpUntil([&] { return plat::Menu::openBarMenu() == nullptr; }));
  const int kF10 = 109;
  ASSERT_TRUE(plat::synthesizeKey(window, kF10, true));
  plat::synthesizeKey(window, kF10, false);
  EXPECT_TRUE(pumpUntil([&] { return plat::Menu::openBarMenu() == first(); })) << "the menu key opened no menu";
  plat::Menu::closeMenuBar();
  ASSERT_TRUE(pumpUntil([&] { return plat::Menu::openBarMenu() == nullptr; }));

  // Tiled and cascaded document frames leave the menu bar uncovered.
  plat::Rect bar;
  // The main frame was moved to y = 240, so a bar at 200 or lower shows that its reported place
  // has caught up with the move. Reading it earlier could give the old place and make the checks
  // below pass or fail by chance.
  ASSERT_TRUE(pumpUntil([&] { return plat::Menu::menuBarFrame(&bar) && bar.minY() >= 200; }));
  std::vector<CTestChild*> frames;
  for (int i = 0; i < 4; ++i) frames.push_back(NewChild("Tile"));
  for (void (*arrange)() : {&CFrameWnd::TileFrames, &CFrameWnd::CascadeFrames}) {
    arrange();
    // Frames lie on whole pixels while the bar may end on a fraction, so its edge is rounded up: a
    // bar ending at 264.5 requires a top of at least 265.
    for (CTestChild* f : frames) EXPECT_GE(PlacedAt(f).top, LONG(std::ceil(bar.maxY())));
  }
}

// ---- Views, documents and templates on the routing chain ---------------------------------

namespace {

// Starts at 40010 to stay clear of the IDs above, which end at 40007.
enum : UINT { kDocOnly = 40010, kTemplateOnly = 40011 };

class CRouteDoc : public CDocument {
  DECLARE_DYNCREATE(CRouteDoc)
  DECLARE_MESSAGE_MAP()

 public:
  void OnDocOnly() { g_taken.push_back("document"); }
};
IMPLEMENT_DYNCREATE(CRouteDoc, CDocument)
BEGIN_MESSAGE_MAP(CRouteDoc, CDocument)
  ON_COMMAND(kDocOnly, OnDocOnly)
END_MESSAGE_MAP()

class CRouteTemplate : public CMultiDocTemplate {
  DECLARE_MESSAGE_MAP()

 public:
  // The template uses the same child frame and view classes as the other tests, so their handlers
  // sit on the chain next to those of the document and the template.
  CRouteTemplate()
      : CMultiDocTemplate(59991, RUNTIME_CLASS(CRouteDoc), RUNTIME_CLASS(CTestChild), RUNTIME_CLASS(CTestView)) {}
  void OnTemplateOnly() { g_taken.push_back("template"); }
};
BEGIN_MESSAGE_MAP(CRouteTemplate, CMultiDocTemplate)
  ON_COMMAND(kTemplateOnly, OnTemplateOnly)
END_MESSAGE_MAP()

}  // namespace

TEST_F(FrameTest, ADocumentWindowsViewHandsCommandsToItsDocumentAndTemplate) {
  app->InitApplication();
  auto* docs = new CRouteTemplate;
  app->AddDocTemplate(docs);
  // A null name asks for a new, empty document. The template makes its frame and view along with
  // it, and both are reached from the document below.
  CDocument* doc = docs->OpenDocumentFile(nullptr);
  ASSERT_NE(nullptr, doc);
  POSITION pos = doc->GetFirstViewPosition();
  CView* view = doc->GetNextView(pos);
  ASSERT_NE(nullptr, view);
  auto* child = static_cast<CFrameWnd*>(view->GetParentFrame());
  child->PlatformWindow()->select();
  ASSERT_EQ(child, main->MDIGetActive());
  EXPECT_EQ(doc, child->GetActiveDocument());

  struct Case {
    UINT id;
    const char* taken;
  } cases[] = {{kViewOnly, "view"}, {kDocOnly, "document"}, {kTemplateOnly, "template"}, {kChildOnly, "child"},
               {kAppOnly, "app"}};
  for (const Case& c : cases) {
    g_taken.clear();
    // Each ID has a single handler, so the recorded name shows that the command got as far as that
    // target. The view passes what it does not take to its document, which passes it to its
    // template, before the child frame and the application are asked.
    EXPECT_TRUE(main->SendMessage(WM_COMMAND, c.id, 0)) << c.id;
    EXPECT_EQ(std::vector<std::string>{c.taken}, g_taken) << c.id;
    // The fallback route for a command no window took reaches them too.
    g_taken.clear();
    MSG record = {};
    record.message = WM_COMMAND;
    record.wParam = c.id;
    EXPECT_NE(0, DispatchMessage(&record)) << c.id;
    EXPECT_EQ(std::vector<std::string>{c.taken}, g_taken) << c.id;
  }

  // A second window on the document; closing it leaves the document open.
  main->OnWindowNew();
  std::vector<CView*> views;
  // GetNextView moves the position on and sets it to null after the last view, which ends the
  // loop. The view of the newer window comes second.
  for (POSITION p = doc->GetFirstViewPosition(); p;) views.push_back(doc->GetNextView(p));
  ASSERT_EQ(2u, views.size());
  auto* second = static_cast<CFrameWnd*>(views[1]->GetParentFrame());
  ASSERT_NE(child, second);
  // The two windows of one document are numbered in their titles.
  const std::string title = std::string(LPCSTR(doc->GetTitle()));
  EXPECT_EQ(title + ":1", TitleOf(child));
  EXPECT_EQ(title + ":2", TitleOf(second));
  // Closing one of several windows ends that window and its view alone. The document keeps its
  // remaining view, and the first window is untouched.
  second->SendMessage(WM_CLOSE);
  ASSERT_EQ(1u, [&] {
    size_t n = 0;
    for (POSITION p = doc->GetFirstViewPosition(); p; doc->GetNextView(p)) ++n;
    return n;
  }());
  EXPECT_NE(nullptr, child->m_hWnd);
  // The qualified name is needed because CTestApp's own version merely counts. This closes the
  // document and its remaining window before the fixture takes the application apart.
  app->CWinApp::CloseAllDocuments(TRUE);
}

namespace {
// A frame that supplies the message text of a command ID.
class CMessageFrame : public CFrameWnd {
 public:
  // Builds the text from the ID, so a test can read from the status bar which message was asked
  // for, without any string resources: kMainOnly gives "message 40004".
  void GetMessageString(UINT nID, CString& rMessage) const override { rMessage.Format("message %u", nID); }
};
BOOL CloseProc(CFrameWnd*) { return TRUE; }
}  // namespace

TEST_F(FrameTest, MessageStringsShowInTheStatusBarAndPoppingWaitsForTheMenu) {
  auto* frame = new CMessageFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Messages", 0, CRect(0, 0, 300, 200)));
  CStatusBarMac* bar = frame->MacCreateStatusBar(11);
  ASSERT_NE(nullptr, bar);
  frame->SetMessageText(kMainOnly);
  EXPECT_EQ("message 40004", TitleOf(bar));
  EXPECT_EQ(UINT(kMainOnly), frame->m_nIDLastMessage);
  // While a close procedure is set the close command shows another text.
  frame->m_lpfnCloseProc = CloseProc;
  // The text comes from another ID, 61445, while m_nIDTracking keeps the close command's own ID.
  // Code that compares the tracked ID is therefore not affected by the swap.
  frame->SetMessageText(AFX_IDS_SCCLOSE);
  EXPECT_EQ("message 61445", TitleOf(bar));
  EXPECT_EQ(UINT(AFX_IDS_SCCLOSE), frame->m_nIDTracking);
  frame->m_lpfnCloseProc = nullptr;
  // A pop message waits while a menu item is tracked.
  frame->m_nFlags |= WF_NOPOPMSG;
  // With the flag set the pop message changes nothing and the former text stays. It is not kept
  // for later either: the test has to send it again once the flag is cleared.
  frame->SendMessage(WM_POPMESSAGESTRING, kChildOnly, 0);
  EXPECT_EQ("message 61445", TitleOf(bar));
  frame->m_nFlags &= ~WF_NOPOPMSG;
  frame->SendMessage(WM_POPMESSAGESTRING, kChildOnly, 0);
  EXPECT_EQ("message 40002", TitleOf(bar));
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
