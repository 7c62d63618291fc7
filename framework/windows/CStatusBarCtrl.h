// CStatusBarCtrl: the Win32 status-bar control; it is never created here
// and every request it sends is answered with 0.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/windows/CWnd.h"

class CStatusBarCtrl : public CWnd {
  DECLARE_DYNAMIC(CStatusBarCtrl)

 public:
  BOOL Create(DWORD, const RECT&, CWnd*, UINT) { return FALSE; }
  BOOL CreateEx(CWnd* pParentWnd, DWORD dwExStyle, DWORD dwStyle, UINT nID);
  // The pane's text into the buffer, with its length (low word) and type
  // (high word) as the control reports them.
  int GetText(LPSTR lpszText, int nPane, int* pType = nullptr) const;
  CString GetText(int nPane, int* pType = nullptr) const;
  int GetTextLength(int nPane, int* pType = nullptr) const;
  BOOL GetBorders(int& nHorz, int& nVert, int& nSpacing) const;
  CString GetTipText(int) const { return CString(); }
  BOOL SetIcon(int, HICON) { return FALSE; }
  virtual void DrawItem(DRAWITEMSTRUCT*) {}
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
};
