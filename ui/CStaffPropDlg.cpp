/*
 * Moves the settings of a staff between members and controls and keeps the two in step while the
 * user clicks. For the check boxes and the apply-to combo, TakeOverChoices reads the controls,
 * EnableControls corrects the members and greys what does not apply, and ShowChoices writes the
 * members back. The selected staff kind is one index for both the combo and StaffTypes. OnOK reads
 * everything again through UpdateData and may ask before a staff is removed.
 */
#include "ui/CStaffPropDlg.h"

#include "framework/foundation/Win32Resources.h"
#include "framework/windows/CDataExchange.h"
#include "services/CGProperties.h"
#include "ui/CCheckedMessageBox.h"
#include "ui/CCustTabDlg.h"
#include "ui/CDrumSetDlg.h"

namespace {
// Ask before removing a staff from the laid-out lines (application
// preference, a check box of the editing preferences).
const UINT kPrefAskBeforeRemoving = 1063;
const UINT IDS_REMOVE_STAFF_QUESTION = 52037;
const UINT IDS_DONT_ASK_AGAIN = 124;
const int kMinBars = 1, kMaxBars = 20;
}  // namespace

// The order must match the entries of combo IDC_TYPE, whose selection is used as the index here.
// The entry with -1 lines has to stay at kCustomEntry, which EnableControls compares with.
const StaffTypeData CStaffPropDlg::StaffTypes[CStaffPropDlg::kTypeCount] = {
    {5, 32768, 0, StaffTypeData::normal},      {6, 32767, 0, StaffTypeData::tablature},
    {5, 32768, 0, StaffTypeData::tablature},   {4, 32769, 0, StaffTypeData::tablature},
    {-1, 32769, 0, StaffTypeData::tablature},  {1, 32772, 0, StaffTypeData::percussion},
    {3, 32770, 2, StaffTypeData::percussion},  {3, 32770, 0, StaffTypeData::percussion},
    {4, 32769, 0, StaffTypeData::percussion},  {5, 32768, 0, StaffTypeData::percussion},
};

BEGIN_MESSAGE_MAP(CStaffPropDlg, CDialog)
  ON_COMMAND(CStaffPropDlg::IDC_VISIBILITY, OnVisibility)
  ON_COMMAND(CStaffPropDlg::IDC_SPACING, OnSpacing)
  ON_COMMAND(CStaffPropDlg::IDC_SET_BARS_PER_LINE, OnNumMeasures)
  ON_CONTROL(CBN_SELCHANGE, CStaffPropDlg::IDC_APPLY_TO, OnSelchangeApplyto)
  ON_CONTROL(CBN_SELCHANGE, CStaffPropDlg::IDC_TYPE, OnSelChangeStaffType)
  ON_COMMAND(CStaffPropDlg::IDC_CHANGE_TYPE, OnStaffType)
  ON_COMMAND(CStaffPropDlg::IDC_SHOW, OnShowStaff)
  ON_COMMAND(CStaffPropDlg::IDC_HIDE, OnHideStaff)
  ON_COMMAND(CStaffPropDlg::IDC_DRUM_SET, OnDrumSet)
  ON_COMMAND(CStaffPropDlg::IDC_CUSTOM_TAB, OnCustomTab)
  ON_COMMAND(CStaffPropDlg::IDC_OPEN_SPACING, OnOpenSpacing)
END_MESSAGE_MAP()

CStaffPropDlg::CStaffPropDlg(CWnd* parent) : CDialog(UINT(IDD), parent) {}

// param6 takes part in the match: 3, 32770, 0, percussion passes over entry 6, whose param6 is 2,
// and selects entry 7.
bool CStaffPropDlg::SetType(int lines, int param5, unsigned long param6, StaffTypeData::type kind) {
  for (int i = 0; i < kTypeCount; ++i) {
    const StaffTypeData& t = StaffTypes[i];
    if (t.lines == lines && t.param5 == param5 && t.param6 == param6 && t.kind == kind) {
      m_nTypeIndex = i;
      return true;
    }
  }
  return false;
}

void CStaffPropDlg::GetType(int& lines, int& param5, unsigned long& param6, StaffTypeData::type& kind) const {
  const StaffTypeData* t = SelectedType();
  lines = t->lines;
  param5 = t->param5;
  param6 = t->param6;
  kind = t->kind;
}

// An index outside the table falls back to entry 0, so callers can use the pointer without a null
// test.
const StaffTypeData* CStaffPropDlg::SelectedType() const {
  return &StaffTypes[m_nTypeIndex >= 0 && m_nTypeIndex < kTypeCount ? m_nTypeIndex : 0];
}

void CStaffPropDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // The combos have to be attached before the choices are read or written, since both helpers skip
  // a combo without a window. Reading the choices also has to come before the range check, which
  // depends on m_bBarsPerLine.
  DDX_Control(pDX, IDC_APPLY_TO, m_applyTo);
  DDX_Control(pDX, IDC_TYPE, m_type);
  DDX_Control(pDX, IDC_BARS_SPIN, m_spin);
  if (pDX->m_bSaveAndValidate)
    TakeOverChoices();
  else
    ShowChoices();
  // The name is only shown.
  if (!pDX->m_bSaveAndValidate) DDX_Text(pDX, IDC_NAME, m_strName);
  // The number is used, and so checked, only when bars per line is set.
  DDX_Text(pDX, IDC_BARS_PER_LINE, m_nBarsPerLine);
  if (m_bBarsPerLine) DDV_MinMaxInt(pDX, m_nBarsPerLine, kMinBars, kMaxBars);
}

void CStaffPropDlg::TakeOverChoices() {
  if (GetSafeHwnd() == nullptr) return;
  // A combo without a selection answers -1; the member then keeps its value and stays usable as an
  // index.
  if (m_applyTo.GetSafeHwnd() != nullptr && m_applyTo.GetCurSel() >= 0) m_nApplyTo = m_applyTo.GetCurSel();
  if (m_type.GetSafeHwnd() != nullptr && m_type.GetCurSel() >= 0) m_nTypeIndex = m_type.GetCurSel();
  m_bVisibility = IsDlgButtonChecked(IDC_VISIBILITY) != 0;
  // The hide radio is not read: OnShowStaff, OnHideStaff and ShowChoices keep the two opposite.
  m_bShow = IsDlgButtonChecked(IDC_SHOW) != 0;
  m_bSpacing = IsDlgButtonChecked(IDC_SPACING) != 0;
  m_bBarsPerLine = IsDlgButtonChecked(IDC_SET_BARS_PER_LINE) != 0;
  m_bChangeType = IsDlgButtonChecked(IDC_CHANGE_TYPE) != 0;
  m_bRebuildTablature = IsDlgButtonChecked(IDC_REBUILD_TABLATURE) != 0;
}

void CStaffPropDlg::ShowChoices() {
  if (GetSafeHwnd() == nullptr) return;
  if (m_applyTo.GetSafeHwnd() != nullptr) m_applyTo.SetCurSel(m_nApplyTo);
  if (m_type.GetSafeHwnd() != nullptr) m_type.SetCurSel(m_nTypeIndex);
  CheckDlgButton(IDC_VISIBILITY, m_bVisibility ? 1 : 0);
  CheckDlgButton(IDC_SHOW, m_bShow ? 1 : 0);
  CheckDlgButton(IDC_HIDE, m_bShow ? 0 : 1);
  CheckDlgButton(IDC_SPACING, m_bSpacing ? 1 : 0);
  CheckDlgButton(IDC_SET_BARS_PER_LINE, m_bBarsPerLine ? 1 : 0);
  CheckDlgButton(IDC_CHANGE_TYPE, m_bChangeType ? 1 : 0);
  CheckDlgButton(IDC_REBUILD_TABLATURE, m_bRebuildTablature ? 1 : 0);
}

BOOL CStaffPropDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_spin.GetSafeHwnd() != nullptr) {
    m_spin.SetRange(kMinBars, kMaxBars);
    m_spin.SetBuddy(GetDlgItem(IDC_BARS_PER_LINE));
  }
  // Taken once, before the user can pick another kind: EnableControls offers the rebuild only for
  // a staff that opened as tablature and stays one.
  m_bWasTablature = SelectedType()->kind == StaffTypeData::tablature;
  EnableControls();
  return TRUE;
}

void CStaffPropDlg::EnableControls() {
  // Removal is not offered for all staves, so a pending hide is turned back into show. Both radios
  // are set here as well, because some callers, such as OnInitDialog, do not run ShowChoices
  // afterwards.
  if (m_bVisibility && m_nApplyTo == 0 && !m_bShow) {
    m_bShow = TRUE;
    CheckDlgButton(IDC_SHOW, 1);
    CheckDlgButton(IDC_HIDE, 0);
  }
  const StaffTypeData* type = SelectedType();
  const auto enable = [this](int id, bool on) {
    if (CWnd* item = GetDlgItem(id)) item->EnableWindow(on ? TRUE : FALSE);
  };
  enable(IDC_SPACING, m_bEnableSpacing != 0);
  enable(IDC_SHOW, m_bVisibility != 0);
  enable(IDC_HIDE, m_bVisibility && m_nApplyTo != 0);
  enable(IDC_BARS_PER_LINE, m_bBarsPerLine != 0);
  enable(IDC_BARS_SPIN, m_bBarsPerLine != 0);
  enable(IDC_TYPE, m_bChangeType != 0);
  enable(IDC_REBUILD_TABLATURE, m_bChangeType && m_bWasTablature && type->kind == StaffTypeData::tablature);
  // Does not wait for the change-type box, so the map can be edited while the staff kind is left
  // alone.
  enable(IDC_DRUM_SET, type->kind == StaffTypeData::percussion);
  enable(IDC_CUSTOM_TAB, m_bChangeType && m_nTypeIndex == kCustomEntry);
}

