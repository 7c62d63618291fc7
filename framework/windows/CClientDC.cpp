// CPaintDC and CClientDC: the device contexts window code makes on the stack.
#include "framework/windows/CClientDC.h"

#include "framework/windows/CPaintDC.h"
#include "framework/windows/CWnd.h"
#include "platform/graphics/GraphicsContext.h"

IMPLEMENT_DYNAMIC(CPaintDC, CDC)
IMPLEMENT_DYNAMIC(CClientDC, CDC)

namespace {
// The window's own context, or null when it is not on screen.
HDC WindowContext(CWnd* pWnd) { return pWnd ? pWnd->MacGetHDC() : nullptr; }
}  // namespace

CClientDC::CClientDC(CWnd* pWnd) : CDC(pWnd, WindowContext(pWnd)) {
  // The base retained the context: one reference is enough. The
  // destructor's DeleteDC releases it, which ends the drawing.
  if (m_hDC) AfxContextFromHdc(m_hDC)->release();
}
