// CToolTipCtrl: the tag record and the tool it shows.
#include "framework/windows/CToolTipCtrl.h"

#include <cstring>
#include <new>

#include "framework/foundation/CString.h"
#include "framework/windows/Win32Windows.h"

IMPLEMENT_DYNAMIC(CToolTipCtrl, CWnd)

CToolTipCtrl::CToolTipCtrl() = default;

CToolTipCtrl::~CToolTipCtrl() {
  DestroyWindow();
  delete m_record;
}

BOOL CToolTipCtrl::Create(CWnd* pParentWnd, DWORD) {
  delete m_record;
  m_record = new (std::nothrow) TagRecord;
  if (!m_record) return FALSE;
  SetOwner(pParentWnd);
  return TRUE;
}

BOOL CToolTipCtrl::CreateEx(CWnd* pParentWnd, DWORD dwStyle, DWORD dwStyleEx) {
  return Create(pParentWnd, dwStyle) && (dwStyleEx == 0 || ModifyStyleEx(0, dwStyleEx, 0));
}

BOOL CToolTipCtrl::AddTool(CWnd* pWnd, LPCSTR lpszText, LPCRECT lpRectTool, UINT_PTR) {
  if (!lpszText || lpszText == reinterpret_cast<LPCSTR>(intptr_t(-1)) || !m_record) return FALSE;
  if (lpRectTool) {
    if (!pWnd) return FALSE;
    CRect r(*lpRectTool);
    pWnd->ClientToScreen(&r);
    m_record->hot = RECT{int16_t(r.left), int16_t(r.top), int16_t(r.right), int16_t(r.bottom)};
  }
  std::string text(lpszText, strnlen(lpszText, 255));
  for (int i = 0; i < 2; ++i) {
    m_record->contentType[i] = plat::fourCC("pstr");
    m_record->content[i] = text;
  }
  return TRUE;
}

void CToolTipCtrl::DelTool(CWnd*, UINT_PTR) {
  if (!m_record) return;
  for (int i = 0; i < 2; ++i) {
    m_record->contentType[i] = plat::fourCC("none");
    m_record->content[i].clear();
  }
}

void CToolTipCtrl::Activate(BOOL bActivate) {
  if (!m_record) return;
  m_showing = bActivate != FALSE;
}

void CToolTipCtrl::RelayEvent(LPMSG lpMsg) {
  if (!lpMsg || !m_record) return;
  m_record->hot = RECT{lpMsg->pt.x, lpMsg->pt.y, lpMsg->pt.x + 10, lpMsg->pt.y + 10};
}

void CToolTipCtrl::SetDelayTime(DWORD dwDuration, int iTime) {
  if (dwDuration == 3) m_delay = UINT(iTime);
}

void CToolTipCtrl::UpdateTipText(UINT nIDText, CWnd* pWnd, UINT_PTR nIDTool) {
  CString text;
  text.LoadString(nIDText);
  UpdateTipText(text, pWnd, nIDTool);
}

void CToolTipCtrl::FillInToolInfo(TOOLINFO& ti, CWnd* pWnd, UINT_PTR nIDTool) const {
  std::memset(&ti, 0, sizeof ti);
  ti.cbSize = 40;
  if (nIDTool != 0) {
    ti.hwnd = pWnd ? pWnd->GetSafeHwnd() : nullptr;
    ti.uFlags = 0;
    ti.uId = nIDTool;
  } else {
    ti.hwnd = pWnd ? ::GetParent(pWnd->GetSafeHwnd()) : nullptr;
    ti.uFlags = 1;
    ti.uId = reinterpret_cast<UINT_PTR>(pWnd ? pWnd->GetSafeHwnd() : nullptr);
  }
}

BOOL CToolTipCtrl::DestroyToolTipCtrl() {
  DestroyWindow();
  delete this;
  return TRUE;
}
