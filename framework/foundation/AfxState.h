// The framework's process-wide state: the module state (main window,
// application object, registered run-time classes) and the thread state (the
// message being handled, the last cursor position, the command-routing frame
// and view, the head of the TRY link chain), with the functions that reach
// them, the down-cast helpers and the global helpers that have nothing to do
// on this platform.
#pragma once

#include <cstddef>

#include "framework/foundation/CObject.h"
#include "framework/foundation/CRect.h"
#include "framework/foundation/CSimpleList.h"
#include "framework/foundation/WinMessage.h"
#include "framework/foundation/WinTypes.h"

class CWnd;
class CWinApp;
class CWinThread;
class CFrameWnd;
class CView;
class CException;
class CString;
class CPushRoutingFrame;
class CPushRoutingView;
struct AFX_EXCEPTION_LINK;
struct AFX_SIZEPARENTPARAMS;

// Base of the framework's own state objects: they live as long as the
// process (or their thread) and are never reported by the class library's
// object diagnostics, so they are allocated from the plain heap.
class CNoTrackObject {
 public:
  CNoTrackObject() = default;
  CNoTrackObject(const CNoTrackObject&) = default;
  CNoTrackObject& operator=(const CNoTrackObject&) = default;
  virtual ~CNoTrackObject() = default;

  static void* operator new(std::size_t size);
  static void operator delete(void* p) noexcept;
};

class AFX_MODULE_STATE {
 public:
  AFX_MODULE_STATE()
      : m_pMainWnd(nullptr),
        m_pCurrentWinApp(nullptr),
        m_classList(offsetof(CRuntimeClass, m_pNext)) {}

  CWnd* m_pMainWnd;            // set by the main frame's constructor
  CWinApp* m_pCurrentWinApp;   // set by the CWinApp constructor
  CSimpleList m_classList;     // serialisable class records, linked through m_pNext
};

class _AFX_THREAD_STATE {
 public:
  _AFX_THREAD_STATE();
  virtual ~_AFX_THREAD_STATE();

  MSG m_msgCur;                             // the message being handled
  CPoint m_ptCursorLast;                    // last cursor position
  UINT m_nMsgLast;                          // last message number
  CFrameWnd* m_pRoutingFrame;               // the frame that routes commands now
  CPushRoutingFrame* m_pPushRoutingFrame;   // innermost object that saved the previous one
  CView* m_pRoutingView;                    // the view that routes commands now
  CPushRoutingView* m_pPushRoutingView;
  AFX_EXCEPTION_LINK* m_pLinkTop;           // head of the TRY link chain
};

// The module state: one object for the process, made on first use so that
// classes registered during static initialisation find it ready.
AFX_MODULE_STATE* AfxGetModuleState();

// The thread state of the calling thread. Only the main thread handles
// messages and routes commands; every thread keeps its own chain of TRY links.
_AFX_THREAD_STATE* AfxGetThreadState();

// The main window object, null until the main frame is constructed.
CWnd* AfxGetMainWnd();

// The application object, null until it is constructed.
inline CWinApp* AfxGetApp() { return AfxGetModuleState()->m_pCurrentWinApp; }

// The thread object of the calling thread: on the main thread the
// application object; on a worker the thread object it installed, or null
// (defined with CWinThread).
CWinThread* AfxGetThread();

// Hands a message to a window's virtual WindowProc and answers its result;
// 0 for a null window. The handle is not used. (Defined with CWnd.)
LRESULT AfxCallWndProc(CWnd* pWnd, HWND hWnd, UINT nMsg, WPARAM wParam, LPARAM lParam);

// The address of the head of the calling thread's TRY link chain.
AFX_EXCEPTION_LINK** AfxGetExceptionContext();

// Down-casts. The static form answers the object unchanged; the dynamic form
// answers it when it is not null and of the class (or derived), else null.
CObject* AfxStaticDownCast(CRuntimeClass* pClass, CObject* pObject);
CObject* AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject);

#define STATIC_DOWNCAST(class_name, object) \
  (static_cast<class_name*>(AfxStaticDownCast(RUNTIME_CLASS(class_name), object)))
#define DYNAMIC_DOWNCAST(class_name, object) \
  (static_cast<class_name*>(AfxDynamicDownCast(RUNTIME_CLASS(class_name), object)))

// Window classes need no registration: the class name is always empty.
LPCSTR AfxRegisterWndClass(UINT nClassStyle, HCURSOR hCursor = nullptr, HBRUSH hbrBackground = nullptr,
                           HICON hIcon = nullptr);
BOOL AfxEndDeferRegisterClass(LONG fToRegister);  // TRUE

// Helpers with nothing to do here.
void AfxHookWindowCreate(CWnd* pWnd);
void AfxRepositionWindow(AFX_SIZEPARENTPARAMS* lpLayout, HWND hWnd, LPCRECT lpRect);
void AfxLockGlobals(int nLockType);
void AfxUnlockGlobals(int nLockType);
void AfxGetRoot(LPCSTR lpszPath, CString& strRoot);
void AfxTrace(LPCSTR lpszFormat, ...);
BOOL AfxEnableMemoryTracking(BOOL bTrack);
typedef int (*_PNH)(size_t);
_PNH AfxSetNewHandler(_PNH pfnNewHandler);
int AfxCriticalNewHandler(size_t nSize);
BOOL AfxHelpEnabled();
BOOL AfxUnhookWindowCreate();
HDC AfxCreateDC(HGLOBAL hDevNames, HGLOBAL hDevMode);
UINT_PTR _AfxCommDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL AfxInternalIsIdleMessage(MSG* pMsg);
BOOL AfxInternalPumpMessage();
LRESULT AfxInternalProcessWndProcException(CException* e, const MSG* pMsg);
