/*
 * Lets the user choose, for one output device and bank or for all, which name sets and percussion
 * channels apply. Run copies the device list in, OnInitDialog fills the combos, and from then on
 * m_nDevice and m_nBank say which record is on show. Each handler that changes one of them calls
 * GetDevBankData to reload the controls and UpdateBankDisplay to redraw the bank part. Records are
 * written at OK alone, through UpdateDevice, so choices not yet stored give way when another
 * existing record is loaded.
 */
#include "ui/CInstrumentSettingsDialog.h"

#include <algorithm>

#include "framework/foundation/AfxMessageBox.h"
#include "framework/foundation/Win32Memory.h"
#include "framework/windows/CButton.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CEdit.h"
#include "framework/windows/CFileDialog.h"
#include "platform/files/Bundle.h"
#include "playback/state/CMidiInstrumentManager.h"
#include "score-base/user-libraries/CMidiInstruments.h"
#include "services/CGProperties.h"
#include "ui/CInstrumentSettingsDialogCustom.h"

namespace {
// Each base id starts a run of six consecutive strings, one per set: 20756 to 20761 for
// instruments and 20762 to 20767 for drums.
const UINT IDS_FIRST_INSTRUMENT_SET = 20756;
const UINT IDS_FIRST_DRUM_SET = 20762;
const UINT IDS_NAMES_NOT_SAVED = 24720;
const UINT IDS_NAMES_NOT_LOADED = 24721;
const UINT IDS_NAME_FILES = 24724;
const UINT IDS_ALL_FILES = 24725;
const int kInstrumentSets = 6;
const int kChannels = 16;
}  // namespace

// The set combos and channel radios have no entry here; their state is read from the controls when
// it is needed.
BEGIN_MESSAGE_MAP(CInstrumentSettingsDialog, CDialog)
  ON_WM_VSCROLL()
  ON_CONTROL(EN_KILLFOCUS, CInstrumentSettingsDialog::IDC_BANK, OnKillfocusEditBank)
  ON_CONTROL(EN_CHANGE, CInstrumentSettingsDialog::IDC_BANK, OnUpdateEditBank)
  ON_CONTROL(EN_SETFOCUS, CInstrumentSettingsDialog::IDC_BANK, OnSetfocusEditBank)
  ON_COMMAND(CInstrumentSettingsDialog::IDC_ALL_BANKS, OnCheckBankall)
  ON_CONTROL(CBN_SELCHANGE, CInstrumentSettingsDialog::IDC_DEVICE, OnSelchangeComboDevice)
  ON_COMMAND(CInstrumentSettingsDialog::IDC_SAVE_NAMES, OnSaveInstrumentNames)
  ON_COMMAND(CInstrumentSettingsDialog::IDC_LOAD_NAMES, OnLoadInstrumentNames)
  ON_COMMAND(CInstrumentSettingsDialog::IDC_EDIT_NAMES, OnEditInstrumentNames)
END_MESSAGE_MAP()

CInstrumentSettingsDialog::CInstrumentSettingsDialog(CWnd* parent)
    : CDialog(IDD, parent),
      m_nDeviceMask(0),
      m_nDevice(-1),
      m_nFirstValidDevice(-1),
      m_nBank(-1),
      m_bAllBanks(1),
      m_nInstrumentSet(0),
      m_nDrumSet(6),
      m_nPercussionMask(0x0200),
      m_bSettingBankText(false) {}

bool CInstrumentSettingsDialog::Run(std::vector<CMidiOutDev>& devices) {
  CInstrumentSettingsDialog dialog;
  dialog.m_Devices = devices;
  CMidiInstrumentManager* manager = CMidiInstrumentManager::GetInstanceIfAny();
  // Without an instrument manager the mask falls back to bit 0 alone.
  dialog.m_nDeviceMask = manager != nullptr ? manager->GetDeviceMask() : 1;
  dialog.m_nDevice = -1;
  dialog.m_nBank = -1;
  dialog.m_bAllBanks = 1;
  if (dialog.DoModal() != IDOK) return false;
  devices = dialog.m_Devices;
  return true;
}

// Reads leading digits and stops at the first other character, so "12a" gives 12, and null or
// empty text gives 0. The limit is tested after every digit, which keeps long input from
// overflowing: "20000" passes 2000, then exceeds 16383 and returns 16383.
int CInstrumentSettingsDialog::BankFromText(const char* text) {
  long long bank = 0;
  for (const char* p = text; p != nullptr && *p >= '0' && *p <= '9'; ++p) {
    bank = bank * 10 + (*p - '0');
    if (bank > kMaxBank) return kMaxBank;
  }
  return int(bank);
}

void CInstrumentSettingsDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_DEVICE, m_DeviceCombo);
  DDX_Control(pDX, IDC_INSTRUMENT_SET, m_InstrumentSetCombo);
  DDX_Control(pDX, IDC_DRUM_SET, m_DrumSetCombo);
  DDX_Control(pDX, IDC_BANK_ARROWS, m_BankArrows);
}

BOOL CInstrumentSettingsDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  m_DeviceCombo.ResetContent();
  m_InstrumentSetCombo.ResetContent();
  m_DrumSetCombo.ResetContent();
  CMidiDev::CreateDeviceCombo(m_Devices, m_nDeviceMask, &m_DeviceCombo, CMidiDev::kComboLetter, true);

  // Takes the first combo item whose data is an index into m_Devices. This device stands in for -1
  // in GetDevBankData and UpdateDevice; it stays -1 when no item qualifies.
  m_nFirstValidDevice = -1;
  for (int i = 0; i < m_DeviceCombo.GetCount() && m_nFirstValidDevice < 0; ++i) {
    const int data = int(m_DeviceCombo.GetItemData(i));
    if (data >= 0 && data < int(m_Devices.size())) m_nFirstValidDevice = data;
  }
  // SetCurSel sends no selection message, so m_nDevice is taken from the first item by hand.
  if (m_nDevice == -1) {
    m_DeviceCombo.SetCurSel(0);
    if (m_DeviceCombo.GetCount() > 0) m_nDevice = int(m_DeviceCombo.GetItemData(0));
  } else {
    for (int i = 0; i < m_DeviceCombo.GetCount(); ++i)
      if (int(m_DeviceCombo.GetItemData(i)) == m_nDevice) m_DeviceCombo.SetCurSel(i);
  }
  UpdateBankDisplay();
  for (int set = 0; set < kInstrumentSets; ++set) {
    CString name;
    name.LoadString(IDS_FIRST_INSTRUMENT_SET + UINT(set));
    m_InstrumentSetCombo.AddString(name);
    name.LoadString(IDS_FIRST_DRUM_SET + UINT(set));
    m_DrumSetCombo.AddString(name);
  }
  // Must follow the filling of both set combos, since it selects items in them.
  GetDevBankData();
  return TRUE;
}

// With all devices or all banks chosen, the first valid device or bank 0 supplies the values
// shown. If the bank has no record yet, the members keep their previous values, and those are what
// the controls show.
void CInstrumentSettingsDialog::GetDevBankData() {
  const int device = m_nDevice == -1 ? m_nFirstValidDevice : m_nDevice;
  const int bank = m_nBank == -1 ? 0 : m_nBank;
  if (device >= 0 && device < int(m_Devices.size()) && bank < int(m_Devices[size_t(device)].m_banks.size())) {
    const CMidiBank& record = m_Devices[size_t(device)].m_banks[size_t(bank)];
    m_nInstrumentSet = int(record.m_firstChoice);
    m_nDrumSet = int(record.m_secondChoice);
    m_nPercussionMask = record.m_percussionMask;
  }
  m_InstrumentSetCombo.SetCurSel(m_nInstrumentSet);
  // Drum sets are numbered from 6 but the combo from 0, so set 8 selects item 2.
  m_DrumSetCombo.SetCurSel(m_nDrumSet - 6);
  CDataExchange dx(this, FALSE);
  for (int k = 0; k < kChannels; ++k) {
    // Bit k picks the button in channel k's group: 0 the first, 1 the second. Mask 0x0200 gives 1
    // for k = 9 only, the group starting at 21076.
    int choice = (m_nPercussionMask >> k) & 1;
    DDX_Radio(&dx, IDC_FIRST_CHANNEL + 2 * k, choice);
  }
}

