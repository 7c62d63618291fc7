// CSliderCtrl: a slider; position and range are the control's value and
// range. While its thumb is tracked it reports every move to the parent's
// OnHScroll (OnVScroll when taller than wide) with code 0 and the position.
#pragma once

#include "framework/windows/CWnd.h"

class CToolTipCtrl;

class CSliderCtrl : public CWnd {
  DECLARE_DYNAMIC(CSliderCtrl)
  DECLARE_MESSAGE_MAP()

 public:
  CSliderCtrl();
  ~CSliderCtrl() override;

  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText,
                     UINT nID) override;
  int GetPos() const;
  void SetPos(int nPos);
  int GetRangeMin() const;
  int GetRangeMax() const;
  void GetRange(int& nMin, int& nMax) const;
  void SetRangeMin(int nMin, BOOL bRedraw = FALSE);
  void SetRangeMax(int nMax, BOOL bRedraw = FALSE);
  void SetRange(int nMin, int nMax, BOOL bRedraw = FALSE);
  int GetPageSize() const { return 1; }
  int SetPageSize(int) { return 1; }
  // Requests no class of the framework answers: 0.
  void GetSelection(int& nMin, int& nMax) const { nMin = nMax = 0; }
  void SetSelection(int, int) {}
  void ClearTics(BOOL = FALSE) {}
  BOOL SetTic(int) { return FALSE; }
  int GetTic(int) const { return 0; }
  int GetNumTics() const { return 0; }
  void SetTicFreq(int) {}
  int SetLineSize(int) { return 0; }
  int GetLineSize() const { return 0; }
  DWORD* GetTicArray() const { return nullptr; }
  int GetTicPos(int) const { return 0; }
  void ClearSel(BOOL = FALSE) {}
  // The rectangles are left as they are.
  void GetThumbRect(LPRECT) const {}
  void GetChannelRect(LPRECT) const {}
  void SetToolTips(CToolTipCtrl*) {}
  CToolTipCtrl* GetToolTips() const { return nullptr; }
  int SetTipSide(int) { return 0; }
  CWnd* SetBuddy(CWnd*, BOOL = TRUE) { return nullptr; }
  CWnd* GetBuddy(BOOL = TRUE) const { return nullptr; }
  void OnIndicator();
};
