/*
 * Runs a repeating event-loop timer for a window and delivers each firing through a callback or a
 * posted message.
 */
#include "framework/windows/CWndTimer.h"

#include <algorithm>

#include "platform/events/Event.h"

bool CWndTimer::SetTimer(UINT nElapse, TIMERPROC lpfnTimer) {
  m_callback = lpfnTimer;
  double interval = std::max(nElapse / 1000.0, 0.000001);
  return InstallTimer(interval, interval);
}

void CWndTimer::PerformAction() {
  if (!m_pWnd) return;
  if (m_callback) {
    double ms = plat::currentEventTime() * 1000.0;
    // Clamped first, because converting an out-of-range double to DWORD is undefined.
    DWORD time = ms <= 0 ? 0 : ms >= 4294967295.0 ? 0xFFFFFFFFu : DWORD(ms);
    m_callback(m_pWnd->m_hWnd, WM_TIMER, m_nID, time);
  } else {
    m_pWnd->PostMessage(WM_TIMER, WPARAM(m_nID), 0);
  }
}
