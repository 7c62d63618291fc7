/*
 * Edits the recording metronome's settings on copies taken from CMidiRecState by the constructor.
 * The dialog's handlers change only those members and the controls, and OnOK alone writes them
 * back, so leaving it another way stores nothing. OnCommand and OnNotify catch the edits and the
 * arrows before the message map, which serves the combos and three of the check boxes. The
 * metronome and step boxes exclude each other, and so do synchro start and a lead-in set by the
 * arrows. m_bWriting marks the dialog's own writes to the edits, so that they are not taken for
 * typing.
 */
#include "midi-ui/CMidiMetronomeDialog.h"

#include <algorithm>
#include <cstdlib>

#include "framework/foundation/Win32Memory.h"
#include "framework/foundation/Win32Resources.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CEdit.h"
#include "playback/CMidiDev.h"
#include "playback/state/CMidiInstrumentManager.h"
#include "playback/state/CMidiRecState.h"
#include "score-base/user-libraries/CMidiInstruments.h"

namespace {

// The highest MIDI data value limits the volumes and pitches; the lead-in arrows share it.
const int kMaxValue = 127;

// The three edits in the order of the dialog's text memory.
const int kEdits[] = {CMidiMetronomeDialog::IDC_LEAD_IN, CMidiMetronomeDialog::IDC_PRIMARY_VOLUME,
                      CMidiMetronomeDialog::IDC_SECONDARY_VOLUME};

// Gives the place in m_strLastText; the -1 for other controls is how OnCommand tells the three
// edits from the rest.
int EditIndex(int editId) {
  for (int i = 0; i < 3; ++i)
    if (kEdits[i] == editId) return i;
  return -1;
}

// An empty text counts as bad, so OnEditChange also undoes the clearing of a field.
bool AllDigits(const CString& text) {
  if (text.IsEmpty()) return false;
  for (int i = 0; i < text.GetLength(); ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

}  // namespace

BEGIN_MESSAGE_MAP(CMidiMetronomeDialog, CDialog)
  ON_CONTROL(CBN_SELCHANGE, CMidiMetronomeDialog::IDC_CHANNEL, OnSelchangeComboChannel)
  ON_CONTROL(CBN_SELCHANGE, CMidiMetronomeDialog::IDC_DEVICE, OnSelchangeComboPort)
  ON_CONTROL(CBN_SELCHANGE, CMidiMetronomeDialog::IDC_PRIMARY_PITCH, OnSelchangeComboPrimaryPitch)
  ON_CONTROL(CBN_SELCHANGE, CMidiMetronomeDialog::IDC_SECONDARY_PITCH, OnSelchangeComboSecondPitch)
  ON_COMMAND(CMidiMetronomeDialog::IDC_SYNCHRO, OnCheckSynchroOn)
  ON_COMMAND(CMidiMetronomeDialog::IDC_STEP, OnCheckStepOn)
  ON_COMMAND(CMidiMetronomeDialog::IDC_METRONOME, OnCheckMetronomeOn)
END_MESSAGE_MAP()

CMidiMetronomeDialog::CMidiMetronomeDialog(CWnd* parent)
    : CDialog(IDD, parent),
      m_bMetronome(CMidiRecState::IsMetronome() ? 1 : 0),
      m_bStep(0),
      m_bSynchro(CMidiRecState::IsSynchroStart() ? 1 : 0),
      m_bPrimary(CMidiRecState::IsMetronomePrimary() ? 1 : 0),
      m_bSecondary(CMidiRecState::IsMetronomeSecondary() ? 1 : 0),
      m_nDevice(CMidiRecState::GetMetronomeDevice()),
      m_nChannel(CMidiRecState::GetMetronomeChannel()),
      m_nLeadIn(CMidiRecState::GetLeadInMeasures(RECORDING_REAL_TIME)),
      m_nPrimaryPitch(CMidiRecState::GetMetronomePrimaryPitch()),
      m_nSecondaryPitch(CMidiRecState::GetMetronomeSecondaryPitch()),
      m_nPrimaryVolume(CMidiRecState::GetMetronomePrimaryVolume()),
      m_nSecondaryVolume(CMidiRecState::GetMetronomeSecondaryVolume()) {}

void CMidiMetronomeDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_DEVICE, m_DeviceCombo);
  DDX_Control(pDX, IDC_CHANNEL, m_ChannelCombo);
  DDX_Control(pDX, IDC_PRIMARY_PITCH, m_PrimaryPitchCombo);
  DDX_Control(pDX, IDC_SECONDARY_PITCH, m_SecondaryPitchCombo);
  DDX_Control(pDX, IDC_LEAD_IN_SPIN, m_LeadInSpin);
  DDX_Control(pDX, IDC_PRIMARY_VOLUME_SPIN, m_PrimaryVolumeSpin);
  DDX_Control(pDX, IDC_SECONDARY_VOLUME_SPIN, m_SecondaryVolumeSpin);
  DDX_Check(pDX, IDC_METRONOME, m_bMetronome);
  DDX_Check(pDX, IDC_PRIMARY, m_bPrimary);
  DDX_Check(pDX, IDC_SECONDARY, m_bSecondary);
  DDX_Check(pDX, IDC_SYNCHRO, m_bSynchro);
  DDX_Check(pDX, IDC_STEP, m_bStep);
  DDX_Text(pDX, IDC_LEAD_IN, m_nLeadIn);
  DDX_Text(pDX, IDC_PRIMARY_VOLUME, m_nPrimaryVolume);
  DDX_Text(pDX, IDC_SECONDARY_VOLUME, m_nSecondaryVolume);
  // The channel is the combo's index itself, whereas device and pitches are item data and are read
  // separately in OnOK.
  DDX_CBIndex(pDX, IDC_CHANNEL, m_nChannel);
}