void CInstrumentSettingsDialog::UpdateBankDisplay() {
  const BOOL deviceChosen = m_nDevice != -1;
  // A single bank can be chosen only together with a single device.
  if (!deviceChosen) m_nBank = -1;
  if (CWnd* box = GetDlgItem(IDC_ALL_BANKS)) box->EnableWindow(deviceChosen);
  if (CWnd* label = GetDlgItem(IDC_BANK_LABEL)) label->EnableWindow(deviceChosen);
  CWnd* edit = GetDlgItem(IDC_BANK);
  CWnd* arrows = GetDlgItem(IDC_BANK_ARROWS);
  m_bAllBanks = m_nBank == -1 ? 1 : 0;
  CheckDlgButton(IDC_ALL_BANKS, UINT(m_bAllBanks));
  if (edit != nullptr) edit->EnableWindow(!m_bAllBanks);
  if (arrows != nullptr) arrows->EnableWindow(!m_bAllBanks);
  CString text;
  if (!m_bAllBanks) text.Format("%u", unsigned(m_nBank));
  // Setting the text raises EN_CHANGE at once; the flag keeps OnUpdateEditBank from treating it as
  // typing.
  m_bSettingBankText = true;
  SetDlgItemText(IDC_BANK, text);
  m_bSettingBankText = false;
  m_strLastBankText = text;
}

void CInstrumentSettingsDialog::OnCheckBankall() {
  m_nBank = IsDlgButtonChecked(IDC_ALL_BANKS) ? -1 : 0;
  GetDevBankData();
  UpdateBankDisplay();
}

void CInstrumentSettingsDialog::OnSelchangeComboDevice() {
  const int sel = m_DeviceCombo.GetCurSel();
  const DWORD_PTR data = sel < 0 ? DWORD_PTR(-1) : m_DeviceCombo.GetItemData(sel);
  // The comparison is unsigned, so -1 and a missing selection become huge values and end up as -1,
  // all devices.
  m_nDevice = data < 255 ? int(data) : -1;
  m_nBank = -1;
  GetDevBankData();
  UpdateBankDisplay();
}

void CInstrumentSettingsDialog::OnVScroll(UINT nSBCode, int nPos, CScrollBar* pScrollBar) {
  if (pScrollBar == nullptr || pScrollBar->GetSafeHwnd() != m_BankArrows.GetSafeHwnd()) {
    CDialog::OnVScroll(nSBCode, nPos, pScrollBar);
    return;
  }
  // The arrows do nothing while all banks are chosen. Otherwise up raises the number, down lowers
  // it, and both stop at the ends of the range.
  if (m_nBank < 0) return;
  if (nSBCode == SB_LINEUP && m_nBank < kMaxBank)
    ++m_nBank;
  else if (nSBCode == SB_LINEDOWN && m_nBank > 0)
    --m_nBank;
  GetDevBankData();
  UpdateBankDisplay();
}

// Checks and remembers the text but leaves m_nBank alone. Empty text counts as invalid too, so
// deleting the whole number brings the last one back.
bool CInstrumentSettingsDialog::ValidateBankText() {
  CString text;
  GetDlgItemText(IDC_BANK, text);
  bool digits = !text.IsEmpty();
  for (int i = 0; i < text.GetLength() && digits; ++i) digits = text[i] >= '0' && text[i] <= '9';
  if (digits) {
    m_strLastBankText = text;
    return true;
  }
  MessageBeep(MB_ICONHAND);
  m_bSettingBankText = true;
  SetDlgItemText(IDC_BANK, m_strLastBankText);
  m_bSettingBankText = false;
  if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_BANK))) edit->SetSel(0, -1);
  return false;
}

void CInstrumentSettingsDialog::OnSetfocusEditBank() {
  // The whole number is selected, so that typing replaces it.
  if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(IDC_BANK))) edit->SetSel(0, -1);
}

// Typing is only checked here; the bank changes when the edit loses focus, so the "1" on the way
// to "12" loads nothing.
void CInstrumentSettingsDialog::OnUpdateEditBank() {
  CWnd* edit = GetDlgItem(IDC_BANK);
  if (m_bSettingBankText || edit == nullptr || !edit->IsWindowEnabled()) return;
  ValidateBankText();
}

void CInstrumentSettingsDialog::OnKillfocusEditBank() {
  CWnd* edit = GetDlgItem(IDC_BANK);
  // For all banks the edit is disabled and its text empty, which BankFromText would turn into bank
  // 0.
  if (edit == nullptr || !edit->IsWindowEnabled()) return;
  ValidateBankText();
  // A typed number past the last bank is the last bank.
  m_nBank = BankFromText(m_strLastBankText);
  GetDevBankData();
  // Rewrites the text from m_nBank, so "007" becomes "7" and "20000" becomes "16383".
  UpdateBankDisplay();
}

