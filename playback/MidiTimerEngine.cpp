// The engine's state, lock and host, the clock and its conversions, the
// timer's start, stop and relocation, one tick of the timer procedure and
// the metronome.
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "framework/foundation/CCriticalSection.h"
#include "framework/foundation/Win32MessageCodes.h"
#include "framework/windows/Win32Messages.h"
#include "playback/CMidiTimerDll.h"
#include "playback/IMidiTimerHost.h"
#include "playback/MidiTimerEngineState.h"

TIMERSTATUS16 timerstatus16;

WORD wTicksPerSecond, wTicksPerNote, wTicksPerStave, wTimeSignNumer, wTimeSignDenom;
DWORD dwMicrosPerNote, dwTempoMul, dwTempoDiv, dwFermata, isSMPTE, bSkipTempo;
LONG LTS_Log0, LTS_Stamp0, STL_Log0, STL_Stamp0, liTimePlayOffset, liTimePrev;
DWORD bExternClock, bExternClockOn;
LONG liExternClockTime;

BYTE bMetrChannel, bMetrPriPitch, bMetrSecPitch, bMetrPriVol, bMetrSecVol, bMetrLeadIn;
DWORD nMetrDevice, bMetrOn, bMetrHiPlaying, bMetrLoPlaying;
LONG liTimeOfNextBeat, liTimeOfNextStave, liTimeOfLastMetro;
DWORD dwHiHat, dwLoHat, dwHiOff, dwLoOff;

BYTE ChanFlags[kDevChans];
signed char ChanTrans[kDevChans];
signed char GlobTrans;
DWORD ChanNotesOn[kDevChans][4];
BYTE ChanNumOn[kDevChans];
DEVVOL DevVol[32];

LONG liTimeRecOffset, liTimePlayDiffRec;
DWORD echoOutputDevices, echoStoredInputDevices, echoStoredOutputDevices;
BYTE bEchoDev, bEchoChan;

DWORD bInProc;
LONG liLogLastPeriod;

void MidiTimerEngineResetState() {
  timerstatus16 = TIMERSTATUS16{};
  timerstatus16.dwDevMask = 1;
  timerstatus16.liRecEnd = kNoRecordEnd;
  timerstatus16.bWaitFirstEvent = 1;
  timerstatus16.dwInDevMask = 1;
  wTicksPerSecond = wTicksPerNote = wTicksPerStave = 96;
  wTimeSignNumer = wTimeSignDenom = 4;
  dwMicrosPerNote = 1000;
  dwTempoMul = dwTempoDiv = dwFermata = 1;
  isSMPTE = bSkipTempo = 0;
  LTS_Log0 = LTS_Stamp0 = STL_Log0 = STL_Stamp0 = liTimePlayOffset = liTimePrev = 0;
  bExternClock = bExternClockOn = 0;
  liExternClockTime = 0;
  bMetrChannel = 9;
  nMetrDevice = 0;
  bMetrPriPitch = bMetrSecPitch = 42;
  bMetrPriVol = 120;
  bMetrSecVol = 90;
  bMetrLeadIn = 2;
  bMetrOn = bMetrHiPlaying = bMetrLoPlaying = 0;
  liTimeOfNextBeat = liTimeOfNextStave = 0;
  liTimeOfLastMetro = -1000;
  dwHiHat = dwLoHat = dwHiOff = dwLoOff = 0;
  std::memset(ChanFlags, 0, sizeof ChanFlags);
  std::memset(ChanTrans, 0, sizeof ChanTrans);
  GlobTrans = 0;
  std::memset(ChanNotesOn, 0, sizeof ChanNotesOn);
  std::memset(ChanNumOn, 0, sizeof ChanNumOn);
  std::memset(DevVol, 0, sizeof DevVol);
  liTimeRecOffset = liTimePlayDiffRec = 0;
  echoOutputDevices = echoStoredInputDevices = echoStoredOutputDevices = 0;
  bEchoDev = bEchoChan = 0xFF;
  bInProc = 0;
  liLogLastPeriod = 0;
}

