/*
 * Lets the user pick MIDI output and input devices and converts the choice between list
 * selections, device masks and names kept in the profile. Run copies the caller's choice into a
 * dialog, OnInitDialog fills the lists from the device vectors and masks, OnOK reads the
 * selections back into masks and stored names, and Run then copies the result out. A selected row
 * is looked up in its vector by position, so a list must be refilled whenever its vector is
 * replaced. The two settings functions need no dialog: they match the stored names against the
 * devices enumerated at that moment.
 */
#include "midi-ui/CMidiDeviceDialog.h"

#include <string>

#include "framework/foundation/AfxState.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CWinApp.h"
#include "playback/state/CMidiInstrumentManager.h"

namespace {
const char kSection[] = "Midi Devs";
const char kOutputKey[] = "OutDevNames";
const char kInputKey[] = "InpDevNames";
const char kInstrumentsOutput[] = "Audio Units";

// Without an application object the result is empty, which MaskFromNames handles just like a
// profile that holds no names.
CString StoredNames(const char* key) {
  CWinApp* app = AfxGetApp();
  return app == nullptr ? CString() : app->GetProfileString(kSection, key, "");
}

void StoreNames(const char* key, const CString& names) {
  if (CWinApp* app = AfxGetApp()) app->WriteProfileString(kSection, key, names);
}

// The chosen items' devices: their mask and their names, each ended by a
// line feed.
template <class Devices>
DWORD Chosen(CListBox& list, const Devices& devices, CString& names) {
  // Row i of the list stands for devices[i], so the rows must keep the vector's order. Devices
  // beyond the last row cannot be chosen, and a negative GetSel result counts as not selected.
  DWORD mask = 0;
  for (int i = 0; i < list.GetCount() && i < int(devices.size()); ++i) {
    if (list.GetSel(i) <= 0) continue;
    mask |= devices[size_t(i)].GetInternalDeviceMask();
    names += devices[size_t(i)].GetName();
    names += "\n";
  }
  return mask;
}

// Rows are selected by the device id in their item data, not by row number, so a mask still fits
// when the devices come in another order.
template <class Devices>
void Fill(CListBox& list, const Devices& devices, DWORD mask) {
  list.ResetContent();
  for (size_t i = 0; i < devices.size() && i < size_t(CMidiDeviceDialog::kMaxListed); ++i)
    list.SetItemData(list.AddString(devices[i].GetName()), DWORD_PTR(devices[i].GetId()));
  for (int i = 0; i < list.GetCount(); ++i)
    if (CMidiDev::IsInInternalDeviceMask(int(list.GetItemData(i)), mask)) list.SetSel(i, TRUE);
}
}  // namespace

BEGIN_MESSAGE_MAP(CMidiDeviceDialog, CDialog)
  ON_CONTROL(LBN_SELCHANGE, CMidiDeviceDialog::IDC_OUTPUTS, OnSelchangeListOutput)
  ON_COMMAND(CMidiDeviceDialog::IDC_REFRESH, OnRefreshMidiDevices)
END_MESSAGE_MAP()

CMidiDeviceDialog::CMidiDeviceDialog(CWnd* parent)
    : CDialog(IDD, parent), m_nInputMask(0), m_nOutputMask(0), m_nOption(0) {
  EnumerateDevices();
}

template <class Devices>
DWORD CMidiDeviceDialog::MaskFromNames(const Devices& devices, const CString& stored, bool outputs) {
  std::string names = stored.GetString();
  if (outputs && names.empty())
    for (const auto& device : devices)
      if (std::string(device.GetName()) == kInstrumentsOutput) names = std::string(kInstrumentsOutput) + "\n";
  DWORD mask = 0;
  size_t start = 0;
  while (start <= names.size()) {
    size_t end = names.find('\n', start);
    // The last name need not end in a line feed. For "A\nB\n" the passes give "A", "B" and, from
    // start 4, an empty name that is skipped; start then becomes 5 and the loop ends.
    if (end == std::string::npos) end = names.size();
    const std::string name = names.substr(start, end - start);
    start = end + 1;
    if (name.empty()) continue;
    for (const auto& device : devices)
      if (name == device.GetName()) {
        mask |= device.GetInternalDeviceMask();
        break;
      }
  }
  if (mask == 0 && !devices.empty()) mask = devices.front().GetInternalDeviceMask();
  return mask;
}

