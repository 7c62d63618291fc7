/*
 * Implements exceptions that live on the heap and are thrown as pointers, and the per-thread chain
 * of links that decides when a caught one is deleted. A link pushes itself at the head in its
 * constructor and is popped through AfxTryCleanup by its destructor, so links must be destroyed in
 * the reverse order of their construction. In between, a handler may record an exception in the
 * link; the pop hands it to Delete, unless AfxThrowLastCleanup has cleared the record first.
 */
#include "framework/foundation/CException.h"

#include <cstring>

#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/AfxState.h"

IMPLEMENT_DYNAMIC(CException, CObject)
IMPLEMENT_DYNAMIC(CSimpleException, CException)
IMPLEMENT_DYNAMIC(CUserException, CSimpleException)
IMPLEMENT_DYNAMIC(CResourceException, CException)

CException::CException() : m_bFreeOnDelete(TRUE) {}

CException::CException(BOOL bAutoDelete) : m_bFreeOnDelete(bAutoDelete) {}

void CException::Delete() {
  // When the flag is above 0 the object is gone after this call, so callers must not touch it
  // again.
  if (m_bFreeOnDelete > 0) delete this;
}

BOOL CException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  if (pnHelpContext) *pnHelpContext = 0;
  if (lpszError && nMaxError != 0) lpszError[0] = '\0';
  return FALSE;
}

int CException::ReportError(UINT nType, UINT nMessageID) {
  // The exception's own message, else the caller's default text; an
  // exception with neither (a user exception, already answered) shows
  // nothing.
  char text[512] = {};
  UINT nHelpContext = 0;
  if (GetErrorMessage(text, sizeof text, &nHelpContext) && text[0] != '\0')
    return AfxMessageBox(text, nType, nHelpContext);
  if (nMessageID == 0) return 0;
  return AfxMessageBox(nMessageID, nType);
}

CSimpleException::CSimpleException()
    : m_bTextInit(FALSE), m_bTextLoaded(FALSE), m_szText(), m_nTextId(0) {}

CSimpleException::CSimpleException(BOOL bAutoDelete)
    : CException(bAutoDelete), m_bTextInit(FALSE), m_bTextLoaded(FALSE), m_szText(), m_nTextId(0) {}

BOOL CSimpleException::GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext) {
  // This test comes before pnHelpContext is written, so without a usable buffer the caller's help
  // context keeps its old value, unlike in the base class.
  if (!lpszError || nMaxError == 0) return FALSE;
  if (pnHelpContext) *pnHelpContext = 0;
  if (m_bTextLoaded) {
    size_t n = strnlen(m_szText, sizeof m_szText);
    // One byte is kept for the terminator: with nMaxError 10 and a text of 40 characters, 9 are
    // copied and lpszError[9] ends them.
    if (n > nMaxError - 1) n = nMaxError - 1;
    std::memcpy(lpszError, m_szText, n);
    lpszError[n] = '\0';
  } else {
    lpszError[0] = '\0';
  }
  return m_bTextLoaded;
}

void AfxThrowUserException() { throw new CUserException; }

void AfxThrowResourceException() { throw new CResourceException; }

AFX_EXCEPTION_LINK::AFX_EXCEPTION_LINK() : m_pCaught(nullptr) {
  AFX_EXCEPTION_LINK** ppTop = AfxGetExceptionContext();
  m_pPrevLink = *ppTop;
  *ppTop = this;
}

AFX_EXCEPTION_LINK::~AFX_EXCEPTION_LINK() { AfxTryCleanup(); }

void AfxTryCleanup() {
  AFX_EXCEPTION_LINK** ppTop = AfxGetExceptionContext();
  AFX_EXCEPTION_LINK* pLink = *ppTop;
  if (!pLink) return;
  if (CException* pCaught = pLink->m_pCaught) {
    // The link drops its pointer before the object goes, so it never refers to a deleted
    // exception.
    pLink->m_pCaught = nullptr;
    pCaught->Delete();
  }
  *ppTop = pLink->m_pPrevLink;
}

void AfxThrowLastCleanup() {
  AFX_EXCEPTION_LINK* pLink = *AfxGetExceptionContext();
  if (pLink) pLink->m_pCaught = nullptr;
}