namespace {

struct StateAtStart {
  StateAtStart() { MidiTimerEngineResetState(); }
} g_stateAtStart;

// The lock: how often this thread holds it, so that waiting for the timer
// thread can leave it completely.
thread_local int t_lockDepth = 0;

// The system host: multimedia timer, monotonic milliseconds, window messages.
class SystemHost : public IMidiTimerHost {
 public:
  DWORD GetTime() override { return timeGetTime(); }
  UINT_PTR SetEvent(UINT period, LPTIMECALLBACK proc, DWORD_PTR user) override {
    return timeSetEvent(period, 0, proc, user, TIME_PERIODIC);
  }
  void KillEvent(UINT_PTR id) override { timeKillEvent(id); }
  BOOL Post(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) override {
    return hWnd ? PostMessageA(hWnd, message, wParam, lParam) : FALSE;
  }
  BOOL IsQueued(HWND hWnd, UINT message) override {
    MSG msg;
    return hWnd && PeekMessage(&msg, hWnd, message, message, PM_NOREMOVE);
  }
};

SystemHost g_systemHost;
std::atomic<IMidiTimerHost*> g_host{nullptr};

IMidiTimerHost* host() { return IMidiTimerHost::Current(); }

// Products in 64 bits: at 960 ticks per quarter a 32-bit product of ticks
// and milliseconds overflows after about 18.6 minutes.
LONG clampLong(int64_t v) {
  if (v > INT32_MAX) return INT32_MAX;
  if (v < INT32_MIN) return INT32_MIN;
  return LONG(v);
}

}  // namespace

IMidiTimerHost* IMidiTimerHost::Current() {
  IMidiTimerHost* h = g_host.load();
  return h ? h : &g_systemHost;
}

void IMidiTimerHost::SetCurrent(IMidiTimerHost* h) { g_host.store(h); }

BOOL MidiTimerDllEnterCriticalSection() {
  CCriticalSection* s = CMidiTimerDll::sm_section;
  if (!s || !s->Lock(0x7FFFFFFF)) return FALSE;
  ++t_lockDepth;
  return TRUE;
}

void MidiTimerDllExitCriticalSection() {
  CCriticalSection* s = CMidiTimerDll::sm_section;
  if (!s || t_lockDepth == 0) return;
  --t_lockDepth;
  s->Unlock();
}

CMidiEngineUnlock::CMidiEngineUnlock() : m_depth(t_lockDepth) {
  for (int i = 0; i < m_depth; ++i) MidiTimerDllExitCriticalSection();
}

CMidiEngineUnlock::~CMidiEngineUnlock() {
  for (int i = 0; i < m_depth; ++i) MidiTimerDllEnterCriticalSection();
}

void MidiEnginePost(UINT message, WPARAM wParam, LPARAM lParam) {
  host()->Post(timerstatus16.hWnd, message, wParam, lParam);
}

// ---- Conversions ----

LONG LOG_TO_STAMP(LONG log) {
  CMidiEngineLock lock;
  if (!wTicksPerSecond) return LTS_Stamp0;
  return clampLong((int64_t(log) - LTS_Log0) * 1000 / wTicksPerSecond + LTS_Stamp0);
}

LONG STAMP_TO_LOG(LONG stamp) {
  CMidiEngineLock lock;
  return clampLong(((int64_t(stamp) - STL_Stamp0) * wTicksPerSecond + 500) / 1000 + STL_Log0);
}

LONG DELTA_LOG_TO_STAMP(LONG delta) {
  CMidiEngineLock lock;
  if (!wTicksPerSecond) return 0;
  return clampLong(int64_t(delta) * 1000 / wTicksPerSecond);
}

LONG DELTA_STAMP_TO_LOG(LONG delta) {
  CMidiEngineLock lock;
  return clampLong(int64_t(delta) * wTicksPerSecond / 1000);
}

LONG tGetTime() {
  CMidiEngineLock lock;
  return bExternClock ? liExternClockTime : LONG(host()->GetTime());
}

