/*
 * Adapts two platform timers to objects: each passes a static routine and its own address, and
 * that routine turns a firing back into PerformAction. CMacTimer fires from the event loop of the
 * thread that installed it. CMultimediaTimer fires on its timer's thread and forwards to a stored
 * callback.
 */
#include "framework/foundation/CMacTimer.h"

#include <cmath>

CMacTimer::CMacTimer() : m_timer(nullptr) {}

CMacTimer::~CMacTimer() {
  if (m_timer) RemoveTimer();
}

bool CMacTimer::InstallTimer(double delay, double interval) {
  // A delay of 0 is refused, though an interval of 0 is accepted.
  const bool delayOk = delay > 0 || delay == plat::kEventDurationForever;
  const bool intervalOk = interval >= 0 || interval == plat::kEventDurationForever;
  if (!delayOk || !intervalOk) return false;  // NaN fails both tests
  plat::EventLoopTimerRef t = plat::EventLoop::current()->installTimer(delay, interval, EventLoopTimerProc, this);
  if (!t) return false;
  m_timer = t;
  return true;
}

bool CMacTimer::RemoveTimer() {
  bool ok = plat::EventLoop::removeTimer(m_timer);
  m_timer = nullptr;
  return ok;
}

void CMacTimer::EventLoopTimerProc(plat::EventLoopTimerRef, void* userData) {
  if (userData) static_cast<CMacTimer*>(userData)->PerformAction();
}

CMultimediaTimer::CMultimediaTimer() : m_callback(nullptr), m_user(0), m_period(0) {}

// Stopping waits for a firing in progress on the timer thread.
CMultimediaTimer::~CMultimediaTimer() { m_timer.Stop(); }

BOOL CMultimediaTimer::SetEvent(UINT uDelay, UINT, LPTIMECALLBACK lpTimeProc, DWORD_PTR dwUser, UINT fuEvent) {
  if (fuEvent != 1 || m_timer.running()) return FALSE;
  // The callback and its argument are stored before Start, since the first firing may read them on
  // the other thread before Start returns.
  m_callback = lpTimeProc;
  m_user = dwUser;
  m_period = uDelay;
  if (m_timer.Start(uDelay, Fire, this)) return TRUE;
  m_callback = nullptr;
  m_user = 0;
  return FALSE;
}

void CMultimediaTimer::Fire(void* self) { static_cast<CMultimediaTimer*>(self)->PerformAction(); }

void CMultimediaTimer::PerformAction() {
  // The identifier of a multimedia timer is the object's address.
  if (m_callback) m_callback(reinterpret_cast<UINT_PTR>(this), 0, m_user, 0, 0);
}
