// CDockContext: the docking record of a bar.
#include "framework/windows/CDockContext.h"

#include "framework/windows/CControlBar.h"
#include "framework/windows/CDockBar.h"
#include "framework/windows/CFrameWnd.h"

// The dock site is copied once, here. The hugely negative floating x marks a bar that has never
// floated, which ToggleDocking tests for.
CDockContext::CDockContext(CControlBar* pBar)
    : m_pBar(pBar),
      m_pDockSite(pBar ? pBar->m_pDockSite : nullptr),
      m_uMRUDockID(0),
      m_rectMRUDockPos(0, 0, 0, 0),
      m_dwMRUFloatStyle(0),
      m_ptMRUFloatPos(int(0x80000000), 0),
      m_bFlip(FALSE),
      m_bForceFrame(FALSE),
      m_bDragging(FALSE) {
  if (!pBar) return;
  const DWORD style = pBar->m_dwStyle;
  // A dynamically sized bar keeps its own top-alignment bit; others float top-aligned when
  // horizontal, else left-aligned.
  if (style & CBRS_SIZE_DYNAMIC)
    m_dwMRUFloatStyle = style & (CBRS_ALIGN_TOP | CBRS_SIZE_DYNAMIC);
  else
    m_dwMRUFloatStyle = (style & CBRS_FLOAT_MULTI) | ((style & CBRS_ORIENT_HORZ) ? CBRS_ALIGN_TOP : CBRS_ALIGN_LEFT);
}

CDockContext::~CDockContext() {
  if (m_pBar && m_pBar->m_pDockBar) m_pBar->m_pDockBar->RemoveControlBar(m_pBar, -1, 0);
}

void CDockContext::ToggleDocking() {
  if (!m_pBar || !m_pDockSite) return;
  if (!m_pBar->IsFloating()) {
    CPoint at = m_ptMRUFloatPos;
    // With no usable floating position, the bar floats where it was last docked, converted from
    // its parent's coordinates to the screen's.
    if (at.x < 0 || at.y < 0) {
      at = m_rectMRUDockPos.TopLeft();
      if (CWnd* parent = m_pBar->GetParent()) parent->ClientToScreen(&at);
    }
    m_pDockSite->FloatControlBar(m_pBar, at, m_dwMRUFloatStyle);
    return;
  }
  // A bar allowed to dock on no side stays floating.
  if (!(m_pBar->m_dwDockStyle & CBRS_ALIGN_ANY)) return;
  CRect rect = m_rectMRUDockPos;
  // The remembered rectangle is relative to the dock bar, while DockControlBar compares window
  // positions on the screen.
  if (CControlBar* dock = m_pDockSite->GetControlBar(m_uMRUDockID)) dock->ClientToScreen(&rect);
  m_pDockSite->DockControlBar(m_pBar, m_uMRUDockID, &rect);
  m_pDockSite->RecalcLayout();
}
