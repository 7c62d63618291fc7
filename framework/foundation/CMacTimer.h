// Timers on the event loop. CMacTimer installs an event-loop timer on the
// calling thread's loop and runs its virtual PerformAction at each firing.
// CMultimediaTimer, behind timeSetEvent, is periodic and fires on a thread of
// its own that serves nothing but its timer. (The window timer, CWndTimer,
// lives with the window classes.)
#pragma once

#include <mutex>

#include "framework/foundation/CMacThread.h"
#include "framework/foundation/WinTypes.h"
#include "platform/events/EventLoop.h"

class CMacTimer {
 public:
  CMacTimer();
  virtual ~CMacTimer();
  CMacTimer(const CMacTimer&) = delete;
  CMacTimer& operator=(const CMacTimer&) = delete;

  virtual void PerformAction() = 0;

  // Installs the timer on the calling thread's event loop: the first firing
  // after `delay` seconds (> 0, or -1: never by itself), then every
  // `interval` seconds (>= 0, or -1). False for other values.
  bool InstallTimer(double delay, double interval);
  bool RemoveTimer();
  bool IsInstalled() const { return m_timer != nullptr; }

  static void EventLoopTimerProc(plat::EventLoopTimerRef timer, void* userData);

 protected:
  plat::EventLoopTimerRef m_timer;
};

class CMultimediaTimer;

// The thread of a multimedia timer: installs the timer on its own loop and
// serves it until the timer is destroyed.
class CMultimediaTimerThread : public CMacThread {
 public:
  explicit CMultimediaTimerThread(CMultimediaTimer* timer) : m_timer(timer) {}
  int32_t ThreadProc() override;

 private:
  CMultimediaTimer* m_timer;
};

// The timer identifier is pointer-sized: it is the timer object's address.
typedef void (*LPTIMECALLBACK)(UINT_PTR uTimerID, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR dw1, DWORD_PTR dw2);

class CMultimediaTimer : public CMacTimer {
 public:
  CMultimediaTimer();
  ~CMultimediaTimer() override;

  // The arguments of timeSetEvent: only periodic timers (flags 1); the
  // resolution is ignored. FALSE when refused or the thread does not start.
  BOOL SetEvent(UINT uDelay, UINT uResolution, LPTIMECALLBACK lpTimeProc, DWORD_PTR dwUser, UINT fuEvent);
  // Installs the timer; only on the timer's own thread.
  bool StartTimer();
  void PerformAction() override;
  UINT Period() const { return m_period; }

 private:
  std::mutex m_mutex;  // installing on the timer thread against destroying here
  bool m_stopping = false;
  CMultimediaTimerThread* m_thread;
  LPTIMECALLBACK m_callback;
  DWORD_PTR m_user;
  UINT m_period;
};
