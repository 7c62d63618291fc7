// CMCRepetition: the auto-repeat of the console's skinned controls (the
// repeating button, the scroll bar's track). A press starts a 50 ms window
// timer on the owning window and captures the mouse; RepFunction runs 7
// ticks after the press, 3 ticks later, then on every tick, while the
// pointer stays inside the window (leaving pauses it at the reached pace).
// Release, disabling or deactivation stops it. The owner calls the
// handlers from its own. Main thread only.
#pragma once

#include <cstdint>

#include "framework/windows/CWnd.h"

class CMCRepetition {
 public:
  // The timer ids tried in turn.
  enum : UINT { kFirstTimer = 1753, kLastTimer = 1772, kPeriodMs = 50, kFirstInterval = 7 };

  CMCRepetition() = default;
  virtual ~CMCRepetition() = default;

  void StartRepetition();
  void StopRepetition();
  // What repeats; the mix-in's does nothing.
  virtual void RepFunction() {}

  void OnTimer(UINT nIDEvent);
  void OnActivate(UINT nState, CWnd* pWndOther, BOOL bMinimized);
  void OnLButtonDown(UINT nFlags, CPoint point);
  void OnMouseMove(UINT nFlags, CPoint point);
  void OnLButtonUp(UINT nFlags, CPoint point);
  void OnEnable(BOOL bEnable);

  uint32_t m_nTicks = 0;    // timer ticks since the press
  uint32_t m_nFired = 0;    // runs of RepFunction
  uint32_t m_nElapsed = 0;  // ticks since the last run
  uint32_t m_nInterval = kFirstInterval;
  uint32_t m_bInside = 0;
  uint32_t m_bActive = 0;
  uint32_t m_nTimerID = 0;  // 0 when no timer could be set
  uint32_t m_nID = 0;       // free for the owner
  CWnd* m_pWnd = nullptr;   // the window of the timer and the capture
};
