// The MIDI timer engine: plain functions over one process-wide state that
// play time-stamped MIDI words from event buffers on a 1 ms timer thread,
// keep the play clock, click the metronome, record and echo MIDI input, and
// post what happened to the playback window.
//
// Every function takes the engine lock (CMidiTimerDll) on entry, except the
// device wrappers and the echo start, stop and handler, which run under a
// lock their caller holds or touch only main-thread state. The rest of the
// program reaches these functions through CMidiTimerDll.
//
// Words: a MIDI word has bit 31 clear, the output slot in bits 24-30 (32 or
// more: every open slot) and a short MIDI message in bits 0-23; a command
// word has its code 129-158 in bits 24-31. Slot s is device id s - 1; slot 0
// is the built-in synthesiser. Times are ticks (log time) or milliseconds
// (stamp time).
#pragma once

#include <cstdint>

#include "framework/foundation/Win32Multimedia.h"
#include "framework/foundation/WinTypes.h"

// Messages posted to the playback window.
enum : UINT {
  WM_PERIOD = 1286,       // lParam: position in ticks; one queued at a time
  WM_TAKENEVENT = 1287,   // wParam: the event's time; lParam: its notification word
  WM_BUFFEREMPTY = 1288,  // a tick found no event in the current direction
  WM_INPUTEVENT = 1289,   // input was recorded; one queued at a time
  WM_EVENTTIME = 1290,    // lParam: time of a tempo or time-signature word
  WM_EVENTDATA = 1291,    // wParam 256 tempo / 512 time signature; lParam its value
};

// Timer flags.
enum : WORD {
  TIMERFLAG_EXTERNCLOCK = 0x01,  // follow an external MIDI clock
  TIMERFLAG_CLICKSTAVE = 0x02,   // primary click at every measure start
  TIMERFLAG_CLICKBEAT = 0x04,    // secondary click at every beat
  TIMERFLAG_ECHOTHRU = 0x40,     // echo input to the outputs while recording
};

constexpr DWORD kMidiMarkerWord = 0x80000000u;  // turns a play buffer around
constexpr DWORD_PTR kTimerOwnTime = 0x7FFFFFFF;  // TimerProc16: take the clock's time
constexpr LONG kNoRecordEnd = 0x7FFFFFFF;

// One time-stamped event: 20 bytes.
struct TIMEREVENT {
  LONG dwTime;      // ticks
  DWORD dwMsgFwd;   // word played forward (0x80000000: turn-around marker)
  DWORD dwMsgBack;  // word played backward
  DWORD dwInfoFwd;  // notification word posted with WM_TAKENEVENT forward
  DWORD dwInfoBack;
};
static_assert(sizeof(TIMEREVENT) == 20);

// A double-ended ring of events with a read position in the middle: events
// behind it stay (up to a third of the slots) so that a change of direction
// can replay them. A side holding a quarter of the slots counts as full.
struct CIRCULARBUFFER {
  WORD wStatus;  // last put: 0 stored, 1 refused
  DWORD dwCapacity;
  DWORD dwUsed;
  TIMEREVENT* lpFirst;
  TIMEREVENT* lpEnd;
  TIMEREVENT* lpPutFwd;
  TIMEREVENT* lpPutBack;
  TIMEREVENT* lpGet;  // slot last read; null before the first read
  DWORD dwFullLimit;
  DWORD dwKeepLimit;
  DWORD dwCountBack;
  DWORD dwCountFwd;
  LONG lDir;  // +1 forward, -1 backward
  DWORD bPendingPeriod;
  DWORD bPendingTaken;
  DWORD bPendingInput;
  LONG nTakenCount;
};
typedef CIRCULARBUFFER* LPCIRCULARBUFFER;

// The engine lock (recursive); no-ops while the engine is not loaded.
BOOL MidiTimerDllEnterCriticalSection();
void MidiTimerDllExitCriticalSection();

// Event buffers.
LPCIRCULARBUFFER AllocCircularBuffer16(DWORD slots);
void ClearCircularBuffer16(LPCIRCULARBUFFER b);
void FreeCircularBuffer16(LPCIRCULARBUFFER b);
void PutEvent16(LPCIRCULARBUFFER b, const TIMEREVENT* ev);
int GetEvent16(LPCIRCULARBUFFER b, TIMEREVENT* out);
LONG GetNextTime16(LPCIRCULARBUFFER b, TIMEREVENT* out);
BOOL IsBufFull16(LPCIRCULARBUFFER b);
BOOL IsBufEmpty16(LPCIRCULARBUFFER b);
LONG GetLastPutTime16(LPCIRCULARBUFFER b);
TIMEREVENT* GetLastPutEvent16(LPCIRCULARBUFFER b, TIMEREVENT* out);
void ChangeDir16(LPCIRCULARBUFFER b);
LONG CBufGetDir16(LPCIRCULARBUFFER b);
void CBufSetDir16(LPCIRCULARBUFFER b, LONG dir);
BOOL IsPending_WM_PERIOD16(LPCIRCULARBUFFER b);
BOOL IsPending_WM_TAKENEVENT16(LPCIRCULARBUFFER b);
BOOL IsPending_WM_INPUTEVENT16(LPCIRCULARBUFFER b);
void SetPending_WM_PERIOD16(LPCIRCULARBUFFER b, BOOL v);
void SetPending_WM_TAKENEVENT16(LPCIRCULARBUFFER b, BOOL up);
void SetPending_WM_INPUTEVENT16(LPCIRCULARBUFFER b, BOOL v);