// ---- Clock control ----

namespace {

void resetOrigins() { LTS_Log0 = LTS_Stamp0 = STL_Log0 = STL_Stamp0 = 0; }

void clearClickFlags() { bMetrHiPlaying = bMetrLoPlaying = 0; }

// Moves a metronome grid point N onto the measure or beat grid around t.
void alignGrid(LONG& n, LONG t, DWORD length) {
  if (!length) return;
  if (t > n) n = LONG(int64_t(n) + (int64_t(DWORD(t - n) / length) + 1) * length);
  if (int64_t(t) < int64_t(n) - length) n = LONG(int64_t(n) - int64_t(DWORD(n - t) / length) * length);
}

}  // namespace

void MidiEngineTakePendingFromQueue(LPCIRCULARBUFFER b, HWND hWnd) {
  if (!b) return;
  SetPending_WM_PERIOD16(b, host()->IsQueued(hWnd, WM_PERIOD) ? 1 : 0);
  SetPending_WM_TAKENEVENT16(b, host()->IsQueued(hWnd, WM_TAKENEVENT) ? 1 : 0);
}

void MidiEngineRebuildClicks() {
  const DWORD ch = bMetrChannel & 0x0F;
  dwHiHat = (0x90 | ch) | DWORD(bMetrPriPitch) << 8 | DWORD(bMetrPriVol) << 16;
  dwLoHat = (0x90 | ch) | DWORD(bMetrSecPitch) << 8 | DWORD(bMetrSecVol) << 16;
  dwHiOff = (0x80 | ch) | DWORD(bMetrPriPitch) << 8;
  dwLoOff = (0x80 | ch) | DWORD(bMetrSecPitch) << 8;
}

void MidiEngineSilenceClick() {
  if (nMetrDevice <= 31 && MidiEngineSlotOpen(nMetrDevice)) {
    if (bMetrLoPlaying)
      MidiEngineSend(nMetrDevice, dwLoOff);
    else if (bMetrHiPlaying)
      MidiEngineSend(nMetrDevice, dwHiOff);
  }
  clearClickFlags();
}

BOOL SetTimerData16(DWORD period, DWORD staveMs, DWORD beatMs, DWORD clockMs, LONG startLog, HWND hWnd,
                    LPCIRCULARBUFFER playBuf, WORD flags, DWORD devMask) {
  CMidiEngineLock lock;
  EnableSound16(devMask);
  TIMERSTATUS16& ts = timerstatus16;
  ts.wFlags = flags;
  ts.dwDevMask = devMask;
  ts.hWnd = hWnd;
  ts.dwPeriod = period;
  ts.dwStaveMs = staveMs;
  ts.dwBeatMs = beatMs;
  ts.dwClockMs = clockMs;
  ts.liStartLog = startLog;
  ts.lpPlayBuf = playBuf;
  bExternClock = flags & TIMERFLAG_EXTERNCLOCK;
  ts.bEchoThru = (flags & TIMERFLAG_ECHOTHRU) ? 1 : 0;
  bMetrOn = (flags & (TIMERFLAG_CLICKSTAVE | TIMERFLAG_CLICKBEAT)) != 0;
  MidiEngineRebuildClicks();
  clearClickFlags();
  liTimePrev = startLog;
  return 1;
}

