// The framework's exceptions and its TRY/CATCH form.
//
// Framework exceptions are heap objects of classes derived from CException,
// thrown as pointers. They are caught in TRY blocks: each block puts a link on
// the calling thread's chain (AFX_EXCEPTION_LINK); a CATCH clause records the
// exception it caught in the link, and when the block ends, normally or after
// a handler, the link is popped and the recorded exception deleted. A handler
// that passes the exception on with THROW_LAST clears the record first, so
// the exception travels on alive. Values that are not framework exceptions
// (the long of CString::SetLength, allocation failures) pass through blocks
// without being recorded.
//
//     TRY {
//       file.Write(buf, n);
//     }
//     CATCH(CFileException, e) {
//       if (e->m_nCause == CFileException::diskFull) ...
//     }
//     END_CATCH
#pragma once

#include "framework/foundation/CObject.h"
#include "framework/foundation/WinTypes.h"

class CException : public CObject {
  DECLARE_DYNAMIC(CException)
 public:
  CException();
  explicit CException(BOOL bAutoDelete);
  ~CException() override = default;

  // Deletes the object when it was made to be freed (m_bFreeOnDelete above
  // 0); otherwise does nothing.
  void Delete();

  // The base has no message: *pnHelpContext = 0 and an empty text; FALSE.
  virtual BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr);
  // Shows the exception's message (GetErrorMessage) in a message box of
  // style nType, or string nMessageID when it has none; the answer. Nothing
  // is shown, and 0 returned, when there is neither.
  virtual int ReportError(UINT nType = 0, UINT nMessageID = 0);

  BOOL m_bFreeOnDelete;
};

// An exception whose text would come from the string table; the text is
// never loaded here, so it reports no message.
class CSimpleException : public CException {
  DECLARE_DYNAMIC(CSimpleException)
 public:
  CSimpleException();
  explicit CSimpleException(BOOL bAutoDelete);

  void InitString() {}
  BOOL GetErrorMessage(LPSTR lpszError, UINT nMaxError, UINT* pnHelpContext = nullptr) override;

  BOOL m_bTextInit;
  BOOL m_bTextLoaded;
  char m_szText[128];
  UINT m_nTextId;
};

// Abandons an operation without a further message (dialog data exchange
// throws it after putting the focus on the control that failed).
class CUserException : public CSimpleException {
  DECLARE_DYNAMIC(CUserException)
 public:
  CUserException() = default;
  explicit CUserException(BOOL bAutoDelete) : CSimpleException(bAutoDelete) {}
};

// A system resource (a lock, a window, a resource entry) could not be made.
class CResourceException : public CSimpleException {
  DECLARE_DYNAMIC(CResourceException)
 public:
  CResourceException() = default;
  explicit CResourceException(BOOL bAutoDelete) : CSimpleException(bAutoDelete) {}
};

[[noreturn]] void AfxThrowUserException();
[[noreturn]] void AfxThrowResourceException();

// One TRY block's entry in the calling thread's chain. Constructing it makes
// it the head of the chain; destroying it runs AfxTryCleanup.
struct AFX_EXCEPTION_LINK {
  AFX_EXCEPTION_LINK();
  ~AFX_EXCEPTION_LINK();
  AFX_EXCEPTION_LINK(const AFX_EXCEPTION_LINK&) = delete;
  AFX_EXCEPTION_LINK& operator=(const AFX_EXCEPTION_LINK&) = delete;

  AFX_EXCEPTION_LINK* m_pPrevLink;  // the enclosing block's link
  CException* m_pCaught;            // the exception this block caught, or null
};

// Pops the innermost link, deleting (CException::Delete) the exception it
// caught.
void AfxTryCleanup();
// Forgets the exception caught by the innermost link, before a handler
// passes it on.
void AfxThrowLastCleanup();

#define TRY                             \
  {                                     \
    AFX_EXCEPTION_LINK _afxExceptionLink; \
    try {
#define CATCH(class_name, e)             \
  }                                      \
  catch (class_name * e) {               \
    _afxExceptionLink.m_pCaught = e;
#define AND_CATCH(class_name, e) CATCH(class_name, e)
#define END_CATCH \
  }               \
  }
#define CATCH_ALL(e) CATCH(CException, e)
#define AND_CATCH_ALL(e) CATCH(CException, e)
#define END_CATCH_ALL END_CATCH
// Ends a TRY block without handlers: framework exceptions stop here and are
// deleted.
#define END_TRY                        \
  }                                    \
  catch (CException * _afxCaught) {    \
    _afxExceptionLink.m_pCaught = _afxCaught; \
  }                                    \
  }

#define THROW(e) throw e
#define THROW_LAST()        \
  do {                      \
    AfxThrowLastCleanup();  \
    throw;                  \
  } while (0)