// Clock and timer.
LONG LOG_TO_STAMP(LONG log);
LONG STAMP_TO_LOG(LONG stamp);
LONG DELTA_LOG_TO_STAMP(LONG delta);
LONG DELTA_STAMP_TO_LOG(LONG delta);
LONG tGetTime();
BOOL SetTimerData16(DWORD period, DWORD staveMs, DWORD beatMs, DWORD clockMs, LONG startLog, HWND hWnd,
                    LPCIRCULARBUFFER playBuf, WORD flags, DWORD devMask);
BOOL StartTimer16(DWORD period, DWORD staveMs, DWORD beatMs, DWORD clockMs, LONG startLog, HWND hWnd,
                  LPCIRCULARBUFFER playBuf, WORD flags, DWORD devMask);
void StopTimer16();
void GoToTime16(LONG log, HWND hWnd, LPCIRCULARBUFFER playBuf, BOOL resetOrigins);
void TimerProc16(UINT_PTR timerId, UINT msg, DWORD_PTR user, DWORD_PTR dw1, DWORD_PTR dw2);

// Words and output devices.
void MidiMessage16(DWORD word, LONG arg);
void EnableSound16(DWORD mask);
void DisableSound16();
void AllNotesOff16();
void StartNote16();
void StopNote16();
int InitializeDll16(HWND hWnd);
int BeforeFreeDll16();

UINT MidiOutGetNumDevs16();
MMRESULT MidiOutGetDevCapsA16(UINT_PTR id, MIDIOUTCAPSA* caps, UINT size);
MMRESULT MidiOutOpen16(LPHMIDIOUT handle, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
MMRESULT MidiOutClose16(HMIDIOUT h);
MMRESULT MidiOutReset16(HMIDIOUT h);
MMRESULT MidiOutShortMsg16(HMIDIOUT h, DWORD word);
MMRESULT MidiOutGetVolume16(HMIDIOUT h, LPDWORD volume);
MMRESULT MidiOutSetVolume16(HMIDIOUT h, DWORD volume);

// Custom outputs: hooks shaped like the system functions of the same name.
typedef UINT (*CUSTOMMIDIOUTGETNUMDEVSPROC)();
typedef MMRESULT (*CUSTOMMIDIOUTGETDEVCAPSAPROC)(UINT_PTR id, MIDIOUTCAPSA* caps, UINT size);
typedef MMRESULT (*CUSTOMMIDIOUTOPENPROC)(LPHMIDIOUT handle, UINT id, DWORD_PTR callback, DWORD_PTR instance,
                                           DWORD flags);
typedef MMRESULT (*CUSTOMMIDIOUTCLOSEPROC)(HMIDIOUT h);
typedef MMRESULT (*CUSTOMMIDIOUTRESETPROC)(HMIDIOUT h);
typedef MMRESULT (*CUSTOMMIDIOUTSHORTMSGPROC)(HMIDIOUT h, DWORD word);
typedef MMRESULT (*CUSTOMMIDIOUTGETVOLUMEPROC)(HMIDIOUT h, LPDWORD volume);
typedef MMRESULT (*CUSTOMMIDIOUTSETVOLUMEPROC)(HMIDIOUT h, DWORD volume);
void RegisterCustomMidiOutGetNumDevsProc16(CUSTOMMIDIOUTGETNUMDEVSPROC proc);
void RegisterCustomMidiOutGetDevCapsAProc16(CUSTOMMIDIOUTGETDEVCAPSAPROC proc);
void RegisterCustomMidiOutOpenProc16(CUSTOMMIDIOUTOPENPROC proc);
void RegisterCustomMidiOutCloseProc16(CUSTOMMIDIOUTCLOSEPROC proc);
void RegisterCustomMidiOutResetProc16(CUSTOMMIDIOUTRESETPROC proc);
void RegisterCustomMidiOutShortMsgProc16(CUSTOMMIDIOUTSHORTMSGPROC proc);
void RegisterCustomMidiOutGetVolumeProc16(CUSTOMMIDIOUTGETVOLUMEPROC proc);
void RegisterCustomMidiOutSetVolumeProc16(CUSTOMMIDIOUTSETVOLUMEPROC proc);

// Input, recording and echo.
BOOL StartRecord16(DWORD period, HWND hWnd, LPCIRCULARBUFFER playBuf, LPCIRCULARBUFFER recBuf, LONG startLog,
                   LONG endLog, BOOL synchroStart, DWORD inputMask);
void StopRecord16();
int StartEcho16(DWORD inputMask, DWORD outputMask);
int StopEcho16();
void midiInputHandler(HMIDIIN hIn, UINT wMsg, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);
void midiInputEchoHandler(HMIDIIN hIn, UINT wMsg, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);