BOOL CMidiMetronomeDialog::OnInitDialog() {
  // The base call fills the edits through DoDataExchange, and each fill sends a change
  // notification. The flag makes OnEditChange ignore these, since there is no last text to fall
  // back on before the loop below.
  m_bWriting = true;
  CDialog::OnInitDialog();
  m_bWriting = false;
  for (int i = 0; i < 3; ++i) GetDlgItemText(kEdits[i], m_strLastText[i]);
  // The arrows step the values themselves (no buddy): the lead-in they
  // write switches synchro start off, a typed one does not.
  for (CSpinButtonCtrl* spin : {&m_LeadInSpin, &m_PrimaryVolumeSpin, &m_SecondaryVolumeSpin})
    spin->SetRange32(0, kMaxValue);
  m_DeviceCombo.ResetContent();
  if (CMidiInstrumentManager* manager = CMidiInstrumentManager::GetInstanceIfAny())
    CMidiDev::CreateDeviceCombo(manager->GetOutputDevices(), manager->GetDeviceMask(), &m_DeviceCombo,
                                CMidiDev::kComboLetter, false);
  // Stays at the first entry when none of the listed devices has the stored number.
  int chosen = 0;
  for (int i = 0; i < m_DeviceCombo.GetCount(); ++i)
    if (int(m_DeviceCombo.GetItemData(i)) == m_nDevice) chosen = i;
  m_DeviceCombo.SetCurSel(chosen);
  // A device no longer enabled gives way to the first one.
  if (m_DeviceCombo.GetCount() > 0) m_nDevice = int(m_DeviceCombo.GetItemData(chosen));
  // Comes after the device is settled, because the kind of pitch list depends on m_nDevice.
  FillPitchLists();
  return TRUE;
}

// Looks the device up by its internal number, not by its place in the combo. Without a manager or
// a matching device the channel counts as not percussion.
bool CMidiMetronomeDialog::IsPercussion() const {
  CMidiInstrumentManager* manager = CMidiInstrumentManager::GetInstanceIfAny();
  if (manager == nullptr) return false;
  for (const CMidiOutDev& device : manager->GetOutputDevices())
    if (device.GetInternalDeviceNumber() == m_nDevice) return device.IsPercussionChannel(m_nChannel);
  return false;
}

void CMidiMetronomeDialog::FillPitchLists() {
  const bool percussion = IsPercussion();
  CMidiInstruments::CreatePitchCombo(&m_PrimaryPitchCombo, percussion, DRUM_GM);
  CMidiInstruments::CreatePitchCombo(&m_SecondaryPitchCombo, percussion, DRUM_GM);
  // Selecting by 127 - pitch relies on the list running from pitch 127 down to 0: pitch 76 is at
  // index 51. The clamp keeps a stored value outside the range from selecting nothing.
  m_PrimaryPitchCombo.SetCurSel(kMaxValue - std::clamp(m_nPrimaryPitch, 0, kMaxValue));
  m_SecondaryPitchCombo.SetCurSel(kMaxValue - std::clamp(m_nSecondaryPitch, 0, kMaxValue));
}

