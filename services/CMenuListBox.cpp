/*
 * Turns the pointer's height into a selection that starts at row 0, and reports it to the owner
 * window while the pointer moves and when the button is released.
 */
#include "services/CMenuListBox.h"

IMPLEMENT_DYNAMIC(CMenuListBox, CListBox)

BEGIN_MESSAGE_MAP(CMenuListBox, CListBox)
  ON_WM_MOUSEMOVE()
  ON_WM_LBUTTONDOWN()
  ON_WM_LBUTTONUP()
END_MESSAGE_MAP()

CMenuListBox::CMenuListBox() : m_pOwner(nullptr), m_nLastSelected(0) {}

int CMenuListBox::SelectUpTo(CPoint point) {
  if (point.y < 0) {
    SetSel(-1, FALSE);
    return -1;
  }
  const int height = GetItemHeight(0);
  // With 16-pixel rows and row 3 at the top, y = 40 gives 40 / 16 + 3 = row 5.
  const int row = (height > 0 ? point.y / height : 0) + GetTopIndex();
  m_nLastSelected = row;
  const int count = GetCount();
  for (int i = 0; i < count; ++i) SetSel(i, i <= row ? TRUE : FALSE);
  return row;
}

void CMenuListBox::OnMouseMove(UINT nFlags, CPoint point) {
  const int row = SelectUpTo(point);
  if (m_pOwner) {
    // The row goes in the high word over 0xFFFF, so row 2 is sent as 0x2FFFF; above the list both
    // parameters are 0.
    if (row >= 0)
      m_pOwner->SendMessage(WM_MOUSEMOVE, nFlags, LPARAM((UINT(row) << 16) | 0xFFFF));
    else
      m_pOwner->SendMessage(WM_MOUSEMOVE, 0, 0);
  }
  SetHandlerResult(false);
  CListBox::OnMouseMove(nFlags, point);
}

void CMenuListBox::OnLButtonDown(UINT, CPoint) { SetHandlerResult(false); }

void CMenuListBox::OnLButtonUp(UINT nFlags, CPoint point) {
  SelectUpTo(point);
  if (m_pOwner) m_pOwner->SendMessage(WM_COMMAND, 0x188CA, reinterpret_cast<LPARAM>(m_hWnd));
  CListBox::OnLButtonUp(nFlags, point);
}
