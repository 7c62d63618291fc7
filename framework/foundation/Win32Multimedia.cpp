/*
 * Supplies the Win32 multimedia calls on top of the program's own clock, timer class and MIDI
 * device manager. A timer identifier is the address of a heap object that timeSetEvent creates and
 * timeKillEvent destroys. The MIDI calls share one installed manager pointer and hand their
 * arguments straight to it, so a manager must be installed before they can do more than report no
 * devices or an error.
 */
#include "framework/foundation/Win32Multimedia.h"

#include <atomic>

#include "platform/system/Clock.h"

namespace {
// Holds a borrowed pointer: nothing here deletes the manager, so its installer must keep it alive
// until calls that have already loaded it are done.
std::atomic<IMidiDeviceManager*> g_midi{nullptr};
}  // namespace

void AfxSetMidiDeviceManager(IMidiDeviceManager* manager) { g_midi.store(manager); }
IMidiDeviceManager* AfxGetMidiDeviceManager() { return g_midi.load(); }

// The clock counts seconds. Going through 64 bits makes the result wrap instead of overflowing the
// conversion: 4294968.0 s gives 4294968000 ms, which is cut to 704.
DWORD timeGetTime() { return DWORD(uint64_t(plat::Clock::current()->now() * 1000.0)); }

UINT_PTR timeSetEvent(UINT uDelay, UINT uResolution, LPTIMECALLBACK lpTimeProc, DWORD_PTR dwUser, UINT fuEvent) {
  CMultimediaTimer* timer = new CMultimediaTimer;
  if (!timer->SetEvent(uDelay, uResolution, lpTimeProc, dwUser, fuEvent)) {
    delete timer;
    return 0;
  }
  return reinterpret_cast<UINT_PTR>(timer);
}

// The identifier is cast back without a lookup, so it must come from timeSetEvent and be passed
// here only once.
MMRESULT timeKillEvent(UINT_PTR uTimerID) {
  if (!uTimerID) return MMSYSERR_INVALPARAM;
  delete reinterpret_cast<CMultimediaTimer*>(uTimerID);
  return MMSYSERR_NOERROR;
}

MMRESULT timeGetDevCaps(LPTIMECAPS ptc, UINT cbtc) {
  if (!ptc || cbtc != sizeof(TIMECAPS)) return TIMERR_STRUCT;
  ptc->wPeriodMin = 1;  // the event loop's timers resolve milliseconds
  ptc->wPeriodMax = 0xFFFFFFFFu;
  return TIMERR_NOERROR;
}

MMRESULT timeBeginPeriod(UINT) { return TIMERR_NOERROR; }
MMRESULT timeEndPeriod(UINT) { return TIMERR_NOERROR; }

UINT midiOutGetNumDevs() {
  // One load serves both the test and the call, so a manager removed in between cannot turn the
  // tested pointer into null.
  IMidiDeviceManager* m = g_midi.load();
  return m ? m->midiOutGetNumDevs() : 0;
}
UINT midiInGetNumDevs() {
  IMidiDeviceManager* m = g_midi.load();
  return m ? m->midiInGetNumDevs() : 0;
}
MMRESULT midiOutGetDevCapsA(UINT_PTR id, MIDIOUTCAPSA* caps, UINT size) {
  IMidiDeviceManager* m = g_midi.load();
  return m ? m->midiOutGetDevCapsA(id, caps, size) : MMSYSERR_ERROR;
}
MMRESULT midiInGetDevCaps(UINT_PTR id, MIDIINCAPSA* caps, UINT size) {
  IMidiDeviceManager* m = g_midi.load();
  return m ? m->midiInGetDevCaps(id, caps, size) : MMSYSERR_ERROR;
}

// Expands to a declaration and a return, so it has to be the whole body of a function; the caller
// supplies the last semicolon.
#define ORKENNA_MIDI_FORWARD(call) \
  IMidiDeviceManager* m = g_midi.load(); \
  return m ? m->call : MMSYSERR_ERROR

MMRESULT midiOutOpen(LPHMIDIOUT p, UINT id, DWORD_PTR cb, DWORD_PTR inst, DWORD flags) { ORKENNA_MIDI_FORWARD(midiOutOpen(p, id, cb, inst, flags)); }
MMRESULT midiOutClose(HMIDIOUT h) { ORKENNA_MIDI_FORWARD(midiOutClose(h)); }
MMRESULT midiOutShortMsg(HMIDIOUT h, DWORD msg) { ORKENNA_MIDI_FORWARD(midiOutShortMsg(h, msg)); }
MMRESULT midiOutReset(HMIDIOUT h) { ORKENNA_MIDI_FORWARD(midiOutReset(h)); }
MMRESULT midiOutGetVolume(HMIDIOUT h, LPDWORD v) { ORKENNA_MIDI_FORWARD(midiOutGetVolume(h, v)); }
MMRESULT midiOutSetVolume(HMIDIOUT h, DWORD v) { ORKENNA_MIDI_FORWARD(midiOutSetVolume(h, v)); }
MMRESULT midiInOpen(LPHMIDIIN p, UINT id, DWORD_PTR cb, DWORD_PTR inst, DWORD flags) { ORKENNA_MIDI_FORWARD(midiInOpen(p, id, cb, inst, flags)); }
MMRESULT midiInClose(HMIDIIN h) { ORKENNA_MIDI_FORWARD(midiInClose(h)); }
MMRESULT midiInStart(HMIDIIN h) { ORKENNA_MIDI_FORWARD(midiInStart(h)); }
MMRESULT midiInStop(HMIDIIN h) { ORKENNA_MIDI_FORWARD(midiInStop(h)); }
MMRESULT midiInReset(HMIDIIN h) { ORKENNA_MIDI_FORWARD(midiInReset(h)); }
