#include "framework/windows/CWinThread.h"

#include <cstdio>
#include <exception>

#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/CException.h"
#include "framework/foundation/CString.h"
#include "framework/foundation/Win32Keyboard.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CWinApp.h"
#include "framework/windows/CWnd.h"
#include "framework/windows/Win32Messages.h"
#include "platform/events/EventTarget.h"
#include "platform/windows/Alert.h"

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

LPCSTR AfxGetProgramTitle() { return "Orkenna"; }

BEGIN_MESSAGE_MAP(CWinThread, CCmdTarget)
END_MESSAGE_MAP()

CWinThread::CWinThread()
    : m_pMainWnd(nullptr), m_pActiveWnd(nullptr), m_bAutoDelete(TRUE), m_pThreadParams(nullptr),
      m_pfnThreadProc(nullptr), m_idleTimer(nullptr), m_nIdleCount(0) {
  _AFX_THREAD_STATE* state = AfxGetThreadState();
  state->m_msgCur.message = 0;
  state->m_nMsgLast = 0;
  POINT p = {0, 0};
  GetCursorPos(&p);
  state->m_ptCursorLast = CPoint(p.x, p.y);
}

CWinThread::CWinThread(void* pfnThreadProc, LPVOID pParam) : CWinThread() {
  m_pfnThreadProc = pfnThreadProc;
  m_pThreadParams = pParam;
}

namespace {
// The thread object of a worker that installed one (main thread: none, the
// application serves it).
thread_local CWinThread* t_workerThreadObject = nullptr;
}  // namespace

CWinThread* AfxGetThread() {
  if (!plat::EventLoop::isMainThread()) return t_workerThreadObject;
  return AfxGetApp();
}

CWinThread::~CWinThread() {
  if (m_idleTimer) plat::EventLoop::removeTimer(m_idleTimer);
  CWinThread::RemoveHandlers();
}

void CWinThread::InstallHandlers() {
  CCmdTarget::InstallHandlers();
  if (plat::EventLoop::isMainThread()) return;
  t_workerThreadObject = this;
  plat::EventTarget* target = plat::EventLoop::current()->target();
  InstallEventHandlers(target, true);
  static const AFX_MSGMAP_ENTRY kReceiver = {WM_MAC_MESSAGERECEIVED, 0, 0, 0, AfxSig_v_wl43, nullptr};
  InstallHandler(target, &kReceiver);
}

void CWinThread::RemoveHandlers() {
  CCmdTarget::RemoveHandlers();
  if (t_workerThreadObject == this) t_workerThreadObject = nullptr;
}

BOOL CWinThread::InitInstance() { return 0; }
int CWinThread::ExitInstance() { return 0; }
BOOL CWinThread::ProcessMessageFilter(int, LPMSG) { return 0; }
int CWinThread::Run() {
  plat::EventLoop::runApplicationEventLoop();
  return 1;
}
BOOL CWinThread::PreTranslateMessage(MSG* pMsg) { return AfxInternalPreTranslateMessage(pMsg); }
BOOL CWinThread::PumpMessage() { return AfxInternalPumpMessage(); }
BOOL CWinThread::IsIdleMessage(MSG* pMsg) { return AfxInternalIsIdleMessage(pMsg); }
LRESULT CWinThread::ProcessWndProcException(void*, const MSG*) { return 0; }
void CWinThread::Delete() {
  if (m_bAutoDelete) delete this;
}

CWnd* CWinThread::GetMainWnd() {
  if (m_pActiveWnd) return m_pActiveWnd;
  if (m_pMainWnd) return m_pMainWnd;
  return CWnd::GetActiveWindow();
}

BOOL AfxInternalPreTranslateMessage(MSG* pMsg) {
  CWinThread* thread = AfxGetThread();
  if (thread && !pMsg->hwnd && thread->DispatchThreadMessageEx(pMsg)) return TRUE;
  CWnd* main = AfxGetMainWnd();
  if (CWnd::WalkPreTranslateTree(main ? main->m_hWnd : nullptr, pMsg)) return TRUE;
  if (!main || !pMsg->hwnd) return FALSE;
  CWnd* wnd = CWnd::FromHandle(pMsg->hwnd);
  if (!wnd || wnd->GetTopLevelParent() == main) return FALSE;
  return main->PreTranslateMessage(pMsg);
}

BOOL CWinThread::DispatchThreadMessageEx(MSG* pMsg) {
  for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pBaseMap) {
    const AFX_MSGMAP_ENTRY* e = nullptr;
    if (pMsg->message >= 0xC000) {
      for (const AFX_MSGMAP_ENTRY* x = map->lpEntries; x && x->nSig != AfxSig_end; ++x)
        if (x->nMessage == 0xC000 && *reinterpret_cast<const UINT*>(x->nSig) == pMsg->message) {
          e = x;
          break;
        }
    } else {
      e = AfxFindMessageEntry(map->lpEntries, pMsg->message, 0, 0);
    }
    if (e && e->pfn) {
      (this->*AfxMemberCast<void (CWinThread::*)(WPARAM, LPARAM)>(e->pfn))(pMsg->wParam, pMsg->lParam);
      return TRUE;
    }
  }
  return FALSE;
}

