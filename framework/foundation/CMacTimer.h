// Timers on the event loop. CMacTimer installs an event-loop timer on the
// calling thread's loop and runs its virtual PerformAction at each firing.
// CMultimediaTimer, behind timeSetEvent, is periodic and fires on a thread of
// its own paced by the monotonic clock. (The window timer, CWndTimer,
// lives with the window classes.)
#pragma once

#include "framework/foundation/WinTypes.h"
#include "platform/events/EventLoop.h"
#include "platform/threads/PeriodicTimer.h"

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

// The timer identifier is pointer-sized: it is the timer object's address.
typedef void (*LPTIMECALLBACK)(UINT_PTR uTimerID, UINT uMsg, DWORD_PTR dwUser, DWORD_PTR dw1, DWORD_PTR dw2);

// The multimedia timer behind timeSetEvent: periodic, on a thread of its own
// paced by the monotonic clock (the MIDI engine's 1 ms clock runs on it).
class CMultimediaTimer {
 public:
  CMultimediaTimer();
  ~CMultimediaTimer();
  CMultimediaTimer(const CMultimediaTimer&) = delete;
  CMultimediaTimer& operator=(const CMultimediaTimer&) = delete;

  // The arguments of timeSetEvent: only periodic timers (flags 1); the
  // resolution is ignored. FALSE when refused or the thread does not start.
  BOOL SetEvent(UINT uDelay, UINT uResolution, LPTIMECALLBACK lpTimeProc, DWORD_PTR dwUser, UINT fuEvent);
  void PerformAction();
  UINT Period() const { return m_period; }

 private:
  static void Fire(void* self);

  plat::PeriodicTimer m_timer;
  LPTIMECALLBACK m_callback;
  DWORD_PTR m_user;
  UINT m_period;
};
