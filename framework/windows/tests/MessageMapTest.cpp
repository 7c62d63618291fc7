// Message maps, command dispatch and the window procedure, without a display.
#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/events/EventLoop.h"
#include "platform/events/EventTarget.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/windows/Alert.h"

#include "framework/drawing/CDC.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/CWnd.h"
#include "framework/windows/Win32Messages.h"

namespace {
namespace ORKENNA_TEST_FILE {

namespace {

// Records which handler ran as a number in calls, so a test can compare a whole dispatch sequence
// at once: 1 for OnBase, the identifier itself for OnRange, the negated identifier for OnMaybe and
// 2 for OnUpdate.
class CBaseTarget : public CCmdTarget {
 public:
  std::vector<int> calls;
  void OnBase() { calls.push_back(1); }
  void OnRange(UINT id) { calls.push_back(int(id)); }
  // Handles 300 and declines 301, though both have an ON_COMMAND_EX entry. The call is recorded
  // before the answer is given, so a declined command still leaves its number in calls.
  BOOL OnMaybe(UINT id) {
    calls.push_back(-int(id));
    return id == 300;
  }
  void OnUpdate(CCmdUI* ui) {
    calls.push_back(2);
    // Copies the test's switch into the update record. TRUE asks for the query to go on to other
    // targets, which makes OnCmdMsg return FALSE even though this handler ran.
    ui->m_bContinueRouting = continueRouting;
  }
  BOOL continueRouting = FALSE;
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CBaseTarget, CCmdTarget)
  ON_COMMAND(100, OnBase)
  ON_COMMAND_RANGE(200, 220, OnRange)
  ON_COMMAND_EX(300, OnMaybe)
  ON_COMMAND_EX(301, OnMaybe)
  ON_UPDATE_COMMAND_UI(100, OnUpdate)
END_MESSAGE_MAP()

class CDerivedTarget : public CBaseTarget {
 public:
  void OnOverride() { calls.push_back(3); }
  DECLARE_MESSAGE_MAP()
};

// Holds an entry for 100 alone; 210, 300 and 301 are found by going on to the base class's map.
BEGIN_MESSAGE_MAP(CDerivedTarget, CBaseTarget)
  ON_COMMAND(100, OnOverride)
END_MESSAGE_MAP()

}  // namespace

TEST(MessageMap, EntriesAreFoundInRangesAndTheTableEndsAtKindZero) {
  // The second entry would match the lookup below, but the first one's AfxSig_end stops the search
  // before it is reached.
  const AFX_MSGMAP_ENTRY table[] = {{0, 0, 5, 5, AfxSig_end, nullptr}, {WM_COMMAND, 0, 5, 5, AfxSigCmd_v, nullptr}};
  EXPECT_EQ(nullptr, AfxFindMessageEntry(table, WM_COMMAND, 0, 5));
  // The temporary object is gone after this statement while its map is still read, so the map must
  // not live inside the object.
  const AFX_MSGMAP* map = CDerivedTarget().GetMessageMap();
  const AFX_MSGMAP_ENTRY* base = map->pBaseMap->lpEntries;
  // Both ends of the range 200 to 220 belong to it; 221 is the first identifier outside.
  EXPECT_NE(nullptr, AfxFindMessageEntry(base, WM_COMMAND, 0, 200));
  EXPECT_NE(nullptr, AfxFindMessageEntry(base, WM_COMMAND, 0, 220));
  EXPECT_EQ(nullptr, AfxFindMessageEntry(base, WM_COMMAND, 0, 221));
}

TEST(MessageMap, CommandsAreCalledByKindAndDerivedEntriesComeFirst) {
  CDerivedTarget t;
  EXPECT_TRUE(t.OnCmdMsg(100, 0, nullptr, nullptr));
  EXPECT_TRUE(t.OnCmdMsg(210, 0, nullptr, nullptr));
  EXPECT_TRUE(t.OnCmdMsg(300, 0, nullptr, nullptr));
  EXPECT_FALSE(t.OnCmdMsg(301, 0, nullptr, nullptr));  // the handler let it route on
  EXPECT_FALSE(t.OnCmdMsg(999, 0, nullptr, nullptr));
  // 100 leaves 3 and not 1, as the derived entry hides the base one. 999 has no entry and adds
  // nothing.
  EXPECT_EQ((std::vector<int>{3, 210, -300, -301}), t.calls);

  // Asking who would handle calls nothing.
  AFX_CMDHANDLERINFO info = {nullptr, nullptr};
  t.calls.clear();
  EXPECT_TRUE(t.OnCmdMsg(210, 0, nullptr, &info));
  EXPECT_EQ(&t, info.pTarget);
  EXPECT_TRUE(t.calls.empty());
}

TEST(MessageMap, UpdateHandlersMayLetTheQueryRouteOnAndTheFlagIsCleared) {
  CDerivedTarget t;
  CCmdUI ui;
  ui.m_nID = 100;
  EXPECT_TRUE(t.OnCmdMsg(100, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
  t.continueRouting = TRUE;
  // The handler runs and sets the flag, which turns the result to FALSE. The flag is reset before
  // OnCmdMsg returns, so the same record can be used for another query.
  EXPECT_FALSE(t.OnCmdMsg(100, int(CN_UPDATE_COMMAND_UI), &ui, nullptr));
  EXPECT_FALSE(ui.m_bContinueRouting);
  // A null update record skips the call.
  t.calls.clear();
  // continueRouting is still TRUE here, so a handler that ran with a record would have given
  // FALSE.
  EXPECT_TRUE(t.OnCmdMsg(100, int(CN_UPDATE_COMMAND_UI), nullptr, nullptr));
  EXPECT_TRUE(t.calls.empty());
  // Identifiers 0 and xxxxFFFF are not updated.
  ui.m_nID = 0;
  EXPECT_TRUE(ui.DoUpdate(&t, TRUE));
}

namespace {

class CMsgWnd : public CWnd {
 public:
  std::vector<std::string> log;
  void OnTimer(UINT_PTR id) override { log.push_back("timer " + std::to_string(id)); }
  void OnKeyDown(UINT c, UINT rep, UINT flags) override {
    log.push_back("key " + std::to_string(c) + " " + std::to_string(rep) + " " + std::to_string(flags));
  }
  void OnLButtonDown(UINT flags, CPoint p) override {
    log.push_back("down " + std::to_string(flags) + " " + std::to_string(p.x) + "," + std::to_string(p.y));
  }
  // Says "handled" for a positive delta alone, which lets one handler show both outcomes of
  // OnWndMsg.
  BOOL OnMouseWheel(UINT, short delta, CPoint) override { return delta > 0; }
  // The map below has no entry for this one; WM_HSCROLL arrives through what CWnd supplies and
  // ends in this override.
  void OnHScroll(UINT code, int pos, CScrollBar*) override {
    log.push_back("hscroll " + std::to_string(code) + " " + std::to_string(pos));
  }
  // Mixes both parameters into the result, so a swap or a lost value shows: 12 and 3 give 12 * 10
  // + 3 = 123.
  LRESULT OnPrivate(WPARAM w, LPARAM l) { return LRESULT(w) * 10 + l; }
  DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMsgWnd, CWnd)
  ON_WM_TIMER()
  ON_WM_KEYDOWN()
  ON_WM_LBUTTONDOWN()
  ON_WM_MOUSEWHEEL()
  ON_MESSAGE(WM_USER + 1, OnPrivate)
END_MESSAGE_MAP()

}  // namespace

TEST(WindowProcedure, MessagesAreUnpackedByTheirKind) {
  CMsgWnd w;
  EXPECT_EQ(0, w.WindowProc(WM_TIMER, 7, 0));
  // The low word of lParam is the repeat count, 3, and the high word, 0x0100, is the flags, 256.
  EXPECT_EQ(0, w.WindowProc(WM_KEYDOWN, 39, 0x01000003));
  // Coordinates are signed 16-bit halves: -5 is packed as 65531 and must come back as -5.
  EXPECT_EQ(0, w.WindowProc(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(-5 & 0xFFFF, 12)));
  // The scroll position is also read as a signed 16-bit value, so 40000 arrives as 40000 - 65536 =
  // -25536.
  EXPECT_EQ(0, w.WindowProc(WM_HSCROLL, MAKEWPARAM(5, 40000), 0));
  EXPECT_EQ(123, w.WindowProc(WM_USER + 1, 12, 3));
  EXPECT_EQ((std::vector<std::string>{"timer 7", "key 39 3 256", "down 1 -5,12", "hscroll 5 -25536"}), w.log);
  // A wheel handler that returns FALSE leaves the message unhandled.
  LRESULT r = -1;
  EXPECT_FALSE(w.OnWndMsg(WM_MOUSEWHEEL, MAKEWPARAM(0, uint16_t(-120)), 0, &r));
  EXPECT_TRUE(w.OnWndMsg(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), 0, &r));
  // A message without a handler, asked twice (the second time from the cache).
  EXPECT_FALSE(w.OnWndMsg(WM_USER + 2, 0, 0, &r));
  EXPECT_FALSE(w.OnWndMsg(WM_USER + 2, 0, 0, &r));
}

namespace {

// Handlers whose arguments are device contexts: the erase and draw kinds
// get the device context that draws into wParam's context; the colour kinds
// get a device context on the record's context, and the record's control
// (a stand-in object for a handle without one).
class CColourWnd : public CWnd {
 public:
  std::vector<std::string> log;
  CDC* erased = nullptr;
  CDC* drawn = nullptr;
  HDC colourContext = nullptr;
  CWnd* colourControl = nullptr;
  // Starts as a non-null marker, so the null expected later can come only from OnColour having
  // run.
  HWND colourControlHandle = reinterpret_cast<HWND>(1);
  BOOL OnEraseBkgnd(CDC* pDC) override {
    erased = pDC;
    // A value other than TRUE shows that the handler's result reaches the caller of WindowProc
    // unchanged.
    return 7;
  }
  void OnDrawIt(CDC* pDC) { drawn = pDC; }
  HBRUSH OnColour(CDC* pDC, CWnd* pWnd, UINT type) {
    // Keeps the handle and not the pointer, because the device context may exist just for this
    // call.
    colourContext = pDC ? pDC->m_hDC : nullptr;
    colourControl = pWnd;
    colourControlHandle = pWnd ? pWnd->m_hWnd : nullptr;
    log.push_back("colour " + std::to_string(type));
    return reinterpret_cast<HBRUSH>(uintptr_t(0xB0 + type));
  }
  HBRUSH OnReflectedColour(CDC* pDC, UINT type) {
    colourContext = pDC ? pDC->m_hDC : nullptr;
    log.push_back("reflected " + std::to_string(type));
    return reinterpret_cast<HBRUSH>(uintptr_t(0xC0 + type));
  }
  DECLARE_MESSAGE_MAP()
};

// The entries written out by hand pair a signature kind with a handler through a cast, which hides
// a mismatch from the compiler. The kind decides how the arguments are unpacked, so it must agree
// with the handler's parameters and result.
BEGIN_MESSAGE_MAP(CColourWnd, CWnd)
  ON_WM_ERASEBKGND()
  {WM_PAINT, 0, 0, 0, AfxSig_v_D, AFX_PMSG_CAST(void (CWnd::*)(CDC*), &ThisClass::OnDrawIt)},
  {WM_CTLCOLOR, 0, 0, 0, AfxSig_hbr_DWW, AFX_PMSG_CAST(HBRUSH (CWnd::*)(CDC*, CWnd*, UINT), &ThisClass::OnColour)},
  {0xBC19, 0, 0, 0, AfxSig_hbr_DW, AFX_PMSG_CAST(HBRUSH (CWnd::*)(CDC*, UINT), &ThisClass::OnReflectedColour)},
END_MESSAGE_MAP()

}  // namespace

TEST(WindowProcedure, DeviceContextKindsPassTheContextsDeviceContext) {
  std::vector<uint8_t> pixels(8 * 8 * 4);
  plat::GraphicsContext* gc = plat::GraphicsContext::CreateBitmap(pixels.data(), 8, 8, 32);
  ASSERT_NE(nullptr, gc);
  HDC hdc = AfxHdcFromContext(gc);
  CColourWnd w;
  {
    // Its scope matters: while dc lives, messages carrying hdc find this very object, and after
    // the block the same handle finds none.
    CDC dc(nullptr, hdc);
    EXPECT_EQ(7, w.WindowProc(WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0));
    EXPECT_EQ(&dc, w.erased);
    EXPECT_EQ(0, w.WindowProc(WM_PAINT, reinterpret_cast<WPARAM>(hdc), 0));
    EXPECT_EQ(&dc, w.drawn);
  }
  // A context that no device context draws into gives null.
  w.WindowProc(WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0);
  // erased still held the address of dc from the block above, so null proves that the handler was
  // called again with null.
  EXPECT_EQ(nullptr, w.erased);

  AFX_CTLCOLOR record = {nullptr, hdc, CTLCOLOR_EDIT};
  // The brush is 0xB0 plus the control type, 1 for an edit control. The static control further
  // down has type 6 and gives 0xC0 + 6 = 0xC6.
  EXPECT_EQ(LRESULT(0xB1), w.WindowProc(WM_CTLCOLOR, 0, reinterpret_cast<LPARAM>(&record)));
  EXPECT_EQ(hdc, w.colourContext);
  EXPECT_NE(nullptr, w.colourControl);  // a stand-in for the handle without an object
  EXPECT_EQ(nullptr, w.colourControlHandle);
  record.nCtlType = CTLCOLOR_STATIC;
  EXPECT_EQ(LRESULT(0xC6), w.WindowProc(0xBC19, 0, reinterpret_cast<LPARAM>(&record)));
  EXPECT_EQ((std::vector<std::string>{"colour 1", "reflected 6"}), w.log);
  gc->release();  // the device contexts made for the calls released theirs
}

namespace {
class CThrowingApp : public CWinApp {
 public:
  void OnThrow() { throw std::runtime_error("handler failed"); }
  void OnFine() { ++fine; }
  int fine = 0;
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CThrowingApp, CWinApp)
  ON_COMMAND(500, OnThrow)
  ON_COMMAND(501, OnFine)
END_MESSAGE_MAP()
}  // namespace

TEST(WindowProcedure, AnExceptionLeavingAHandlerShowsAStopAlertAndIsContained) {
  plat::HeadlessAlerts::Reset();
  CThrowingApp app;
  // Window-less commands take the route to the application.
  CWinMessage bad(nullptr, WM_COMMAND, 500, 0);
  EXPECT_EQ(1, CWinThread::MacProcessMessage(&app, bad));  // a failed command counts as handled
  std::vector<plat::AlertRequest> shown = plat::HeadlessAlerts::TakeShown();
  // Stops the test here if no alert was shown, since shown[0] is read next.
  ASSERT_EQ(1u, shown.size());
  EXPECT_EQ(plat::AlertKind::Stop, shown[0].kind);
  EXPECT_EQ("handler failed", shown[0].informative);
  CWinMessage good(nullptr, WM_COMMAND, 501, 0);
  EXPECT_EQ(1, CWinThread::MacProcessMessage(&app, good));
  // The failure of command 500 does not keep the next command from being dispatched.
  EXPECT_EQ(1, app.fine);
}

TEST(WindowProcedure, AFailedMenuCommandRunsOnceAndShowsOneAlert) {
  // The command event of a menu item whose handler throws: the command
  // handler of the bridge must not take the failure for "nobody handled it"
  // and dispatch the command a second time.
  plat::HeadlessAlerts::Reset();
  CThrowingApp app;
  // Must come before the event is sent, as it connects the application to the event target that
  // receives it.
  app.InstallHandlers();
  plat::Event* e = plat::Event::create(plat::kEventClassCommand, plat::kEventCommandProcess, 0);
  plat::HICommand command;
  command.commandID = 500;
  e->set(plat::kEventParamDirectObject, plat::typeHICommand, command);
  EXPECT_EQ(plat::kNoErr, plat::sendEventToEventTarget(e, plat::EventTarget::application()));
  e->release();
  EXPECT_EQ(1u, plat::HeadlessAlerts::TakeShown().size());
  app.RemoveHandlers();
}

namespace {

// Who ran a thread message, and on which thread.
struct ThreadLog {
  // Guards calls, which the worker and the main thread both use.
  std::mutex mutex;
  std::vector<std::pair<std::string, std::thread::id>> calls;
  void add(const char* who) {
    std::lock_guard<std::mutex> lock(mutex);
    calls.emplace_back(who, std::this_thread::get_id());
  }
  // Matches name and thread together, so a message run by the right object on the wrong thread is
  // not counted.
  size_t count(const std::string& who, std::thread::id thread) {
    std::lock_guard<std::mutex> lock(mutex);
    size_t n = 0;
    for (auto& c : calls) n += c.first == who && c.second == thread;
    return n;
  }
};
ThreadLog g_threadLog;

// Both maps below use this one message, so the name logged tells which object received it.
constexpr UINT kPing = WM_USER + 20;

class CPingApp : public CWinApp {
 public:
  void OnPing(WPARAM, LPARAM) { g_threadLog.add("app"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPingApp, CWinApp)
  ON_THREAD_MESSAGE(kPing, OnPing)
END_MESSAGE_MAP()

class CPingThread : public CWinThread {
 public:
  void OnPing(WPARAM, LPARAM) { g_threadLog.add("worker"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(CPingThread, CWinThread)
  ON_THREAD_MESSAGE(kPing, OnPing)
END_MESSAGE_MAP()

}  // namespace

TEST(ThreadMessages, AWorkersOwnLoopDeliversToItsThreadObjectAndTheApplicationStaysOnTheMainThread) {
  CPingApp app;
  app.InstallHandlers();
  std::thread::id workerId;
  std::thread worker([&] {
    workerId = std::this_thread::get_id();
    CPingThread thread;
    thread.InstallHandlers();
    EXPECT_EQ(&thread, AfxGetThread());
    // Thread 0 stands for the calling thread, so the messages land in the worker's own queue.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(PostThreadMessageA(0, kPing, 0, 0));
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Runs the loop in slices of 10 ms until all three messages are logged. The 20 second limit
    // turns a lost message into a failed check instead of a hang.
    while (g_threadLog.count("worker", workerId) < 3 && std::chrono::steady_clock::now() < end)
      plat::EventLoop::current()->run(0.01);
    thread.RemoveHandlers();
    // The thread object still exists here; removing its handlers is what ends its role as the
    // current thread.
    EXPECT_EQ(nullptr, AfxGetThread());
  });
  // Joining first makes workerId readable on this thread and the worker's counts final.
  worker.join();
  EXPECT_EQ(3u, g_threadLog.count("worker", workerId));
  EXPECT_EQ(0u, g_threadLog.count("app", workerId));
  // The main thread's thread messages reach the application there.
  EXPECT_TRUE(PostThreadMessageA(0, kPing, 0, 0));
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (g_threadLog.count("app", std::this_thread::get_id()) < 1 && std::chrono::steady_clock::now() < end)
    plat::EventLoop::main()->run(0.01);
  // Exactly one: the worker's three messages must not have reached the application on this thread
  // either.
  EXPECT_EQ(1u, g_threadLog.count("app", std::this_thread::get_id()));
  app.RemoveHandlers();
}

}  // namespace ORKENNA_TEST_FILE
}  // namespace
