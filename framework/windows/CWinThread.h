// CWinThread: the message pump of the framework's one thread object (the
// application). Every message, rebuilt from a platform event, posted or
// sent, goes through MacProcessMessage: the pre-translate walk, the key
// translation and the dispatch to the window procedure. The idle timer runs
// one update pass at the start of each idle period.
#pragma once

#include "framework/windows/CCmdTarget.h"
#include "platform/events/EventLoop.h"

class CWnd;

class CWinThread : public CCmdTarget {
  DECLARE_DYNAMIC(CWinThread)

 public:
  // Clears the message being handled in the thread state and notes the
  // mouse position.
  CWinThread();
  CWinThread(void* pfnThreadProc, LPVOID pParam);
  ~CWinThread() override;

  virtual BOOL InitInstance();
  // Nothing starts a thread from the thread object here: FALSE.
  BOOL CreateThread(DWORD = 0, UINT = 0, void* = nullptr) { return FALSE; }
  virtual int Run();
  virtual BOOL PreTranslateMessage(MSG* pMsg);
  virtual BOOL PumpMessage();
  virtual BOOL OnIdle(LONG lCount);
  virtual BOOL IsIdleMessage(MSG* pMsg);
  virtual int ExitInstance();
  virtual LRESULT ProcessWndProcException(void* e, const MSG* pMsg);
  virtual BOOL ProcessMessageFilter(int code, LPMSG lpMsg);
  virtual CWnd* GetMainWnd();
  virtual void Delete();

  // A thread object made for a worker that runs its own event loop: called
  // on that worker, it becomes the worker's thread object (AfxGetThread
  // there) and its map, with the receiver of posted messages, is installed
  // on the target of the worker's loop, so that thread messages the worker
  // posts to itself reach this object on the worker, never the
  // application's handlers. On the main thread nothing is installed: the
  // application object serves the main thread.
  void InstallHandlers() override;
  void RemoveHandlers() override;

  BOOL DispatchThreadMessage(MSG* pMsg) { return DispatchThreadMessageEx(pMsg); }
  BOOL DispatchThreadMessageEx(MSG* pMsg);
  LRESULT MacProcessMessage(MSG& msg) { return MacProcessMessage(this, msg); }
  // The same path for a thread object that may be null (no application).
  // An exception that escapes a handler is contained here: it is reported
  // with a stop alert, the message counts as handled (1) and the loop goes
  // on.
  static LRESULT MacProcessMessage(CWinThread* thread, MSG& msg);
  bool InstallIdleTimer();
  static void IdleTimerProc(plat::EventLoopTimerRef timer, int message, void* thread);

  CWnd* m_pMainWnd;
  CWnd* m_pActiveWnd;
  BOOL m_bAutoDelete;
  LPVOID m_pThreadParams;
  void* m_pfnThreadProc;
  plat::EventLoopTimerRef m_idleTimer;
  LONG m_nIdleCount;

  DECLARE_MESSAGE_MAP()
};

// The program's title: the application's name once it has started, and the
// caption of message boxes that name none.
LPCSTR AfxGetProgramTitle();

// Reports the exception being handled with the stop alert of message 1176
// (its text, when it has one, below); call it from a catch block only. A
// CException is deleted. On a worker thread the text goes to standard error
// instead, since windows belong to the main thread. Every handler of the framework and every guard of
// the platform layer ends an escaped exception here, and the loop goes on.
void AfxReportEscapedException();

// The pre-translate step of MacProcessMessage: TRUE when some window (or the
// thread's map, for a message without a window) took the message.
BOOL AfxInternalPreTranslateMessage(MSG* pMsg);
