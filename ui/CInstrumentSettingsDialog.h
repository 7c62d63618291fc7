// CInstrumentSettingsDialog: per output device and bank, the instrument-name
// set and drum-name set that name the programs, and which of the 16
// channels play percussion. The dialog edits a copy of the device list
// (m_Devices); OK stores the shown values into the chosen device and bank
// (or every device, or every bank a device has) of that copy, growing a
// device's banks up to the chosen number with new banks of the default
// values. Bank numbers run from 0 to 16383; a larger typed number is taken
// as 16383. The dialog also loads and saves the custom names as ".CIF"
// files and opens their editor. Main thread only.
#pragma once

#include <vector>

#include "framework/foundation/CString.h"
#include "framework/windows/CComboBox.h"
#include "framework/windows/CDialog.h"
#include "framework/windows/CScrollBar.h"
#include "playback/CMidiDev.h"

class CMidiInstrumentManager;

class CInstrumentSettingsDialog : public CDialog {
  DECLARE_MESSAGE_MAP()

 public:
  enum { IDD = 20614 };
  enum : int {
    IDC_DEVICE = 21026,
    IDC_ALL_BANKS = 21029,
    IDC_BANK_LABEL = 21030,
    IDC_BANK = 21027,
    IDC_BANK_ARROWS = 21028,
    IDC_INSTRUMENT_SET = 21022,
    IDC_DRUM_SET = 21023,
    IDC_FIRST_CHANNEL = 21058,  // channel k's radio group is 21058 + 2k
    IDC_SAVE_NAMES = 1024,
    IDC_LOAD_NAMES = 1025,
    IDC_EDIT_NAMES = 1026,
  };
  static const int kMaxBank = 16383;

  CInstrumentSettingsDialog(CWnd* parent = nullptr);

  // Runs the dialog over the given output devices, no device and no bank
  // chosen and all banks ticked; on OK (true) the list holds the edited
  // devices. The instrument manager's instrument settings command runs it and
  // takes the edited bank lists.
  static bool Run(std::vector<CMidiOutDev>& devices);

  std::vector<CMidiOutDev> m_Devices;  // the copy the dialog edits
  DWORD m_nDeviceMask;                 // the devices the combo offers
  int m_nDevice;                       // device number; -1 all devices
  int m_nFirstValidDevice;
  int m_nBank;  // -1 all banks
  int m_bAllBanks;
  int m_nInstrumentSet;  // 0..5
  int m_nDrumSet;        // 6..11
  uint16_t m_nPercussionMask;

  CComboBox m_DeviceCombo;
  CComboBox m_InstrumentSetCombo;
  CComboBox m_DrumSetCombo;
  CScrollBar m_BankArrows;

  // The handlers, reachable for the window tests.
  void OnKillfocusEditBank();
  void OnUpdateEditBank();
  void OnSetfocusEditBank();
  void OnCheckBankall();
  void OnSelchangeComboDevice();
  void OnSaveInstrumentNames();
  void OnLoadInstrumentNames();
  void OnEditInstrumentNames();
  void OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) override;

  // The bank number of a typed text: digits only, at most kMaxBank.
  static int BankFromText(const char* text);

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL OnInitDialog() override;
  void OnOK() override;
  // The file chooser for ".CIF" name files; false when cancelled.
  virtual bool ChooseNameFile(bool open, CString& path);

 private:
  // The chosen device and bank's values into the members and the controls.
  void GetDevBankData();
  // The bank into the all-banks box, the label, the edit and the arrows.
  void UpdateBankDisplay();
  // The shown values into the chosen bank (or all banks) of one device.
  void UpdateDevice(int device);
  // The bank edit's text holds digits; otherwise it returns to the last
  // accepted text with a beep. True when the text was accepted.
  bool ValidateBankText();
  CString m_strLastBankText;
  bool m_bSettingBankText;
};
