// MIDI devices as the rest of the program sees them: plain values, one
// CMidiOutDev per output (name, volume, instrument banks, 16 channel
// records) and one CMidiInpDev per input, enumerated into vectors.
//
// Output ids: -1 the built-in synthesiser ("Internal Playback"), then the
// custom outputs, then the MIDI destinations. A device's engine slot is
// id + 1 and its mask bit 1 << ((id + 1) mod 32); input masks follow the
// same rule.
#pragma once

#include <cstdint>
#include <vector>

#include "framework/foundation/CString.h"
#include "framework/foundation/Win32Multimedia.h"

class CMidiDev {
 public:
  explicit CMidiDev(int id = -1) : m_id(uint32_t(id)) {}

  static int GetInternalDeviceNumber(int id) { return id + 1; }
  int GetInternalDeviceNumber() const { return GetInternalDeviceNumber(GetId()); }
  static DWORD GetInternalDeviceMask(int id) { return 1u << ((unsigned(id) + 1) % 32); }
  DWORD GetInternalDeviceMask() const { return GetInternalDeviceMask(GetId()); }
  static bool IsInInternalDeviceMask(int id, DWORD mask) { return (mask & GetInternalDeviceMask(id)) != 0; }
  bool IsInInternalDeviceMask(DWORD mask) const { return IsInInternalDeviceMask(GetId(), mask); }

  int GetId() const { return int(m_id); }
  bool operator==(const CMidiDev& other) const { return m_id == other.m_id; }

  // How a device combo names a device: its number (id + 1), its letter ('A'
  // for the built-in synthesiser, then 'B' ...), or its name.
  enum DevComboFormat { kComboNumber = 0, kComboLetter = 1, kComboName = 2 };
  // Fills a combo box (anything with the combo box's item interface) with
  // the devices of the list whose bit is in the mask, in list order, each
  // with its number (id + 1) as item data; first the all-devices entry
  // (item data -1) when asked for and the mask holds two devices or more.
  // Selects entry 0.
  template <class Devices, class Combo>
  static void CreateDeviceCombo(const Devices& devices, unsigned long mask, Combo* combo, DevComboFormat format,
                                bool addAll);

 protected:
  uint32_t m_id;
};

// An instrument bank: two choices edited by the instrument settings dialog
// and the channels that play percussion.
struct CMidiBank {
  uint32_t m_firstChoice = 0;
  uint32_t m_secondChoice = 6;
  uint16_t m_percussionMask = 0x0200;  // channel 10
};

struct CMidiChannelRecord {
  uint16_t m_bank = 0;       // index into the device's banks
  uint8_t m_program = 255;   // 255: channel free
  uint32_t m_volume = 100;
  uint32_t m_pan = 64;
  int8_t m_transposition = 0;
};

class CMidiOutDev : public CMidiDev {
 public:
  // Takes the name from the engine; -1 is "Internal Playback".
  explicit CMidiOutDev(int id);

  bool IsPercussionChannel(int channel) const;
  // Sends the volume to the engine; it works as a velocity percentage.
  void SendSoundChange() const;
  static std::vector<CMidiOutDev> EnumerateDevices();

  const char* GetName() const { return m_caps.szPname; }

  MIDIOUTCAPSA m_caps;
  uint32_t m_volumeLeft = 65535;
  uint32_t m_volumeRight = 65535;
  std::vector<CMidiBank> m_banks;
  CMidiChannelRecord m_channels[16];
};

class CMidiInpDev : public CMidiDev {
 public:
  explicit CMidiInpDev(int id);
  static std::vector<CMidiInpDev> EnumerateDevices();

  const char* GetName() const { return m_caps.szPname; }

  MIDIINCAPSA m_caps;
};

template <class Devices, class Combo>
void CMidiDev::CreateDeviceCombo(const Devices& devices, unsigned long mask, Combo* combo, DevComboFormat format,
                                 bool addAll) {
  const unsigned int kAllDevicesText = 24658;
  combo->ResetContent();
  if (addAll && __builtin_popcountl(mask) >= 2) {
    CString all;
    all.LoadString(kAllDevicesText);
    combo->SetItemData(combo->AddString(all), DWORD_PTR(-1));
  }
  for (const auto& device : devices) {
    if (!device.IsInInternalDeviceMask(DWORD(mask))) continue;
    const int number = device.GetInternalDeviceNumber();
    CString text;
    if (format == kComboNumber)
      text.Format("%d", number);
    else if (format == kComboLetter)
      text.Format("%c", char('A' + number));
    else
      text = device.GetName();
    combo->SetItemData(combo->AddString(text), DWORD_PTR(number));
  }
  combo->SetCurSel(0);
}

// The built-in synthesiser's capability record.
extern const MIDIOUTCAPSA MAPPER_CAPS;
