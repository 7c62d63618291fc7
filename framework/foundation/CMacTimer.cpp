#include "framework/foundation/CMacTimer.h"

#include <cmath>

CMacTimer::CMacTimer() : m_timer(nullptr) {}

CMacTimer::~CMacTimer() {
  if (m_timer) RemoveTimer();
}

bool CMacTimer::InstallTimer(double delay, double interval) {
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

int32_t CMultimediaTimerThread::ThreadProc() {
  if (!m_timer || !m_timer->StartTimer()) return 0;
  plat::EventLoop::current()->run(plat::kEventDurationForever);
  return 0;
}

CMultimediaTimer::CMultimediaTimer() : m_thread(nullptr), m_callback(nullptr), m_user(0), m_period(0) {}

CMultimediaTimer::~CMultimediaTimer() {
  // Removing waits for a firing in progress on the timer thread; deleting
  // the thread object then ends its loop and waits for the thread.
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_stopping = true;
    RemoveTimer();
  }
  // Ending the thread while its object is still whole: the task may not
  // have reached ThreadProc yet.
  if (m_thread) m_thread->Dispose();
  delete m_thread;
  m_thread = nullptr;
}

BOOL CMultimediaTimer::SetEvent(UINT uDelay, UINT, LPTIMECALLBACK lpTimeProc, DWORD_PTR dwUser, UINT fuEvent) {
  if (fuEvent != 1) return FALSE;
  m_thread = new CMultimediaTimerThread(this);
  m_callback = lpTimeProc;
  m_user = dwUser;
  m_period = uDelay;
  if (m_thread->Run()) return TRUE;
  delete m_thread;
  m_thread = nullptr;
  m_callback = nullptr;
  m_user = 0;
  return FALSE;
}

bool CMultimediaTimer::StartTimer() {
  if (!m_thread || plat::CurrentTask() != m_thread->GetMacTaskId()) return false;
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_stopping) return false;
  return InstallTimer(m_period / 1000.0, m_period / 1000.0);
}

void CMultimediaTimer::PerformAction() {
  // The identifier of a multimedia timer is the object's address.
  if (m_callback) m_callback(reinterpret_cast<UINT_PTR>(this), 0, m_user, 0, 0);
}
