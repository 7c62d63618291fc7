// What playing a score needs of its neighbours, reached through narrow
// interfaces that the application hands over once: the instrument manager
// (devices, channels and sounds of the model's instruments) and the
// consoles that show the play position and tempo (the main frame's mini
// console and the MIDI console). Until one is handed over, the calls are
// skipped.
#pragma once

#include "framework/foundation/WinTypes.h"

class CMidi;
class CMidiInstrument;
class IScoreDocument;

// Update codes of the play state's notifications.
enum : long {
  PLAY_UPDATE_STATE = 13,  // the play state changed (started, stopped, rewound)
  PLAY_UPDATE_TEMPO = 14,  // the tempo in force changed
};

class IMidiInstrumentManager {
 public:
  virtual ~IMidiInstrumentManager() = default;
  // Assigns the model's instruments to devices and channels and sends their
  // programs, volumes, pans and transpositions; the reverse releases them.
  virtual void RealizeMidiInstruments(CMidi* midi) = 0;
  virtual void UnrealizeMidiInstruments(CMidi* midi) = 0;
  // A played program change of that instrument type.
  virtual void UpdateInstrument(int program, CMidiInstrument* instrument) = 0;
  // A played pan or volume controller (0 .. 127).
  virtual void UpdatePan(int value, CMidiInstrument* instrument) = 0;
  virtual void UpdateVolume(int value, CMidiInstrument* instrument) = 0;
  // Every output device sends its sound settings again.
  virtual void SendSoundChange() = 0;
  // Output and input device masks (bit id + 1).
  virtual DWORD GetDeviceMask() const = 0;
  virtual DWORD GetInputDeviceMask() const = 0;
  virtual void SetDeviceMask(DWORD mask) = 0;
  virtual void SetInputDeviceMask(DWORD mask) = 0;
};

class IPlaybackConsole {
 public:
  virtual ~IPlaybackConsole() = default;
  // code: PLAY_UPDATE_STATE or PLAY_UPDATE_TEMPO.
  virtual void OnUpdateData(IScoreDocument* document, long code) = 0;
  // The play position moved.
  virtual void OnPeriod(CMidi* midi) = 0;
};

// The neighbours in force; null until handed over.
struct PlaybackPeers {
  static IMidiInstrumentManager* InstrumentManager();
  static void SetInstrumentManager(IMidiInstrumentManager* manager);
  // Consoles hear state and tempo changes in registration order.
  static void AddConsole(IPlaybackConsole* console);
  static void RemoveConsole(IPlaybackConsole* console);
  static void NotifyUpdate(IScoreDocument* document, long code);
  static void NotifyPeriod(CMidi* midi);
};
