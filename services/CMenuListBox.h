// CMenuListBox: the drop-down list of the undo and redo history. Moving
// over it with the button down selects every row from the first to the one
// under the pointer and tells the owner; releasing the button reports the
// choice to the owner as WM_COMMAND 0x188CA (control 35018, notification
// 1). Above the list every row is deselected, but the last row remembered
// stays the choice. Main thread only.
#pragma once

#include "framework/windows/CListBox.h"

class CMenuListBox : public CListBox {
  DECLARE_DYNAMIC(CMenuListBox)
  DECLARE_MESSAGE_MAP()

 public:
  CMenuListBox();

  // The last selected row (the number of selected rows minus one).
  int GetNumOfSelected() const { return m_nLastSelected; }

  void OnMouseMove(UINT nFlags, CPoint point) override;
  void OnLButtonDown(UINT nFlags, CPoint point) override;
  void OnLButtonUp(UINT nFlags, CPoint point) override;

  // Receives the notifications; set by the owner.
  CWnd* m_pOwner;

 private:
  // Selects rows 0 ... the row under the point (y >= 0) or none; the row.
  int SelectUpTo(CPoint point);
  int m_nLastSelected;
};
