// The Win32 message record: window, message number, parameters, time and the
// global mouse position when the record was built.
#pragma once

#include "framework/foundation/CRect.h"
#include "framework/foundation/WinTypes.h"

struct tagMSG {
  HWND hwnd;       // target window or control; null for a thread message
  UINT message;    // message number
  WPARAM wParam;   // pointer-sized: parameters may carry pointers
  LPARAM lParam;
  DWORD time;      // seconds of the event clock when the record was built
  POINT pt;        // global mouse position when the record was built
};
typedef tagMSG MSG;
typedef tagMSG* PMSG;
typedef tagMSG* LPMSG;
