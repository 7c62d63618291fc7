// CMidiInstrumentManager: the one object that knows the MIDI output and
// input devices, which of them are enabled, and which playback instrument
// sits on which device and channel. It assigns the instruments of a model
// (three strategies for melodic instruments and three for drums), occupies
// and frees channels while a score plays or a note is auditioned, keeps the
// channel records of program, volume, pan and transposition so that every
// instrument sharing a channel follows, and moves an instrument to another
// device and channel on request.
//
// Devices are addressed by device number: 0 the built-in synthesiser, k + 1
// platform output k; a mask has bit n for device number n. Main thread
// only.
#pragma once

#include <map>
#include <utility>
#include <vector>

#include "playback/CMidiDev.h"
#include "playback/state/IPlaybackPeers.h"
#include "score-base/midi-link/IMidiInstrumentOutput.h"

class CMidi;
class CMidiInstrument;

// Update codes the MIDI console hears from live instrument changes.
enum : long {
  INSTRUMENT_UPDATE_VOLUME = 15,
  INSTRUMENT_UPDATE_PAN = 16,
  INSTRUMENT_UPDATE_TRANSPOSITION = 17,
  INSTRUMENT_UPDATE_PROGRAM = 18,
};

class CMidiInstrumentManager : public IMidiInstrumentManager, public IMidiInstrumentOutput {
 public:
  using DevChan = std::pair<int, unsigned char>;
  using ChannelMap = std::multimap<DevChan, CMidiInstrument*>;

  // The instance, made on the first call from the devices the engine
  // reports; it hands itself over as the instruments' playback side.
  static CMidiInstrumentManager* GetInstance();
  static CMidiInstrumentManager* GetInstanceIfAny() { return m_pInstance; }
  static void DeleteInstance();
  // Where the instance takes the stored choice of output and input devices
  // (the device dialog's reading of the profile); without them the
  // built-in synthesiser plays alone and nothing is listened to.
  static DWORD (*s_pStoredOutputMask)();
  static DWORD (*s_pStoredInputMask)();
  // The choice the device dialog edits: copies of both device lists, their
  // masks and whether velocity also goes out as modulation.
  struct DeviceChoice {
    std::vector<CMidiOutDev> outputs;
    std::vector<CMidiInpDev> inputs;
    DWORD outputMask = 0;
    DWORD inputMask = 0;
    bool velocityAsModulation = false;
  };
  // The settings dialogs live above this library; the MIDI user interface
  // hands over their runners (true on OK), and the application what must
  // follow a change of devices (time positions of the open documents, the
  // MIDI console shown again). Unset, the commands do nothing.
  static bool (*s_pRunDeviceDialog)(DeviceChoice& choice);
  static bool (*s_pRunInstrumentDialog)(std::vector<CMidiOutDev>& devices);
  static void (*s_pDevicesChanged)();
  static void (*s_pReopenConsole)();
  // A manager over the given devices (tests, and the instance).
  CMidiInstrumentManager(std::vector<CMidiOutDev> outputs, std::vector<CMidiInpDev> inputs, DWORD outputMask,
                         DWORD inputMask);
  ~CMidiInstrumentManager() override;
  CMidiInstrumentManager(const CMidiInstrumentManager&) = delete;
  CMidiInstrumentManager& operator=(const CMidiInstrumentManager&) = delete;

  // ---- Devices
  std::vector<CMidiOutDev>& GetOutputDevices() { return m_Outputs; }
  DWORD GetDeviceMask() const override { return m_nOutputMask; }
  DWORD GetInputDeviceMask() const override { return m_nInputMask; }
  void SetDeviceMask(DWORD mask) override;
  void SetInputDeviceMask(DWORD mask) override { m_nInputMask = mask; }
  int GetDefaultDevice() const override;
  int GetDefaultInputDevice() const;
  bool GetDefaultDrumDeviceAndChannel(int& device, int& channel) const;
  void GetPorts(int& melodic, int& drums) const;
  void SendSoundChange() override;
  // Copies the bank lists of devices with the same numbers.
  void SetDevices(const std::vector<CMidiOutDev>& devices);
  // The colour setting of the channel (1284 + channel mod 16).
  unsigned long GetChannelColor(int channel) const override;

