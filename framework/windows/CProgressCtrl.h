// CProgressCtrl: a progress bar; its position and range are the control's
// value and range; indeterminate while MakeInterminate is in force.
#pragma once

#include "framework/windows/CWnd.h"

class CProgressCtrl : public CWnd {
  DECLARE_DYNAMIC(CProgressCtrl)

 public:
  CProgressCtrl();
  ~CProgressCtrl() override;

  BOOL Create(DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL CreateEx(DWORD dwExStyle, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd, UINT nID);
  BOOL CreateMacView(plat::Window* parentWindow, const CRect& bounds, DWORD dwStyle, LPCSTR lpszText,
                     UINT nID) override;
  BOOL SetPos(int nPos);
  int GetPos() const;
  void SetRange(short nLower, short nUpper) { SetRange32(nLower, nUpper); }
  void SetRange32(int nLower, int nUpper);
  void MakeInterminate() { m_indeterminate = true; }
  void MakeNotInterminate() { m_indeterminate = false; }
  bool IsIndeterminate() const { return m_indeterminate; }
  // Requests no class of the framework answers: 0.
  COLORREF SetBkColor(COLORREF) { return 0; }
  int OffsetPos(int) { return 0; }
  int SetStep(int) { return 0; }
  int StepIt() { return 0; }

 private:
  bool m_indeterminate = false;
};
