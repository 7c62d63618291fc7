// The window timer behind CWnd::SetTimer: an event-loop timer on the
// creating thread's loop that posts WM_TIMER (wParam = id) to its window, or
// calls the timer procedure given to SetTimer instead.
#pragma once

#include "framework/foundation/CMacTimer.h"
#include "framework/windows/CWnd.h"

class CWndTimer : public CMacTimer {
 public:
  CWndTimer(CWnd* pWnd, UINT_PTR nID) : m_pWnd(pWnd), m_nID(nID), m_callback(nullptr) {}
  // First firing and interval: elapse milliseconds, at least 1 microsecond.
  bool SetTimer(UINT nElapse, TIMERPROC lpfnTimer);
  void PerformAction() override;

 private:
  CWnd* m_pWnd;
  UINT_PTR m_nID;
  TIMERPROC m_callback;
};
