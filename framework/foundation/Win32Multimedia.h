// The multimedia functions: the millisecond clock, periodic multimedia
// timers (each on a thread of its own), and the MIDI device calls, which go
// to the MIDI device manager once playback has installed one and answer
// MMSYSERR_ERROR until then.
#pragma once

#include "framework/foundation/CMacTimer.h"
#include "framework/foundation/WinTypes.h"

typedef UINT MMRESULT;
enum : MMRESULT {
  MMSYSERR_NOERROR = 0,
  MMSYSERR_ERROR = 1,
  MMSYSERR_BADDEVICEID = 2,
  MMSYSERR_ALLOCATED = 4,
  MMSYSERR_INVALHANDLE = 5,
  MMSYSERR_NOMEM = 7,
  MMSYSERR_NOTSUPPORTED = 8,
  MMSYSERR_INVALPARAM = 11,
  MIDIERR_STILLPLAYING = 65,
  MIDIERR_NOTREADY = 67,
  MIDIERR_NODEVICE = 68,
  MIDIERR_BADMESSAGE = 70,  // a message that cannot be sent to a MIDI port
  TIMERR_NOERROR = 0,
  TIMERR_STRUCT = 129,
};
enum : UINT { TIME_ONESHOT = 0, TIME_PERIODIC = 1 };

struct TIMECAPS {
  UINT wPeriodMin;
  UINT wPeriodMax;
};
typedef TIMECAPS* LPTIMECAPS;

ORKENNA_DECLARE_HANDLE(HMIDIOUT);
ORKENNA_DECLARE_HANDLE(HMIDIIN);
typedef HMIDIOUT* LPHMIDIOUT;
typedef HMIDIIN* LPHMIDIIN;

// Device capability records: the device name (zero-terminated), then for an
// output its technology (0 internal device, 1 MIDI port, 7 software
// synthesiser) and a word left 0; an input's last word is left unfilled.
struct MIDIOUTCAPSA {
  char szPname[32];
  DWORD wTechnology;
  DWORD dwSupport;
};
struct MIDIINCAPSA {
  char szPname[32];
  DWORD dwSupport;
};
typedef MIDIOUTCAPSA tagMIDIOUTCAPSA;
typedef MIDIINCAPSA tagMIDIINCAPSA;
static_assert(sizeof(MIDIOUTCAPSA) == 40 && sizeof(MIDIINCAPSA) == 36);

// Input callback messages and the open flag that names a callback function.
enum : UINT { MIM_OPEN = 0x3C1, MIM_CLOSE = 0x3C2, MIM_DATA = 0x3C3 };
enum : DWORD { CALLBACK_FUNCTION = 0x30000 };
typedef void (*LPMIDICALLBACK)(HMIDIIN hIn, UINT wMsg, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR param2);

// The MIDI device manager seen from these functions; playback installs its
// manager with AfxSetMidiDeviceManager and removes it (null) at shut-down.
class IMidiDeviceManager {
 public:
  virtual ~IMidiDeviceManager() = default;
  virtual UINT midiOutGetNumDevs() = 0;
  virtual UINT midiInGetNumDevs() = 0;
  virtual MMRESULT midiOutGetDevCapsA(UINT_PTR id, MIDIOUTCAPSA* caps, UINT size) = 0;
  virtual MMRESULT midiInGetDevCaps(UINT_PTR id, MIDIINCAPSA* caps, UINT size) = 0;
  virtual MMRESULT midiOutOpen(LPHMIDIOUT handle, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) = 0;
  virtual MMRESULT midiOutClose(HMIDIOUT h) = 0;
  virtual MMRESULT midiOutShortMsg(HMIDIOUT h, DWORD message) = 0;
  virtual MMRESULT midiOutReset(HMIDIOUT h) = 0;
  virtual MMRESULT midiOutGetVolume(HMIDIOUT h, LPDWORD volume) = 0;
  virtual MMRESULT midiOutSetVolume(HMIDIOUT h, DWORD volume) = 0;
  virtual MMRESULT midiInOpen(LPHMIDIIN handle, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags) = 0;
  virtual MMRESULT midiInClose(HMIDIIN h) = 0;
  virtual MMRESULT midiInStart(HMIDIIN h) = 0;
  virtual MMRESULT midiInStop(HMIDIIN h) = 0;
  virtual MMRESULT midiInReset(HMIDIIN h) = 0;
};
void AfxSetMidiDeviceManager(IMidiDeviceManager* manager);
IMidiDeviceManager* AfxGetMidiDeviceManager();

// Milliseconds of the monotonic clock, wrapping at 32 bits.
DWORD timeGetTime();
// A periodic timer firing every uDelay milliseconds on a thread of its own;
// its identifier (the timer object's address), or 0 when refused (flags
// other than TIME_PERIODIC) or the thread cannot start.
UINT_PTR timeSetEvent(UINT uDelay, UINT uResolution, LPTIMECALLBACK lpTimeProc, DWORD_PTR dwUser, UINT fuEvent);
// Stops and destroys the timer: MMSYSERR_INVALPARAM for 0, else 0.
MMRESULT timeKillEvent(UINT_PTR uTimerID);
// TIMERR_STRUCT unless caps is given and size is 8.
MMRESULT timeGetDevCaps(LPTIMECAPS ptc, UINT cbtc);
MMRESULT timeBeginPeriod(UINT uPeriod);
MMRESULT timeEndPeriod(UINT uPeriod);

UINT midiOutGetNumDevs();
UINT midiInGetNumDevs();
MMRESULT midiOutGetDevCapsA(UINT_PTR uDeviceID, MIDIOUTCAPSA* pmoc, UINT cbmoc);
MMRESULT midiInGetDevCaps(UINT_PTR uDeviceID, MIDIINCAPSA* pmic, UINT cbmic);
MMRESULT midiOutOpen(LPHMIDIOUT phmo, UINT uDeviceID, DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen);
MMRESULT midiOutClose(HMIDIOUT hmo);
MMRESULT midiOutShortMsg(HMIDIOUT hmo, DWORD dwMsg);
MMRESULT midiOutReset(HMIDIOUT hmo);
MMRESULT midiOutGetVolume(HMIDIOUT hmo, LPDWORD pdwVolume);
MMRESULT midiOutSetVolume(HMIDIOUT hmo, DWORD dwVolume);
MMRESULT midiInOpen(LPHMIDIIN phmi, UINT uDeviceID, DWORD_PTR dwCallback, DWORD_PTR dwInstance, DWORD fdwOpen);
MMRESULT midiInClose(HMIDIIN hmi);
MMRESULT midiInStart(HMIDIIN hmi);
MMRESULT midiInStop(HMIDIIN hmi);
MMRESULT midiInReset(HMIDIIN hmi);