void CMidiMetronomeDialog::OnOK() {
  // If an edit can't be read as a number the dialog stays open, and no setting has been written
  // yet.
  if (!UpdateData(TRUE)) return;
  const int device = m_DeviceCombo.GetCurSel();
  // A combo without a selection returns a negative index, and the member then keeps its value; the
  // pitches below do the same.
  if (device >= 0) m_nDevice = int(m_DeviceCombo.GetItemData(device));
  const int primary = m_PrimaryPitchCombo.GetCurSel();
  if (primary >= 0) m_nPrimaryPitch = int(m_PrimaryPitchCombo.GetItemData(primary));
  const int secondary = m_SecondaryPitchCombo.GetCurSel();
  if (secondary >= 0) m_nSecondaryPitch = int(m_SecondaryPitchCombo.GetItemData(secondary));
  CMidiRecState::SetMetronome(m_bMetronome != 0);
  CMidiRecState::SetMetronomePrimary(m_bPrimary != 0);
  CMidiRecState::SetMetronomeSecondary(m_bSecondary != 0);
  CMidiRecState::SetSynchroStart(m_bSynchro != 0);
  CMidiRecState::SetLeadInMeasures(m_nLeadIn);
  CMidiRecState::SetMetronomePrimaryVolume(m_nPrimaryVolume);
  CMidiRecState::SetMetronomeSecondaryVolume(m_nSecondaryVolume);
  CMidiRecState::SetMetronomePrimaryPitch(m_nPrimaryPitch);
  CMidiRecState::SetMetronomeSecondaryPitch(m_nSecondaryPitch);
  CMidiRecState::SetMetronomeChannel(m_nChannel);
  CMidiRecState::SetMetronomeDevice(m_nDevice);
  // The values have been exchanged above, so the dialog closes directly; CDialog::OnOK would run
  // the exchange again.
  EndDialog(IDOK);
}

BOOL CMidiMetronomeDialog::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* pResult) {
  auto* nm = reinterpret_cast<NMUPDOWN*>(lParam);
  // hdr is the first member of NMUPDOWN, so the code can be read for other notifications too;
  // iDelta has a meaning only after this test.
  if (nm != nullptr && int(nm->hdr.code) == int(UDN_DELTAPOS)) {
    const int id = int(nm->hdr.idFrom);
    if (id == IDC_LEAD_IN_SPIN || id == IDC_PRIMARY_VOLUME_SPIN || id == IDC_SECONDARY_VOLUME_SPIN) {
      OnSpin(id, nm->iDelta);
      // A result of 0 lets the arrow control take its new position.
      if (pResult != nullptr) *pResult = 0;
      return TRUE;
    }
  }
  return CDialog::OnNotify(wParam, lParam, pResult);
}

BOOL CMidiMetronomeDialog::OnCommand(WPARAM wParam, LPARAM lParam) {
  const int id = int(LOWORD(wParam));
  const UINT code = HIWORD(wParam);
  // EN_UPDATE comes before the edit redraws its text, so a bad character can be replaced before it
  // shows.
  if (EditIndex(id) >= 0 && (code == EN_CHANGE || code == EN_UPDATE)) {
    OnEditChange(id);
    return TRUE;
  }
  if (EditIndex(id) >= 0 && code == EN_KILLFOCUS) {
    OnEditKillFocus(id);
    return TRUE;
  }
  if (EditIndex(id) >= 0 && code == EN_SETFOCUS) {
    // Selecting the whole text lets the first key typed replace the old number.
    if (auto* edit = dynamic_cast<CEdit*>(GetDlgItem(id))) edit->SetSel(0, -1);
    return TRUE;
  }
  return CDialog::OnCommand(wParam, lParam);
}

void CMidiMetronomeDialog::OnSpin(int spinId, int delta) {
  if (delta == 0) return;
  // Only the direction counts, so a faster delta of 5 still steps by 1, and a value of 127 stays
  // at 127.
  const int step = delta > 0 ? 1 : -1;
  if (spinId == IDC_LEAD_IN_SPIN) {
    m_nLeadIn = std::clamp(m_nLeadIn + step, 0, kMaxValue);
    UpdateEditLeadIn();
  } else if (spinId == IDC_PRIMARY_VOLUME_SPIN) {
    m_nPrimaryVolume = std::clamp(m_nPrimaryVolume + step, 0, kMaxValue);
    UpdateEditPrimVolume();
  } else if (spinId == IDC_SECONDARY_VOLUME_SPIN) {
    m_nSecondaryVolume = std::clamp(m_nSecondaryVolume + step, 0, kMaxValue);
    UpdateEditSecondVolume();
  }
}

int* CMidiMetronomeDialog::ValueOf(int editId) {
  switch (editId) {
    case IDC_LEAD_IN:
      return &m_nLeadIn;
    case IDC_PRIMARY_VOLUME:
      return &m_nPrimaryVolume;
    case IDC_SECONDARY_VOLUME:
      return &m_nSecondaryVolume;
    default:
      return nullptr;
  }
}

// The id must be one of the three edits, since its EditIndex is used as an array index unchecked,
// and the value must not be negative, since it is printed as unsigned. The last text is stored
// here because the flag keeps OnEditChange from doing it.
void CMidiMetronomeDialog::WriteEdit(int editId, int value) {
  CString text;
  text.Format("%u", unsigned(value));
  m_bWriting = true;
  SetDlgItemText(editId, text);
  m_bWriting = false;
  m_strLastText[EditIndex(editId)] = text;
}

