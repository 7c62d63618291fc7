// CStatic: creation, clicks and the black frame.
#include "framework/windows/CStatic.h"

#include "platform/windows/View.h"

#include "framework/drawing/CBrush.h"
#include "framework/drawing/CDC.h"

// Shows text through a platform text control, or a black frame that OnDraw paints itself when the
// low four style bits are 7. SetHandlerResult(false) marks the clicks and drawing that this class
// leaves to the platform.
IMPLEMENT_DYNAMIC(CStatic, CWnd)

BEGIN_MESSAGE_MAP(CStatic, CWnd)
  ON_WM_LBUTTONDOWN()
  ON_WM_PAINT()
END_MESSAGE_MAP()

CStatic::CStatic() { m_kind = plat::fourCC("STTC"); }

// Destroyed here, while the object is still a CStatic, so virtual calls made during the teardown
// still reach this class's overrides.
CStatic::~CStatic() { DestroyWindow(); }

BOOL CStatic::Create(LPCSTR lpszText, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID) {
  return CWnd::Create("STATIC", lpszText, dwStyle, rect, pParentWnd, nID);
}

BOOL CStatic::CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText, UINT) {
  const DWORD look = dwStyle & 15;
  // A frame gets no text, since its caption must not show.
  if (!MacCreateControlView(parentWindow, bounds, plat::fourCC("STTC"), look == 7 ? nullptr : lpszText)) return FALSE;
  // A black frame is drawn by OnDraw; text shows with its alignment.
  if (look != 7)
    PlatformView()->makeControl(plat::fourCC("STTC"), look == 1   ? uint32_t(plat::View::kControlTextCentred)
                                                      : look == 2 ? uint32_t(plat::View::kControlTextRight)
                                                                  : 0u);
  return TRUE;
}

void CStatic::OnLButtonDown(UINT, CPoint) {
  if (!(GetStyle() & 0x100) || !m_pParent) {
    SetHandlerResult(false);
    return;
  }
  // The mask keeps the high word, the notification code, at 0: an ID of -1 goes out as 0xFFFF,
  // without sign bits spilling into the code.
  m_pParent->SendMessage(WM_COMMAND, WPARAM(GetDlgCtrlID() & 0xFFFF), reinterpret_cast<LPARAM>(m_hWnd));
}

void CStatic::OnDraw(CDC* pDC) {
  if (!pDC) return;
  if ((GetStyle() & 15) != 7) {
    SetHandlerResult(false);
    return;
  }
  CRect client;
  GetClientRect(&client);
  CBrush black(RGB(0, 0, 0));
  pDC->FrameRect(&client, &black);
}

BOOL CStatic::OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  if (message == WM_DRAWITEM) {
    DrawItem(reinterpret_cast<DRAWITEMSTRUCT*>(lParam));
    return TRUE;
  }
  return CWnd::OnChildNotify(message, wParam, lParam, pResult);
}
