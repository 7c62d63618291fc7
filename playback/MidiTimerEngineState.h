// The MIDI timer engine's process-wide state: the state record, the clock,
// metronome, per-channel and input globals, and the scoped engine lock the
// engine functions take. Shared by the engine's source files and read by
// its tests; the rest of the program goes through CMidiTimerDll.
#pragma once

#include "playback/MidiTimerEngine.h"

// An open output slot: a system device or a custom output, and its handle.
struct MIDIOUTHANDLE16 {
  DWORD bCustom;  // 0 system device, 1 custom output
  HMIDIOUT hInner;
};

struct TIMERSTATUS16 {
  DWORD bTimerOn;
  DWORD bSoundOn;
  DWORD dwPeriod;
  DWORD dwStaveMs;
  DWORD dwBeatMs;
  DWORD dwClockMs;
  LONG liStartLog;
  UINT_PTR hTimer;
  WORD wNumOutDevs;
  MIDIOUTHANDLE16* hMidiOut[32];
  DWORD dwDevMask;
  HWND hWnd;
  WORD wFlags;
  LPCIRCULARBUFFER lpPlayBuf;
  LPCIRCULARBUFFER lpRecBuf;
  DWORD bRecording;
  DWORD bEchoThru;
  WORD wNumInDevs;
  LONG liRecStart;
  LONG liRecEnd;
  DWORD bWaitFirstEvent;
  HMIDIIN hMidiIn[32];
  DWORD dwInDevMask;
};

struct DEVVOL {
  DWORD dwSavedVolume;
  WORD wLeft;
  WORD wRight;
  LONG lVelPercent;  // >= 0 scales velocities; -1 and -2 do not
};

extern TIMERSTATUS16 timerstatus16;

// Clock.
extern WORD wTicksPerSecond, wTicksPerNote, wTicksPerStave, wTimeSignNumer, wTimeSignDenom;
extern DWORD dwMicrosPerNote, dwTempoMul, dwTempoDiv, dwFermata, isSMPTE, bSkipTempo;
extern LONG LTS_Log0, LTS_Stamp0, STL_Log0, STL_Stamp0, liTimePlayOffset, liTimePrev;
extern DWORD bExternClock, bExternClockOn;
extern LONG liExternClockTime;

// Metronome.
extern BYTE bMetrChannel, bMetrPriPitch, bMetrSecPitch, bMetrPriVol, bMetrSecVol, bMetrLeadIn;
extern DWORD nMetrDevice, bMetrOn, bMetrHiPlaying, bMetrLoPlaying;
extern LONG liTimeOfNextBeat, liTimeOfNextStave, liTimeOfLastMetro;
extern DWORD dwHiHat, dwLoHat, dwHiOff, dwLoOff;

// Per device and channel (devchan = slot * 16 + channel).
constexpr int kDevChans = 512;
extern BYTE ChanFlags[kDevChans];
extern signed char ChanTrans[kDevChans];
extern signed char GlobTrans;
extern DWORD ChanNotesOn[kDevChans][4];
extern BYTE ChanNumOn[kDevChans];
extern DEVVOL DevVol[32];

// Input and echo.
extern LONG liTimeRecOffset, liTimePlayDiffRec;
extern DWORD echoOutputDevices, echoStoredInputDevices, echoStoredOutputDevices;
extern BYTE bEchoDev, bEchoChan;

// Timer procedure.
extern DWORD bInProc;
extern LONG liLogLastPeriod;

// Puts every global back to its value at program start (tests start from it).
void MidiTimerEngineResetState();

// The engine lock for one function body.
class CMidiEngineLock {
 public:
  CMidiEngineLock() : m_entered(MidiTimerDllEnterCriticalSection()) {}
  ~CMidiEngineLock() {
    if (m_entered) MidiTimerDllExitCriticalSection();
  }
  CMidiEngineLock(const CMidiEngineLock&) = delete;
  CMidiEngineLock& operator=(const CMidiEngineLock&) = delete;

 private:
  BOOL m_entered;
};

// Leaves the engine lock as often as this thread holds it and takes it back
// as often at the end of the scope: waiting for the timer thread, which may
// itself wait for the lock, must not happen inside it.
class CMidiEngineUnlock {
 public:
  CMidiEngineUnlock();
  ~CMidiEngineUnlock();
  CMidiEngineUnlock(const CMidiEngineUnlock&) = delete;
  CMidiEngineUnlock& operator=(const CMidiEngineUnlock&) = delete;

 private:
  int m_depth;
};

// Shared by the engine's parts.
void MidiEngineRebuildClicks();
void MidiEngineSilenceClick();
void MidiEnginePlayBufferedWord(DWORD word);
BOOL MidiEngineSlotOpen(DWORD slot);
void MidiEngineSend(DWORD slot, DWORD message);
void MidiEnginePost(UINT message, WPARAM wParam, LPARAM lParam);
// A buffer's period flag and taken count follow what the window's queue holds.
void MidiEngineTakePendingFromQueue(LPCIRCULARBUFFER b, HWND hWnd);
