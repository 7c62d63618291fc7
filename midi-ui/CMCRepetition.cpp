/*
 * Counts window timer ticks while a press is held and calls RepFunction at a quickening pace.
 * StartRepetition resets the counters and sets up the timer and capture, OnTimer does the
 * counting, and StopRepetition, reached from the button, enable and activation handlers, undoes
 * it. m_bActive and m_bInside gate the ticks.
 */
#include "midi-ui/CMCRepetition.h"

void CMCRepetition::StartRepetition() {
  m_nTicks = 0;
  m_nFired = 0;
  m_nElapsed = 0;
  m_nInterval = kFirstInterval;
  m_bInside = 1;
  m_bActive = 1;
  m_nTimerID = 0;
  if (m_pWnd == nullptr) return;
  for (UINT id = kFirstTimer; id <= kLastTimer && m_nTimerID == 0; ++id)
    if (m_pWnd->GetSafeHwnd() != nullptr && m_pWnd->SetTimer(id, kPeriodMs, nullptr) != 0) m_nTimerID = id;
  m_pWnd->SetCapture();
}

void CMCRepetition::StopRepetition() {
  if (m_pWnd != nullptr && m_nTimerID != 0 && m_pWnd->GetSafeHwnd() != nullptr) m_pWnd->KillTimer(m_nTimerID);
  m_nTimerID = 0;
  m_bActive = 0;
  CWnd::ReleaseCapture();
}

void CMCRepetition::OnTimer(UINT) {
  if (!m_bActive || !m_bInside) return;
  ++m_nTicks;
  if (++m_nElapsed < m_nInterval) return;
  RepFunction();
  ++m_nFired;
  m_nElapsed = 0;
  // 7, then 3, then every tick.
  const uint32_t next = m_nInterval - (m_nInterval + 1) / 2;
  // Taking away half, rounded up, gives 7 - 4 = 3, then 3 - 2 = 1, then 1 - 1 = 0, which is held
  // at 1.
  m_nInterval = next < 1 ? 1 : next;
}

void CMCRepetition::OnActivate(UINT nState, CWnd*, BOOL) {
  if (nState == WA_INACTIVE && m_bActive) StopRepetition();
}

void CMCRepetition::OnLButtonDown(UINT, CPoint) { StartRepetition(); }

void CMCRepetition::OnMouseMove(UINT nFlags, CPoint point) {
  if (!(nFlags & MK_LBUTTON) || !m_bActive || m_pWnd == nullptr) return;
  CRect client;
  m_pWnd->GetClientRect(&client);
  m_bInside = client.PtInRect(point) ? 1 : 0;
}

void CMCRepetition::OnLButtonUp(UINT, CPoint) {
  if (m_bActive) StopRepetition();
}

void CMCRepetition::OnEnable(BOOL) {
  if (m_bActive) StopRepetition();
}
