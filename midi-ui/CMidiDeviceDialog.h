// CMidiDeviceDialog: which MIDI output devices play and which input
// devices are listened to. Each list shows the devices in their order with
// the device id as item data; a choice is a device mask (bit id + 1). The
// built-in synthesiser (output item 0) is used alone or not at all, and an
// empty output choice falls back to it. OK stores the chosen devices by
// name in the profile section "Midi Devs" ("OutDevNames", "InpDevNames",
// each name ended by a line feed), so that a choice survives changes in
// the order or number of devices; the two static operations turn the
// stored names back into masks. Main thread only.
#pragma once

#include <vector>

#include "framework/foundation/CString.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CListBox.h"
#include "playback/CMidiDev.h"
#include "playback/state/CMidiInstrumentManager.h"

class CMidiDeviceDialog : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum { IDD = 20602 };
  enum : int {
    IDC_OUTPUTS = 20978,
    IDC_INPUTS = 20977,
    IDC_OPTION = 2124,
    IDC_REFRESH = 20981,
  };
  // At most this many devices of each kind are listed.
  static const int kMaxListed = 32;

  explicit CMidiDeviceDialog(CWnd* parent = nullptr);

  // Runs the dialog over the given copies of the devices, their masks and
  // the option (velocity also as modulation); on OK the choice holds the
  // dialog's lists, masks and option. True when confirmed. The instrument
  // manager's device settings command runs it and applies the choice.
  static bool Run(CMidiInstrumentManager::DeviceChoice& choice);

  // The masks the profile stores for the devices there are now.
  static DWORD GetInternalInputDeviceMaskFromSettings();
  static DWORD GetInternalOutputDeviceMaskFromSettings();
  // The mask of the stored names over a device list: each name enables the
  // first device of exactly that name; names of absent devices are dropped;
  // no name found enables the first device. For outputs, no stored names
  // and a device named "Audio Units" enable that device.
  template <class Devices>
  static DWORD MaskFromNames(const Devices& devices, const CString& names, bool outputs);

  // The devices from the MIDI layer and the masks from the manager.
  void EnumerateDevices();
  // Fills both lists and selects the devices of the masks.
  void UpdateDeviceLists();

  DWORD m_nInputMask;
  DWORD m_nOutputMask;
  int m_nOption;
  std::vector<CMidiInpDev> m_InputDevices;
  std::vector<CMidiOutDev> m_OutputDevices;
  CListBox m_OutputList;
  CListBox m_InputList;

  void OnSelchangeListOutput();
  void OnRefreshMidiDevices();

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
};