// The template is defined in this source file, so both device types are instantiated here for
// callers elsewhere to link against.
template DWORD CMidiDeviceDialog::MaskFromNames(const std::vector<CMidiOutDev>&, const CString&, bool);
template DWORD CMidiDeviceDialog::MaskFromNames(const std::vector<CMidiInpDev>&, const CString&, bool);

DWORD CMidiDeviceDialog::GetInternalInputDeviceMaskFromSettings() {
  return MaskFromNames(CMidiInpDev::EnumerateDevices(), StoredNames(kInputKey), false);
}

DWORD CMidiDeviceDialog::GetInternalOutputDeviceMaskFromSettings() {
  return MaskFromNames(CMidiOutDev::EnumerateDevices(), StoredNames(kOutputKey), true);
}

void CMidiDeviceDialog::EnumerateDevices() {
  m_InputDevices = CMidiInpDev::EnumerateDevices();
  m_OutputDevices = CMidiOutDev::EnumerateDevices();
  // Without a manager the masks keep their present values; with one, its masks replace whatever
  // the dialog held.
  if (CMidiInstrumentManager* manager = CMidiInstrumentManager::GetInstanceIfAny()) {
    m_nOutputMask = manager->GetDeviceMask();
    m_nInputMask = manager->GetInputDeviceMask();
  }
}

void CMidiDeviceDialog::UpdateDeviceLists() {
  Fill(m_InputList, m_InputDevices, m_nInputMask);
  Fill(m_OutputList, m_OutputDevices, m_nOutputMask);
}

void CMidiDeviceDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_OUTPUTS, m_OutputList);
  DDX_Control(pDX, IDC_INPUTS, m_InputList);
  DDX_Check(pDX, IDC_OPTION, m_nOption);
}

BOOL CMidiDeviceDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  UpdateDeviceLists();
  return TRUE;
}

// Item 0 wins over the others: with 0 selected, clicking item 2 clears item 2 again, so item 0 has
// to be deselected first. Clearing the last selected item selects item 0.
void CMidiDeviceDialog::OnSelchangeListOutput() {
  if (m_OutputList.GetCount() == 0) return;
  if (m_OutputList.GetSelCount() == 0) {
    m_OutputList.SetSel(0, TRUE);
  } else if (m_OutputList.GetSelCount() > 1 && m_OutputList.GetSel(0) > 0) {
    // The built-in synthesiser plays alone.
    for (int i = 1; i < m_OutputList.GetCount(); ++i) m_OutputList.SetSel(i, FALSE);
  }
}

// The selections on screen are not saved first. The refilled lists show the masks EnumerateDevices
// leaves.
void CMidiDeviceDialog::OnRefreshMidiDevices() {
  m_OutputList.ResetContent();
  m_InputList.ResetContent();
  EnumerateDevices();
  UpdateDeviceLists();
}

void CMidiDeviceDialog::OnOK() {
  CString inputs, outputs;
  m_nInputMask = Chosen(m_InputList, m_InputDevices, inputs);
  // Selecting from code sends no LBN_SELCHANGE, so the fallback is made here, before Chosen reads
  // the list.
  if (m_OutputList.GetSelCount() == 0 && m_OutputList.GetCount() > 0) m_OutputList.SetSel(0, TRUE);
  m_nOutputMask = Chosen(m_OutputList, m_OutputDevices, outputs);
  StoreNames(kInputKey, inputs);
  StoreNames(kOutputKey, outputs);
  CDialog::OnOK();
}

// The constructor has already enumerated devices, so the caller's values must overwrite them
// before DoModal fills the lists. On cancel the choice stays untouched, even after a refresh
// inside the dialog.
bool CMidiDeviceDialog::Run(CMidiInstrumentManager::DeviceChoice& choice) {
  CMidiDeviceDialog dialog;
  dialog.m_OutputDevices = choice.outputs;
  dialog.m_InputDevices = choice.inputs;
  dialog.m_nOutputMask = choice.outputMask;
  dialog.m_nInputMask = choice.inputMask;
  dialog.m_nOption = choice.velocityAsModulation ? 1 : 0;
  if (dialog.DoModal() != IDOK) return false;
  choice.outputs = dialog.m_OutputDevices;
  choice.inputs = dialog.m_InputDevices;
  choice.outputMask = dialog.m_nOutputMask;
  choice.inputMask = dialog.m_nInputMask;
  choice.velocityAsModulation = dialog.m_nOption == 1;
  return true;
}
