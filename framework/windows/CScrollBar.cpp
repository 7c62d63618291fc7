// CScrollBar: creation.
#include "framework/windows/CScrollBar.h"

#include "platform/windows/View.h"
#include "platform/windows/Window.h"

IMPLEMENT_DYNAMIC(CScrollBar, CWnd)

CScrollBar::CScrollBar() { m_kind = plat::fourCC("Scrl"); }

BOOL CScrollBar::Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("SCROLLBAR", nullptr, dwStyle, rect, pParentWnd, nID);
}

BOOL CScrollBar::CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD, LPCSTR, UINT) {
  if (!parentWindow) return FALSE;
  plat::View* v = plat::View::create(parentWindow->contentView(),
                                     plat::makeRect(bounds.left, bounds.top, bounds.Width(), bounds.Height()));
  if (!v) return FALSE;
  v->setKind(plat::fourCC("sbar"));
  m_hView = HandleOf(v->handle());
  return TRUE;
}
