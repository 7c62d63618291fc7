// CControlBar: the members the frame's bar management uses.
#include "framework/windows/CControlBar.h"

#include "framework/windows/CFrameWnd.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

CControlBar::CControlBar() : m_pDockSite(nullptr), m_nDockBarID(0), m_nStateFlags(0) {}

CControlBar::~CControlBar() {
  if (m_pDockSite) m_pDockSite->RemoveControlBar(this);
}

CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
  if (!bStretch) return CSize(0, 0);
  return bHorz ? CSize(32767, 0) : CSize(0, 32767);
}

void CControlBar::DelayShow(BOOL bShow) {
  m_nStateFlags &= ~(delayHide | delayShow);
  const bool visible = IsWindowVisible() != FALSE;
  if (bShow && !visible) m_nStateFlags |= delayShow;
  if (!bShow && visible) m_nStateFlags |= delayHide;
}

BOOL CControlBar::IsVisible() const {
  if (m_nStateFlags & delayHide) return FALSE;
  if (m_nStateFlags & delayShow) return TRUE;
  return IsWindowVisible();
}

CFrameWnd* CControlBar::GetDockingFrame() const {
  if (CWnd* frame = GetParentFrame()) return static_cast<CFrameWnd*>(frame);
  return m_pDockSite;
}