namespace {

// The application's message for an exception that a message could not
// survive.
constexpr UINT kIdExceptionInMessage = 1176;
constexpr UINT kIdOkButton = 24604;

// Shows the stop alert for an exception that left a message handler. A
// worker thread may not show windows: there the text goes to standard error.
void showStopAlert(const char* what) {
  if (!plat::EventLoop::isMainThread()) {
    std::fprintf(stderr, "Orkenna: %s%s%s\n", CString(MAKEINTRESOURCE(kIdExceptionInMessage)).GetString(),
                 what && *what ? ": " : "", what && *what ? what : "");
    return;
  }
  plat::AlertRequest request;
  request.kind = plat::AlertKind::Stop;
  request.message = CString(MAKEINTRESOURCE(kIdExceptionInMessage)).GetString();
  if (what && *what) request.informative = what;
  request.defaultButton = CString(MAKEINTRESOURCE(kIdOkButton)).GetString();
  plat::RunStandardAlert(request);
}

// Every exception that the event loop, a timer or a toolkit callback of the
// platform layer catches is reported the same way.
[[maybe_unused]] const bool g_reporterInstalled = [] {
  plat::EventLoop::setEscapedExceptionReporter(AfxReportEscapedException);
  return true;
}();

}  // namespace

void AfxReportEscapedException() {
  std::exception_ptr escaped = std::current_exception();
  if (!escaped) return;
  try {
    std::rethrow_exception(escaped);
  } catch (CException* e) {
    char text[512] = "";
    e->GetErrorMessage(text, sizeof text);
    e->Delete();
    showStopAlert(text);
  } catch (const std::exception& e) {
    showStopAlert(e.what());
  } catch (...) {
    showStopAlert(nullptr);
  }
}

LRESULT CWinThread::MacProcessMessage(CWinThread*, MSG& msg) {
  CMacCurrentMessage current(&msg);
  // Nothing below the platform may see an exception: one that escapes a
  // handler is reported here and the event loop goes on. The message counts
  // as handled (1): a failed command must not take the fallback route and
  // run a second time.
  try {
    if (AfxInternalPreTranslateMessage(&msg)) return 0;
    TranslateMessage(&msg);
    return DispatchMessage(&msg);
  } catch (...) {
    AfxReportEscapedException();
  }
  return 1;
}

bool CWinThread::InstallIdleTimer() {
  m_idleTimer = plat::EventLoop::current()->installIdleTimer(0.01, 0.1, IdleTimerProc, this);
  return m_idleTimer != nullptr;
}

void CWinThread::IdleTimerProc(plat::EventLoopTimerRef, int message, void* data) {
  CWinThread* thread = static_cast<CWinThread*>(data);
  if (message == plat::kEventLoopIdleTimerStarted)
    thread->m_nIdleCount = 0;
  else if (message != plat::kEventLoopIdleTimerIdling)
    return;
  if (thread->m_nIdleCount < 0) return;
  LONG count = thread->m_nIdleCount++;
  if (!thread->OnIdle(count)) thread->m_nIdleCount = -1;
}

BOOL CWinThread::OnIdle(LONG lCount) {
  if (lCount > 0) return FALSE;
  CWnd* main = AfxGetMainWnd();
  if (main && main->m_hWnd) {
    AfxCallWndProc(main, main->m_hWnd, WM_IDLEUPDATECMDUI, 1, 0);
    main->SendMessageToDescendants(WM_IDLEUPDATECMDUI, 1, 0, TRUE, TRUE);
  }
  // The other frames: a pending hide or show is carried out, and the
  // visible ones (and those about to show) update their bars and menus.
  for (CFrameWnd* frame = CFrameWnd::sm_pFirstFrameWnd; frame; frame = frame->m_pNextFrameWnd) {
    if (frame == main || !frame->m_hWnd) continue;
    if (frame->m_nShowDelay == SW_HIDE) frame->ShowWindow(SW_HIDE);
    if (frame->IsWindowVisible() || frame->m_nShowDelay >= 0) {
      AfxCallWndProc(frame, frame->m_hWnd, WM_IDLEUPDATECMDUI, 1, 0);
      frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, 1, 0, TRUE, TRUE);
      if (frame->m_nShowDelay > 0) frame->ShowWindow(frame->m_nShowDelay);
    }
    frame->m_nShowDelay = -1;
  }
  return lCount < 0;
}
