#include "framework/windows/CCmdUI.h"

#include "framework/windows/CCmdTarget.h"
#include "framework/windows/CWnd.h"
#include "framework/windows/Win32Windows.h"

CCmdUI::CCmdUI()
    : m_nID(0), m_nIndex(0), m_pMenu(nullptr), m_pSubMenu(nullptr), m_pOther(nullptr), m_bEnableChanged(FALSE),
      m_bContinueRouting(FALSE), m_nIndexMax(0), m_pParentMenu(nullptr) {}

// Menu items are updated by the menu classes, which override these for
// records that carry a menu; here the record updates a control.
void CCmdUI::Enable(BOOL bOn) {
  if (!m_pMenu && m_pOther) m_pOther->EnableWindow(bOn);
  m_bEnableChanged = TRUE;
}

void CCmdUI::SetCheck(int nCheck) {
  if (m_pMenu || !m_pOther) return;
  if (m_pOther->SendMessage(WM_GETDLGCODE, 0, 0) & 0x2000) m_pOther->SendMessage(0x00F1, WPARAM(nCheck), 0);
}

void CCmdUI::SetRadio(BOOL bOn) { SetCheck(bOn ? 1 : 0); }

void CCmdUI::SetText(LPCSTR lpszText) {
  if (!m_pMenu && m_pOther) AfxSetWindowText(m_pOther->m_hWnd, lpszText);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* pTarget, BOOL bDisableIfNoHndler) {
  if (m_nID == 0 || LOWORD(m_nID) == 0xFFFF) return TRUE;
  m_bEnableChanged = FALSE;
  BOOL result = pTarget->OnCmdMsg(m_nID, int(CN_UPDATE_COMMAND_UI), this, nullptr);
  if (bDisableIfNoHndler && !m_bEnableChanged) {
    AFX_CMDHANDLERINFO info = {nullptr, nullptr};
    BOOL handled = pTarget->OnCmdMsg(m_nID, CN_COMMAND, this, &info);
    Enable(handled);
  }
  return result;
}
