/*
 * Builds the lists of output and input devices and passes output volumes to the engine. Outputs
 * are asked for through the engine, inputs straight from the midiIn functions. A device whose
 * query fails stays in its list with an empty name, so positions still match ids.
 */
#include "playback/CMidiDev.h"

#include <algorithm>
#include <cstring>

#include "playback/CMidiTimerDll.h"

const MIDIOUTCAPSA MAPPER_CAPS = {"Internal Playback", 0, 0};

// One default bank is created, so the channel records' initial bank index 0 is valid.
CMidiOutDev::CMidiOutDev(int id) : CMidiDev(id), m_banks(1) {
  std::memset(&m_caps, 0, sizeof m_caps);
  if (id == -1) {
    m_caps = MAPPER_CAPS;
  } else if (CMidiTimerDll::MidiOutGetDevCapsA(UINT_PTR(UINT(id)), &m_caps, sizeof m_caps) != MMSYSERR_NOERROR) {
    std::memset(&m_caps, 0, sizeof m_caps);
  }
  m_caps.szPname[sizeof m_caps.szPname - 1] = 0;
}

bool CMidiOutDev::IsPercussionChannel(int channel) const {
  if (channel < 0 || channel > 15) return false;
  const size_t bank = m_channels[channel].m_bank;
  if (bank >= m_banks.size()) return false;
  // With the default mask 0x0200, only channel 9 (counted from 0) yields 1.
  return (m_banks[bank].m_percussionMask >> channel) & 1;
}

void CMidiOutDev::SendSoundChange() const {
  const int slot = GetId() == -1 ? 0 : GetId() + 1;
  const uint32_t louder = std::max(m_volumeLeft, m_volumeRight);
  CMidiTimerDll::MidiMessage(CMidiTimerDll::FormatMidiDeviceMessage(131, slot, int(m_volumeLeft)), 0);
  CMidiTimerDll::MidiMessage(CMidiTimerDll::FormatMidiDeviceMessage(132, slot, int(m_volumeRight)), 0);
  // The percentage follows the louder side: 65535 gives 100, 32768 gives 50.
  CMidiTimerDll::MidiMessage(CMidiTimerDll::FormatMidiDeviceMessage(133, slot, int(uint64_t(louder) * 100 / 65535)), 0);
}

std::vector<CMidiOutDev> CMidiOutDev::EnumerateDevices() {
  std::vector<CMidiOutDev> devices;
  // The synthesiser comes first, so a device's index equals its engine slot, id + 1.
  devices.emplace_back(-1);
  const UINT n = CMidiTimerDll::MidiOutGetNumDevs();
  for (UINT id = 0; id < n; ++id) devices.emplace_back(int(id));
  return devices;
}

CMidiInpDev::CMidiInpDev(int id) : CMidiDev(id) {
  // Needed even on success, because the manager fills in only the name.
  std::memset(&m_caps, 0, sizeof m_caps);
  if (midiInGetDevCaps(UINT_PTR(UINT(id)), &m_caps, sizeof m_caps) != MMSYSERR_NOERROR)
    std::memset(&m_caps, 0, sizeof m_caps);
  m_caps.szPname[sizeof m_caps.szPname - 1] = 0;
}

std::vector<CMidiInpDev> CMidiInpDev::EnumerateDevices() {
  std::vector<CMidiInpDev> devices;
  const UINT n = midiInGetNumDevs();
  for (UINT id = 0; id < n; ++id) devices.emplace_back(int(id));
  return devices;
}
