// IMidiInstrumentOutput: the playback side as the instruments see it: the
// instrument manager's table of device and channel states and the playback
// object that sends short messages and engine words. The playback subsystem
// implements it and hands it over once (CMidiInstrument::SetOutput); until
// then instruments keep their values to themselves and send nothing.
#pragma once

class CMidi;
class CMidiInstrument;

// What the manager holds for one device and channel.
struct MidiChannelState {
  int program = 0;
  int pan = 64;
  int volume = 100;
  signed char transposition = 0;
};

class IMidiInstrumentOutput {
 public:
  virtual ~IMidiInstrumentOutput() = default;

  // The instrument's values reach the manager's device and channel table.
  virtual void UpdatePan(int pan, CMidiInstrument* instrument) = 0;
  virtual void UpdateVolume(int volume, CMidiInstrument* instrument) = 0;
  virtual void UpdateTransposition(int transposition, CMidiInstrument* instrument) = 0;
  virtual void UpdateInstrument(int program, CMidiInstrument* instrument) = 0;
  // The manager's state of a device and channel; false when it has none.
  virtual bool GetChannelState(int device, int channel, MidiChannelState& state) const = 0;
  // The colour the manager shows for a channel.
  virtual unsigned long GetChannelColor(int channel) const = 0;
  // The playback object exists (short messages can go out).
  virtual bool HasPlayback() const = 0;
  // A short message word (status, two data bytes, device on top).
  virtual void ShortMessage(unsigned long word) = 0;
  // An engine command for one device and channel with a 12-bit value
  // (the engine's command word: code, device and channel, value).
  virtual void EngineMessage(int code, int device, int channel, int value) = 0;
  // The engine holds the instrument (it sounds now): assignments wait.
  virtual bool IsInstrumentRealized(const CMidiInstrument* instrument) const = 0;
  // Gives every used, unlocked instrument of the model a device and
  // channel; false when it could not.
  virtual bool AssignInstrumentsForMidi(CMidi* midi) = 0;
  // The device new instruments take.
  virtual int GetDefaultDevice() const = 0;
  // The device plays the channel as percussion.
  virtual bool IsPercussionChannel(int device, int channel) const = 0;
};