void CMidiMetronomeDialog::OnEditChange(int editId) {
  CWnd* edit = GetDlgItem(editId);
  if (m_bWriting || edit == nullptr || !edit->IsWindowEnabled()) return;
  CString text;
  GetDlgItemText(editId, text);
  const int index = EditIndex(editId);
  // Only the text is remembered while typing; the number follows when the field loses the focus,
  // or in OnOK. If "12" turns into "1a2", the code below puts "12" back and selects it.
  if (AllDigits(text)) {
    m_strLastText[index] = text;
    return;
  }
  // The field's last good text stands for the undone keystroke.
  MessageBeep(MB_ICONHAND);
  // Setting the text sends another change notification, which would enter this method again
  // without the flag.
  m_bWriting = true;
  SetDlgItemText(editId, m_strLastText[index]);
  m_bWriting = false;
  if (auto* field = dynamic_cast<CEdit*>(edit)) field->SetSel(0, -1);
}

void CMidiMetronomeDialog::OnEditKillFocus(int editId) {
  CString text;
  GetDlgItemText(editId, text);
  // An empty field leaves the number as it was.
  if (int* value = ValueOf(editId); value != nullptr && !text.IsEmpty()) *value = std::atoi(text.GetString());
}

// The new state comes from the member, not from the button, and is then written to the button so
// that both agree. Switching on clears step; switching off leaves step alone. OnCheckStepOn
// mirrors this.
void CMidiMetronomeDialog::OnCheckMetronomeOn() {
  m_bMetronome = m_bMetronome ? 0 : 1;
  if (m_bMetronome) {
    m_bStep = 0;
    UpdateStepOn();
  }
  UpdateMetroOn();
}

void CMidiMetronomeDialog::OnCheckStepOn() {
  m_bStep = m_bStep ? 0 : 1;
  if (m_bStep) {
    m_bMetronome = 0;
    UpdateMetroOn();
  }
  UpdateStepOn();
}

void CMidiMetronomeDialog::OnCheckSynchroOn() {
  m_bSynchro = m_bSynchro ? 0 : 1;
  UpdateSynchroOn();
  if (m_bSynchro) {
    // The lead-in must be 0 before UpdateEditLeadIn runs, because that method switches synchro
    // start off again for any other value.
    m_nLeadIn = 0;
    UpdateEditLeadIn();
  }
}

void CMidiMetronomeDialog::OnSelchangeComboChannel() {
  const int sel = m_ChannelCombo.GetCurSel();
  if (sel >= 0) m_nChannel = sel;
  // Another channel may turn percussion on or off, so the pitch lists are filled again; the
  // selection comes back from the pitch members.
  FillPitchLists();
}

void CMidiMetronomeDialog::OnSelchangeComboPort() {
  const int sel = m_DeviceCombo.GetCurSel();
  // The item data is the device number; the index is only its place among the listed devices.
  if (sel >= 0) m_nDevice = int(m_DeviceCombo.GetItemData(sel));
  FillPitchLists();
}

// Keeping the member current lets FillPitchLists select the same pitch again after a change of
// device or channel.
void CMidiMetronomeDialog::OnSelchangeComboPrimaryPitch() {
  const int sel = m_PrimaryPitchCombo.GetCurSel();
  if (sel >= 0) m_nPrimaryPitch = int(m_PrimaryPitchCombo.GetItemData(sel));
}

void CMidiMetronomeDialog::OnSelchangeComboSecondPitch() {
  const int sel = m_SecondaryPitchCombo.GetCurSel();
  if (sel >= 0) m_nSecondaryPitch = int(m_SecondaryPitchCombo.GetItemData(sel));
}

void CMidiMetronomeDialog::UpdateSynchroOn() { CheckDlgButton(IDC_SYNCHRO, UINT(m_bSynchro)); }

void CMidiMetronomeDialog::UpdateMetroOn() { CheckDlgButton(IDC_METRONOME, UINT(m_bMetronome)); }

void CMidiMetronomeDialog::UpdateStepOn() { CheckDlgButton(IDC_STEP, UINT(m_bStep)); }

void CMidiMetronomeDialog::UpdateEditLeadIn() {
  WriteEdit(IDC_LEAD_IN, m_nLeadIn);
  // Stepping the lead-in from 0 to 1 with synchro start on clears the box. Only the member and the
  // button change, so OnCheckSynchroOn does not run and set the lead-in back to 0.
  if (m_nLeadIn != 0 && m_bSynchro) {
    m_bSynchro = 0;
    UpdateSynchroOn();
  }
}

void CMidiMetronomeDialog::UpdateEditPrimVolume() { WriteEdit(IDC_PRIMARY_VOLUME, m_nPrimaryVolume); }

void CMidiMetronomeDialog::UpdateEditSecondVolume() { WriteEdit(IDC_SECONDARY_VOLUME, m_nSecondaryVolume); }