BOOL StartTimer16(DWORD period, DWORD staveMs, DWORD beatMs, DWORD clockMs, LONG startLog, HWND hWnd,
                  LPCIRCULARBUFFER playBuf, WORD flags, DWORD devMask) {
  CMidiEngineLock lock;
  TIMERSTATUS16& ts = timerstatus16;
  if (period == 0) {
    StopTimer16();
    return ts.bTimerOn;
  }
  StopTimer16();
  TIMECAPS caps;
  if (timeGetDevCaps(&caps, sizeof caps) == TIMERR_NOERROR) {
    if (period < caps.wPeriodMin) period = caps.wPeriodMin;
    if (period > caps.wPeriodMax) period = caps.wPeriodMax;
  }
  liLogLastPeriod = 0;
  resetOrigins();
  EnableSound16(devMask);
  ts.wFlags = flags;
  ts.dwPeriod = period;
  ts.dwStaveMs = staveMs;
  ts.hWnd = hWnd;
  ts.liStartLog = startLog;
  ts.dwClockMs = clockMs;
  ts.dwBeatMs = beatMs;
  ts.dwDevMask = devMask;
  clearClickFlags();
  bExternClock = flags & TIMERFLAG_EXTERNCLOCK;
  bMetrOn = (flags & (TIMERFLAG_CLICKSTAVE | TIMERFLAG_CLICKBEAT)) != 0;
  MidiEngineRebuildClicks();
  ts.lpPlayBuf = playBuf;
  CBufSetDir16(playBuf, 1);
  MidiEngineTakePendingFromQueue(playBuf, hWnd);
  liTimeOfNextBeat = liTimeOfNextStave = LOG_TO_STAMP(startLog);
  // Play time starts at the first event's time.
  const LONG t = GetNextTime16(playBuf, nullptr);
  liTimePlayOffset = LONG(int64_t(tGetTime()) - t);
  liTimePrev = 0;
  if (bMetrLeadIn == 0) {
    alignGrid(liTimeOfNextStave, t, ts.dwStaveMs);
    alignGrid(liTimeOfNextBeat, t, ts.dwBeatMs);
  }
  if (!bExternClock) {
    timeBeginPeriod(period);
    UINT_PTR timer;
    {
      // The new timer thread calls the timer procedure at once.
      CMidiEngineUnlock unlock;
      timer = host()->SetEvent(period, TimerProc16, kTimerOwnTime);
    }
    ts.hTimer = timer;
  }
  ts.bTimerOn = (ts.hTimer != 0 || bExternClock) ? 1 : 0;
  return ts.bTimerOn;
}

void StopTimer16() {
  CMidiEngineLock lock;
  TIMERSTATUS16& ts = timerstatus16;
  if (!ts.bTimerOn) return;
  const UINT_PTR timer = ts.hTimer;
  ts.hTimer = 0;  // a tick still under way finds itself stale and does nothing
  ts.bTimerOn = 0;
  if (timer) {
    CMidiEngineUnlock unlock;
    host()->KillEvent(timer);
  }
  timeEndPeriod(ts.dwPeriod);
}

void GoToTime16(LONG log, HWND hWnd, LPCIRCULARBUFFER playBuf, BOOL resetOrigins_) {
  CMidiEngineLock lock;
  timerstatus16.hWnd = hWnd;
  timerstatus16.lpPlayBuf = playBuf;
  if (resetOrigins_) {
    liTimePrev = 0;
    resetOrigins();
  }
  TimerProc16(0, 0, DWORD_PTR(DWORD(LOG_TO_STAMP(log))), 0, 0);
}

// ---- The timer procedure ----

namespace {

// Step 8 of a tick: clicks at measure starts and beats.
void metronome(LONG T, int64_t D, int d) {
  const TIMERSTATUS16& ts = timerstatus16;
  if (!(d * int64_t(liTimeOfNextBeat) < D) || std::labs(long(T) - long(liTimeOfLastMetro)) <= 4) return;
  const bool slotReady = ts.bSoundOn && nMetrDevice <= 31 && MidiEngineSlotOpen(nMetrDevice);
  if (d * int64_t(liTimeOfNextStave) < D) {
    liTimeOfNextBeat = LONG(int64_t(liTimeOfNextStave) + ts.dwBeatMs);
    liTimeOfNextStave = LONG(int64_t(liTimeOfNextStave) + ts.dwStaveMs);
    if (slotReady && bMetrOn) {
      MidiEngineSilenceClick();
      if (ts.wFlags & TIMERFLAG_CLICKSTAVE) {
        MidiEngineSend(nMetrDevice, dwHiHat);
        bMetrHiPlaying = 1;
      } else {
        MidiEngineSend(nMetrDevice, dwLoHat);
        bMetrLoPlaying = 1;
      }
      liTimeOfLastMetro = T;
    }
  } else {
    liTimeOfNextBeat = LONG(int64_t(liTimeOfNextBeat) + ts.dwBeatMs);
    if (slotReady && (ts.wFlags & TIMERFLAG_CLICKBEAT)) {
      MidiEngineSilenceClick();
      MidiEngineSend(nMetrDevice, dwLoHat);
      bMetrLoPlaying = 1;
      liTimeOfLastMetro = T;
    }
  }
}

}  // namespace

