// The instrument plug-in player as the MIDI timer engine sees it: the eight
// custom output functions that make the plug-in instruments ("Audio Units")
// the first engine devices. The plug-in host is not built yet; until it
// is, there is no plug-in chain, so no custom device exists and every call
// answers as for a device id or handle that does not exist.
#pragma once

#include "framework/foundation/CString.h"
#include "framework/foundation/Win32Multimedia.h"

class CNativeSoundsPlayer {
 public:
  static UINT MidiOutGetNumDevs();
  static MMRESULT MidiOutGetDevCaps(UINT_PTR id, MIDIOUTCAPSA* caps, UINT size);
  static MMRESULT MidiOutOpen(LPHMIDIOUT handle, UINT id, DWORD_PTR callback, DWORD_PTR instance, DWORD flags);
  static MMRESULT MidiOutClose(HMIDIOUT h);
  static MMRESULT MidiOutReset(HMIDIOUT h);
  static MMRESULT MidiOutShortMsg(HMIDIOUT h, DWORD word);
  static MMRESULT MidiOutGetVolume(HMIDIOUT h, LPDWORD volume);
  static MMRESULT MidiOutSetVolume(HMIDIOUT h, DWORD volume);
  // The default list of instrument plug-ins to load, one per line: empty,
  // as no plug-in instrument is installed while there is no host.
  static CString GetDefaultPlugins();
};
