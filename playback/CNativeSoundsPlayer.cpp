/*
 * Answers each MIDI output call with a constant and keeps no state, so callers find no device to
 * open and no volume support.
 */
#include "playback/CNativeSoundsPlayer.h"

UINT CNativeSoundsPlayer::MidiOutGetNumDevs() { return 0; }
MMRESULT CNativeSoundsPlayer::MidiOutGetDevCaps(UINT_PTR, MIDIOUTCAPSA*, UINT) { return MMSYSERR_BADDEVICEID; }
MMRESULT CNativeSoundsPlayer::MidiOutOpen(LPHMIDIOUT handle, UINT, DWORD_PTR, DWORD_PTR, DWORD) {
  // Clears the caller's handle before failing, so code that tests the handle as well as the result
  // sees that nothing was opened.
  if (handle) *handle = nullptr;
  return MMSYSERR_BADDEVICEID;
}
MMRESULT CNativeSoundsPlayer::MidiOutClose(HMIDIOUT) { return MMSYSERR_INVALHANDLE; }
MMRESULT CNativeSoundsPlayer::MidiOutReset(HMIDIOUT) { return MMSYSERR_INVALHANDLE; }
MMRESULT CNativeSoundsPlayer::MidiOutShortMsg(HMIDIOUT, DWORD) { return MMSYSERR_INVALHANDLE; }
MMRESULT CNativeSoundsPlayer::MidiOutGetVolume(HMIDIOUT, LPDWORD) { return MMSYSERR_NOTSUPPORTED; }
MMRESULT CNativeSoundsPlayer::MidiOutSetVolume(HMIDIOUT, DWORD) { return MMSYSERR_NOTSUPPORTED; }

CString CNativeSoundsPlayer::GetDefaultPlugins() { return CString(); }