  // ---- The settings commands
  // The device dialog: on OK stores its choice, sets the devices and masks
  // and restarts the echo; false when cancelled or the echo cannot be
  // stopped or restarted.
  bool OnDevicesSettings();
  // The instrument settings of the output devices: on OK their bank lists.
  void OnInstrumentSettings();
  bool IsPercussionChannel(int device, int channel) const override;

  // ---- Channel walks (device 0, channel 0 on failure)
  bool FirstChannel(int& device, int& channel, bool percussion) const;
  bool NextChannel(int& device, int& channel, bool percussion) const;
  bool FirstChannel(int& device, int& channel, bool percussion, const ChannelMap& locked) const;
  bool NextChannel(int& device, int& channel, bool percussion, const ChannelMap& locked) const;
  bool FindFreeChannel(int& device, int& channel, bool percussion) const;

  // ---- Assignment
  bool AssignInstrumentsForMidi(CMidi* midi) override;
  bool AssignInstrumentsNormal(CMidi* midi) { return AssignNormal(midi, false); }
  bool AssignDrumsNormal(CMidi* midi) { return AssignNormal(midi, true); }
  bool AssignInstrumentsWithNotesNormal(CMidi* midi) { return AssignWithNotes(midi, false); }
  bool AssignDrumsWithNotesNormal(CMidi* midi) { return AssignWithNotes(midi, true); }
  bool AssignInstrumentsMerge(CMidi* midi);
  bool AssignDrumsMerge(CMidi* midi);
  ChannelMap GetLockedInstruments(CMidi* midi, bool percussion);
  template <class Key, class Value>
  static int CountDistinct(const std::multimap<Key, Value>& map) {
    int count = 0;
    const Key* previous = nullptr;
    for (const auto& entry : map) {
      if (previous == nullptr || *previous < entry.first || entry.first < *previous) ++count;
      previous = &entry.first;
    }
    return count;
  }
  bool ChangeInstrumentDevChan(CMidiInstrument* instrument, int device, int channel);

  // ---- Realization and live values
  bool IsInstrumentRealized(const CMidiInstrument* instrument) const override;
  bool SetChannelInstrument(int device, int channel, CMidiInstrument* instrument);
  bool RealizeInstrument(CMidiInstrument* instrument);
  void RealizeMidiInstruments(CMidi* midi) override;
  void UnrealizeInstrument(CMidiInstrument* instrument);
  void UnrealizeMidiInstruments(CMidi* midi) override;
  void UpdateInstrumentsOnDevChan(int device, int channel);
  void UpdateInstrument(int program, CMidiInstrument* instrument) override;
  void UpdateVolume(int volume, CMidiInstrument* instrument) override;
  void UpdatePan(int pan, CMidiInstrument* instrument) override;
  void UpdateTransposition(int semitones, CMidiInstrument* instrument) override;
  const ChannelMap& GetChannelTable() const { return m_Channels; }

  // ---- The instruments' playback side
  bool GetChannelState(int device, int channel, MidiChannelState& state) const override;
  bool HasPlayback() const override;
  void ShortMessage(unsigned long word) override;
  void EngineMessage(int code, int device, int channel, int value) override;

 private:
  bool IsEnabled(int device) const;
  CMidiChannelRecord* Record(int device, int channel);
  bool AssignNormal(CMidi* midi, bool percussion);
  bool AssignWithNotes(CMidi* midi, bool percussion);
  // The live value reached the record of the instrument's channel.
  void AfterLiveChange(CMidiInstrument* instrument, long code);

  static CMidiInstrumentManager* m_pInstance;
  std::vector<CMidiOutDev> m_Outputs;
  DWORD m_nOutputMask;
  std::vector<CMidiInpDev> m_Inputs;
  DWORD m_nInputMask;
  std::map<const CMidiInstrument*, int> m_Realized;
  ChannelMap m_Channels;
};
