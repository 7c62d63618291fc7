// What the MIDI timer engine needs of its surroundings: the millisecond
// clock, the periodic timer, posting to the playback window and looking
// into its queue. The system host uses the multimedia functions and the
// window messages; tests put a host of their own in its place to drive the
// engine on an injected clock and collect what it posts.
#pragma once

#include "framework/foundation/CMacTimer.h"
#include "framework/foundation/WinTypes.h"

class IMidiTimerHost {
 public:
  virtual ~IMidiTimerHost() = default;
  virtual DWORD GetTime() = 0;
  // A periodic timer calling proc(id, 0, user, 0, 0) every period ms on a
  // thread of its own; 0 when it cannot start.
  virtual UINT_PTR SetEvent(UINT period, LPTIMECALLBACK proc, DWORD_PTR user) = 0;
  // Stops the timer, waiting for a firing in progress.
  virtual void KillEvent(UINT_PTR id) = 0;
  virtual BOOL Post(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // Whether a message of that number for the window is queued.
  virtual BOOL IsQueued(HWND hWnd, UINT message) = 0;

  // The host in force: the system host unless replaced (null restores it).
  static IMidiTimerHost* Current();
  static void SetCurrent(IMidiTimerHost* host);
};
