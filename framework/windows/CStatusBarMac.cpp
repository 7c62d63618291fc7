// CStatusBarMac: creation.
#include "framework/windows/CStatusBarMac.h"

#include "framework/windows/CFrameWnd.h"
#include "platform/windows/View.h"
#include "platform/windows/Window.h"

IMPLEMENT_DYNAMIC(CStatusBarMac, CWnd)

CStatusBarMac::CStatusBarMac() : m_nPaneCount(0) {}

BOOL CStatusBarMac::Create(CWnd* pParent, int nPaneCount) {
  plat::Window* window = pParent ? pParent->PlatformWindow() : nullptr;
  if (!window) return FALSE;
  plat::View* v = plat::View::create(window->contentView(), plat::makeRect(0, 0, 20, 20));
  if (!v) return FALSE;
  v->setID(plat::ViewID{plat::fourCC("View"), int32_t(AFX_IDW_STATUS_BAR)});
  m_hWnd = m_hView = HandleOf(v->handle());
  m_hWindow = HandleOf(window->handle());
  m_bOwnsHandle = true;
  RememberPtrToProperty();
  m_pParent = pParent;
  pParent->MacSetChild(int(AFX_IDW_STATUS_BAR), this);
  m_nPaneCount = nPaneCount;
  InstallHandlers();
  return TRUE;
}