void CStaffPropDlg::OnVisibility() {
  TakeOverChoices();
  EnableControls();
  ShowChoices();
}

void CStaffPropDlg::OnSpacing() { OnVisibility(); }

void CStaffPropDlg::OnNumMeasures() { OnVisibility(); }

void CStaffPropDlg::OnStaffType() {
  OnVisibility();
  OnSelChangeStaffType();
}

// Until the user has picked a stretch, a change of kind goes to entry 1, this staff in the whole
// score; a stretch picked by hand is kept. The member is set after TakeOverChoices, which would
// otherwise read the old combo position over it.
void CStaffPropDlg::OnSelChangeStaffType() {
  TakeOverChoices();
  if (!m_bApplyToChosen) {
    m_nApplyTo = 1;
    if (m_applyTo.GetSafeHwnd() != nullptr) m_applyTo.SetCurSel(m_nApplyTo);
  }
  EnableControls();
}

void CStaffPropDlg::OnSelchangeApplyto() {
  m_bApplyToChosen = TRUE;
  TakeOverChoices();
  // EnableControls makes this correction only while the visibility box is set; doing it here too
  // means that ticking the box later starts from show.
  if (m_nApplyTo == 0) m_bShow = TRUE;
  EnableControls();
  ShowChoices();
}

void CStaffPropDlg::OnShowStaff() {
  CheckDlgButton(IDC_SHOW, 1);
  CheckDlgButton(IDC_HIDE, 0);
  m_bShow = TRUE;
}

void CStaffPropDlg::OnHideStaff() {
  CheckDlgButton(IDC_HIDE, 1);
  CheckDlgButton(IDC_SHOW, 0);
  m_bShow = FALSE;
}

// The percussion kind of 3 lines with mask 2 opens the editor for 2 lines, the one with mask 0 for
// 3. The map and its changed flag are touched only when the editor was accepted.
void CStaffPropDlg::OnDrumSet() {
  TakeOverChoices();
  const StaffTypeData* type = SelectedType();
  if (type->kind != StaffTypeData::percussion) return;
  // A hidden line does not count as a line of the map.
  const int lines = type->lines - (type->param6 != 0 ? 1 : 0);
  CDrumSet copy = m_drumSet;
  if (!EditDrumSet(copy, lines)) return;
  m_drumSet = copy;
  m_bDrumSetChanged = TRUE;
}

void CStaffPropDlg::OnCustomTab() {
  TakeOverChoices();
  if (SelectedType()->kind != StaffTypeData::tablature) return;
  CCustTabDlgData copy = m_customTab;
  if (EditCustomStrings(copy)) m_customTab = copy;
}

// Ends without UpdateData, so the bar count is not checked and the removal question is not asked.
void CStaffPropDlg::OnOpenSpacing() { EndDialog(IDC_OPEN_SPACING); }

bool CStaffPropDlg::EditDrumSet(CDrumSet& map, int lines) {
  CDrumSetDlg dialog(this);
  dialog.m_resultMap = map;
  dialog.m_nLines = lines;
  if (dialog.DoModal() != IDOK) return false;
  map = dialog.m_resultMap;
  return true;
}

bool CStaffPropDlg::EditCustomStrings(CCustTabDlgData& strings) {
  CCustTabDlg dialog(this);
  dialog.m_data = strings;
  if (dialog.DoModal() != IDOK) return false;
  strings = dialog.m_data;
  return true;
}

void CStaffPropDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  if (m_bVisibility && !m_bShow && g_Properties->GetPropertyValue_bool(kPrefAskBeforeRemoving)) {
    bool dontAsk = false;
    const int answer = AskBeforeRemoving(dontAsk);
    // Stored before the answer is looked at, so it also holds after No, which returns to the open
    // dialog.
    if (dontAsk) g_Properties->SetPropertyValue_bool(kPrefAskBeforeRemoving, false);
    if (answer != IDYES) return;
  }
  EndDialog(IDOK);
}

int CStaffPropDlg::AskBeforeRemoving(bool& dontAskAgain) {
  CCheckedMessageBox box(this);
  const int answer = int(box.DoMessageBox(CCheckedMessageBox::kAppTitleId, IDS_REMOVE_STAFF_QUESTION,
                                          IDS_DONT_ASK_AGAIN, MB_YESNO | MB_ICONINFORMATION, 0));
  dontAskAgain = box.m_nChecked != 0;
  return answer;
}
