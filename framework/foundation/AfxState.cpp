/*
 * Keeps the framework's shared state in two function-local statics, one for the process and one
 * for each thread, which the small accessors read or change. Both are built on first use, so no
 * caller has to initialise them. The helpers from AfxRegisterWndClass on touch no state and answer
 * fixed values or do nothing.
 */
#include "framework/foundation/AfxState.h"

#include <cstdlib>
#include <cstring>
#include <new>

void* CNoTrackObject::operator new(std::size_t size) {
  // malloc(0) may return null, which would look like exhausted memory, so a request for zero bytes
  // asks for one.
  void* p = std::malloc(size == 0 ? 1 : size);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void CNoTrackObject::operator delete(void* p) noexcept { std::free(p); }

_AFX_THREAD_STATE::_AFX_THREAD_STATE()
    : m_ptCursorLast(0, 0),
      m_nMsgLast(0),
      m_pRoutingFrame(nullptr),
      m_pPushRoutingFrame(nullptr),
      m_pRoutingView(nullptr),
      m_pPushRoutingView(nullptr),
      m_pLinkTop(nullptr) {
  // The initialiser list leaves m_msgCur out, so without this its fields would be indeterminate
  // until a message is stored.
  std::memset(static_cast<void*>(&m_msgCur), 0, sizeof(m_msgCur));
}

_AFX_THREAD_STATE::~_AFX_THREAD_STATE() = default;

AFX_MODULE_STATE* AfxGetModuleState() {
  static AFX_MODULE_STATE s_moduleState;
  return &s_moduleState;
}

_AFX_THREAD_STATE* AfxGetThreadState() {
  // One state per thread: the TRY link chain must never be shared between
  // threads, and a worker must not see the main thread's routing state.
  static thread_local _AFX_THREAD_STATE s_threadState;
  return &s_threadState;
}

CWnd* AfxGetMainWnd() { return AfxGetModuleState()->m_pMainWnd; }

void AfxClassInit(CRuntimeClass* pNewClass) { AfxGetModuleState()->m_classList.AddHead(pNewClass); }

// Handing out the address rather than the value lets a caller relink the head of its own thread's
// chain.
AFX_EXCEPTION_LINK** AfxGetExceptionContext() { return &AfxGetThreadState()->m_pLinkTop; }

CObject* AfxStaticDownCast(CRuntimeClass*, CObject* pObject) { return pObject; }

CObject* AfxDynamicDownCast(CRuntimeClass* pClass, CObject* pObject) {
  // The null test must come first because IsKindOf is called through the object.
  return (pObject != nullptr && pObject->IsKindOf(pClass)) ? pObject : nullptr;
}

LPCSTR AfxRegisterWndClass(UINT, HCURSOR, HBRUSH, HICON) { return ""; }

BOOL AfxEndDeferRegisterClass(LONG) { return TRUE; }

void AfxHookWindowCreate(CWnd*) {}
void AfxRepositionWindow(AFX_SIZEPARENTPARAMS*, HWND, LPCRECT) {}
void AfxLockGlobals(int) {}
void AfxUnlockGlobals(int) {}
void AfxGetRoot(LPCSTR, CString&) {}
void AfxTrace(LPCSTR, ...) {}
BOOL AfxEnableMemoryTracking(BOOL) { return 0; }
_PNH AfxSetNewHandler(_PNH) { return nullptr; }
int AfxCriticalNewHandler(size_t) { return 0; }
BOOL AfxHelpEnabled() { return 0; }
BOOL AfxUnhookWindowCreate() { return 0; }
HDC AfxCreateDC(HGLOBAL, HGLOBAL) { return nullptr; }
UINT_PTR _AfxCommDlgProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
BOOL AfxInternalIsIdleMessage(MSG*) { return 0; }
BOOL AfxInternalPumpMessage() { return 0; }
LRESULT AfxInternalProcessWndProcException(CException*, const MSG*) { return 0; }