void CInstrumentSettingsDialog::UpdateDevice(int device) {
  if (device == -1) device = m_nFirstValidDevice;
  if (device < 0 || device >= int(m_Devices.size())) return;
  std::vector<CMidiBank>& banks = m_Devices[size_t(device)].m_banks;
  CMidiBank shown;
  shown.m_firstChoice = uint32_t(m_nInstrumentSet);
  shown.m_secondChoice = uint32_t(m_nDrumSet);
  shown.m_percussionMask = m_nPercussionMask;
  if (m_nBank == -1) {
    // All banks means the records the device already has; none are added.
    for (CMidiBank& bank : banks) bank = shown;
    return;
  }
  if (m_nBank < 0 || m_nBank > kMaxBank) return;
  // Choosing bank 5 on a device with two banks grows the list to six; banks 2 to 4 keep default
  // values and bank 5 takes those shown.
  if (banks.size() < size_t(m_nBank) + 1) banks.resize(size_t(m_nBank) + 1);
  banks[size_t(m_nBank)] = shown;
}

void CInstrumentSettingsDialog::OnOK() {
  CDataExchange dx(this, TRUE);
  // The mask is rebuilt from zero, and a group with no button checked leaves its bit clear.
  m_nPercussionMask = 0;
  for (int k = 0; k < kChannels; ++k) {
    int choice = 0;
    DDX_Radio(&dx, IDC_FIRST_CHANNEL + 2 * k, choice);
    if (choice == 1) m_nPercussionMask = uint16_t(m_nPercussionMask | (1u << k));
  }
  // GetCurSel gives -1 without a selection, which becomes the first set here and set 6 for drums.
  m_nInstrumentSet = std::max(m_InstrumentSetCombo.GetCurSel(), 0);
  m_nDrumSet = std::max(m_DrumSetCombo.GetCurSel(), 0) + 6;
  if (m_nDevice == -1) {
    // An item whose data is -1 writes the first valid device again with the same values, which
    // changes nothing.
    for (int i = 0; i < m_DeviceCombo.GetCount(); ++i) UpdateDevice(int(m_DeviceCombo.GetItemData(i)));
  } else {
    UpdateDevice(m_nDevice);
  }
  EndDialog(IDOK);
}

bool CInstrumentSettingsDialog::ChooseNameFile(bool open, CString& path) {
  CString filter;
  CString text;
  text.LoadString(IDS_NAME_FILES);
  filter += text + "|*.CIF|";
  text.LoadString(IDS_ALL_FILES);
  filter += text + "|*.*||";
  const CString initial = g_Properties->GetHiddenPropertyValue_string(CMidiInstruments::kNameFilePreference);
  CFileDialog dialog(open ? TRUE : FALSE, ".CIF", initial, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, this);
  // The dialog structure holds only a pointer to this text, so the string must live until DoModal
  // returns.
  const std::string folder = plat::ExecutableFolder();
  dialog.m_ofn.lpstrInitialDir = folder.c_str();
  if (dialog.DoModal() != IDOK) return false;
  path = dialog.GetPathName();
  return true;
}

void CInstrumentSettingsDialog::OnLoadInstrumentNames() {
  CString path;
  // Cancelling skips both the load and the error message.
  if (ChooseNameFile(true, path) && !CMidiInstruments::LoadInstrNames(path)) {
    CString message;
    message.Format(IDS_NAMES_NOT_LOADED, path.GetString());
    AfxMessageBox(message, MB_ICONSTOP);
  }
  // The custom sets show, loaded or not.
  m_InstrumentSetCombo.SetCurSel(INSTR_CUSTOM);
  m_DrumSetCombo.SetCurSel(DRUM_CUSTOM - 6);
}

void CInstrumentSettingsDialog::OnSaveInstrumentNames() {
  // The members take the combo choices, but the file receives the custom sets whatever is
  // selected.
  m_nInstrumentSet = std::max(m_InstrumentSetCombo.GetCurSel(), 0);
  m_nDrumSet = std::max(m_DrumSetCombo.GetCurSel(), 0) + 6;
  CString path;
  if (ChooseNameFile(false, path) && !CMidiInstruments::SaveInstrNames(INSTR_CUSTOM, DRUM_CUSTOM, path)) {
    CString message;
    message.Format(IDS_NAMES_NOT_SAVED, path.GetString());
    AfxMessageBox(message, MB_ICONSTOP);
  }
}

void CInstrumentSettingsDialog::OnEditInstrumentNames() {
  CInstrumentSettingsDialogCustom editor(this);
  // The result is ignored, and nothing in this dialog is reloaded afterwards.
  editor.DoModal();
}