void TimerProc16(UINT_PTR timerId, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  CMidiEngineLock lock;
  TIMERSTATUS16& ts = timerstatus16;
  // A firing of a timer that was stopped meanwhile plays nothing.
  if (timerId != 0 && timerId != ts.hTimer) return;
  if (bInProc) return;
  bInProc = 1;

  LONG T;
  if (user == kTimerOwnTime) {
    T = LONG(int64_t(tGetTime()) - liTimePlayOffset);
  } else {
    T = LONG(DWORD(user));
    liTimePlayOffset = LONG(int64_t(tGetTime()) - T);
  }
  const LONG P = STAMP_TO_LOG(T);
  LPCIRCULARBUFFER buf = ts.lpPlayBuf;
  int d = CBufGetDir16(buf) < 0 ? -1 : 1;

  if (buf && !buf->bPendingPeriod &&
      (std::labs(long(liLogLastPeriod) - P) >= 2 || std::labs(long(liTimePrev) - T) >= 2)) {
    liLogLastPeriod = P;
    buf->bPendingPeriod = 1;
    MidiEnginePost(WM_PERIOD, 0, P);
  }
  liTimePrev = T;
  int64_t D = int64_t(d) * T;

  if (ts.bRecording && T > ts.liRecEnd)
    midiInputHandler(nullptr, MIM_DATA, 0, 0xFC, DWORD_PTR(DWORD(LONG(int64_t(ts.liRecEnd) + liTimeRecOffset))));

  if (timerId != 0) metronome(T, D, d);

  while (buf && ts.lpPlayBuf == buf) {
    TIMEREVENT ev;
    if (IsBufEmpty16(buf)) {
      if (!IsBufFull16(buf)) MidiEnginePost(WM_BUFFEREMPTY, 0, 0);
      break;
    }
    LONG t = GetNextTime16(buf, &ev);
    const DWORD peeked = d > 0 ? ev.dwMsgFwd : ev.dwMsgBack;
    if (peeked == kMidiMarkerWord) {
      // Turn around: the clock jumps to the marker's time, forward.
      GetEvent16(buf, &ev);
      t = LOG_TO_STAMP(ev.dwTime);
      liTimePlayOffset = LONG(int64_t(T) + liTimePlayOffset - t);
      T = t;
      liTimePrev = 0;
      CBufSetDir16(buf, 1);
      resetOrigins();
      d = 1;
      D = T;
      continue;
    }
    if (timerId != 0 && d * int64_t(t) > D) break;  // not due yet
    GetEvent16(buf, &ev);
    const LONG L = ev.dwTime;
    t = LOG_TO_STAMP(L);
    SetPending_WM_TAKENEVENT16(buf, 1);
    MidiEnginePost(WM_TAKENEVENT, WPARAM(DWORD(L)), LPARAM(d > 0 ? ev.dwInfoFwd : ev.dwInfoBack));
    const DWORD w = d > 0 ? ev.dwMsgFwd : ev.dwMsgBack;
    if (w & 0x80000000u) {
      const LONG offset = liTimePlayOffset;
      MidiMessage16(w, L);
      if (liTimePlayOffset != offset) {
        T = LONG(int64_t(tGetTime()) - liTimePlayOffset);
        liTimePrev = T;
        D = int64_t(d) * T;
      }
    } else if (ts.bSoundOn) {
      MidiEnginePlayBufferedWord(w);
    }
    if (timerId != 0 && d * int64_t(t) > D) break;
  }
  bInProc = 0;
}
