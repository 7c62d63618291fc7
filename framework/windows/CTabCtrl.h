// CTabCtrl: a tab control, only from layouts. The current tab is the
// control value minus 1; a change of it notifies the parent with WM_NOTIFY
// code TCN_SELCHANGE.
#pragma once

#include "framework/windows/CWnd.h"

enum : int { TCN_SELCHANGE = -551 };

// A tab's description in the Win32 tab requests.
struct TCITEM {
  UINT mask;
  DWORD dwState;
  DWORD dwStateMask;
  LPSTR pszText;
  int cchTextMax;
  int iImage;
  LPARAM lParam;
};

class CTabCtrl : public CWnd {
  DECLARE_DYNAMIC(CTabCtrl)
  DECLARE_MESSAGE_MAP()

 public:
  CTabCtrl();
  ~CTabCtrl() override;

  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  int GetCurSel() const;
  int SetCurSel(int nItem);
  void OnControlValueFieldChanged() override;
  void OnDestroy() override { CWnd::OnDestroy(); }
  BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override;
  virtual void DrawItem(DRAWITEMSTRUCT*) {}
  // Requests no class of the framework answers: 0.
  LONG InsertItem(int, LPCSTR) { return 0; }
  LONG InsertItem(int, TCITEM*) { return 0; }
  LONG InsertItem(UINT, int, LPCSTR, int, LPARAM, DWORD = 0, DWORD = 0) { return 0; }
  DWORD GetItemState(int, DWORD) const { return 0; }
  BOOL SetItemState(int, DWORD, DWORD) { return FALSE; }
};
