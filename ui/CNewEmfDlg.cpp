/*
 * Collects the setup of a new score or an inserted part in m_Setup, m_SystemSetup, m_Page and
 * m_PageTemplates. DoModal and DoPartModal set m_nMode before the dialog runs, and OnInitDialog
 * then prepares the type list, loads a template and shows its values. Choosing another type loads
 * that template through SetDefaults; for the custom type the six numbers come from hidden
 * preferences, which OnOK writes. In insert-part mode the list is shortened, so a list position
 * must pass through MapEntryToType before it serves as a template number.
 */
#include "ui/CNewEmfDlg.h"

#include "framework/windows/CDataExchange.h"
#include "score-model/structure/CScore.h"
#include "services/CGProperties.h"
#include "ui/CTempoDlg.h"
#include "ui/NewScorePageSetup.h"

namespace {

// Hidden application preferences: the last chosen entry and the custom
// type's staves, lines, bars per line, staff distance, system distance and
// line distance.
const UINT kPrefScoreType = 224;
const UINT kPrefStaves = 225;
const UINT kPrefLines = 226;
const UINT kPrefBars = 230;
const UINT kPrefStaffDistance = 227;
const UINT kPrefSystemDistance = 228;
const UINT kPrefLineDistance = 229;

const UINT kIdInsertPartPrompt = 42;
const UINT kIdInsertPartTitle = 43;
const int kCustom = CScoreSetup::kCustomType;
const int kPrefixLength = 6;

int Pref(UINT id) { return g_Properties->GetHiddenPropertyValue_int(id); }

}  // namespace

BEGIN_MESSAGE_MAP(CNewEmfDlg, CDialog)
  ON_CONTROL(CBN_SELCHANGE, CNewEmfDlg::IDC_SCORE_TYPE, OnSelChangeScoreType)
  ON_COMMAND(CNewEmfDlg::IDC_PAGE_SETUP, OnPageSetup)
  ON_COMMAND(CNewEmfDlg::IDC_TEMPO, OnTempo)
END_MESSAGE_MAP()

CNewEmfDlg::CNewEmfDlg(CWnd* parent) : CDialog(UINT(IDD), parent) {
  // The six numbers start at the lower limits that DoDataExchange checks, so they pass validation
  // untouched.
  m_Setup.m_nStaves = 1;
  m_Setup.m_nLines = 1;
  m_Setup.m_nBarsPerLine = 1;
  m_Setup.m_nStaffDistance = 72;
  m_Setup.m_nSystemDistance = 120;
  m_Setup.m_nLineDistance = 18;
  m_PageTemplates.SetDefault();
}

INT_PTR CNewEmfDlg::DoModal() {
  // Set before the dialog runs, because OnInitDialog branches on it.
  m_nMode = 1;
  return CDialog::DoModal();
}

INT_PTR CNewEmfDlg::DoPartModal(CScore* score) {
  m_nMode = 0;
  if (score != nullptr) {
    m_Setup.m_strTitle = score->GetTitle();
    m_Setup.m_strComposer = score->GetComposer();
  }
  return CDialog::DoModal();
}

void CNewEmfDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SCORE_TYPE, m_ScoreType);
  DDX_Control(pDX, IDC_SPIN_LINE_DISTANCE, m_SpinLineDistance);
  DDX_Control(pDX, IDC_SPIN_STAVES, m_SpinStaves);
  DDX_Control(pDX, IDC_SPIN_LINES, m_SpinLines);
  DDX_Control(pDX, IDC_SPIN_BARS, m_SpinBars);
  DDX_Control(pDX, IDC_SPIN_STAFF_DISTANCE, m_SpinStaffDistance);
  DDX_Control(pDX, IDC_SPIN_SYSTEM_DISTANCE, m_SpinSystemDistance);
  // This field travels as the combo's list position, which in insert-part mode is not the template
  // number.
  DDX_CBIndex(pDX, IDC_SCORE_TYPE, m_Setup.m_nScoreType);
  DDX_Text(pDX, IDC_TITLE, m_Setup.m_strTitle);
  DDX_Text(pDX, IDC_COMPOSER, m_Setup.m_strComposer);
  DDX_Text(pDX, IDC_PART_NAME, m_Setup.m_strPartName);
  DDX_Check(pDX, IDC_SET_CLEFS, m_Setup.m_bSetClefs);
  DDX_Check(pDX, IDC_PART_PARAM0, m_Setup.m_nPartParam0);
  DDX_Check(pDX, IDC_PART_PARAM1, m_Setup.m_nPartParam1);
  DDX_Text(pDX, IDC_STAVES, m_Setup.m_nStaves);
  // Each range check directly follows its own DDX_Text, so a failure points at that edit. The
  // limits must agree with the spin ranges in OnInitDialog.
  DDV_MinMaxInt(pDX, m_Setup.m_nStaves, 1, kMaxStaves);
  DDX_Text(pDX, IDC_LINES, m_Setup.m_nLines);
  DDV_MinMaxInt(pDX, m_Setup.m_nLines, 1, 32);
  DDX_Text(pDX, IDC_BARS, m_Setup.m_nBarsPerLine);
  DDV_MinMaxInt(pDX, m_Setup.m_nBarsPerLine, 1, 16);
  DDX_Text(pDX, IDC_STAFF_DISTANCE, m_Setup.m_nStaffDistance);
  DDV_MinMaxInt(pDX, m_Setup.m_nStaffDistance, 72, 720);
  DDX_Text(pDX, IDC_SYSTEM_DISTANCE, m_Setup.m_nSystemDistance);
  DDV_MinMaxInt(pDX, m_Setup.m_nSystemDistance, 120, 1200);
  DDX_Text(pDX, IDC_LINE_DISTANCE, m_Setup.m_nLineDistance);
  DDV_MinMaxInt(pDX, m_Setup.m_nLineDistance, 18, 180);
}

// Reads back the six numbers that OnOK stores when the custom type is confirmed.
void CNewEmfDlg::RestoreCustomValues() {
  m_Setup.m_nStaves = Pref(kPrefStaves);
  m_Setup.m_nLines = Pref(kPrefLines);
  m_Setup.m_nBarsPerLine = Pref(kPrefBars);
  m_Setup.m_nStaffDistance = Pref(kPrefStaffDistance);
  m_Setup.m_nSystemDistance = Pref(kPrefSystemDistance);
  m_Setup.m_nLineDistance = Pref(kPrefLineDistance);
}

BOOL CNewEmfDlg::OnInitDialog() {
  m_Setup.m_nScoreType = Pref(kPrefScoreType);
  if (m_Setup.m_nScoreType == kCustom) RestoreCustomValues();
  // Subclasses the controls; the values are shown again at the end.
  const int remembered = m_Setup.m_nScoreType;
  // The base call transfers data while the list still holds its raw entries; it gets position 0,
  // and the remembered type is put back afterwards.
  m_Setup.m_nScoreType = 0;
  CDialog::OnInitDialog();
  m_Setup.m_nScoreType = remembered;

  // The list: prefixes read and taken off, entries numbered 0 dropped.
  for (int i = m_ScoreType.GetCount() - 1; i >= 0; --i) {
    CString text;
    m_ScoreType.GetLBText(i, text);
    if (i < kEntries) m_Insertable[i] = text.GetLength() > 1 && text[1] == '+';
    // "x+03: Piano" is insertable, has number 0 * 10 + 3 = 3 and shows as "Piano". Text shorter
    // than four characters counts as number 0 and is dropped.
    const int number = text.GetLength() >= 4 ? (text[2] - '0') * 10 + (text[3] - '0') : 0;
    m_ScoreType.DeleteString(UINT(i));
    if (number != 0) m_ScoreType.InsertString(i, text.GetLength() > kPrefixLength ? text.Mid(kPrefixLength) : CString());
  }

  // The page must be known before a template is loaded, since LoadTemplate takes its form. The
  // form is kept and the orientation set to portrait.
  m_Page = m_PageTemplates.GetPageAtPosition(PAGE_POSITION_NORMAL);
  m_Page.SetValues(m_Page.m_form, PAGE_PORTRAIT);

  struct Pair {
    CSpinButtonCtrl* spin;
    int edit;
    int low, high;
  };
  const Pair pairs[] = {
      {&m_SpinStaves, IDC_STAVES, 1, kMaxStaves},
      {&m_SpinLines, IDC_LINES, 1, 32},
      {&m_SpinBars, IDC_BARS, 1, 16},
      {&m_SpinStaffDistance, IDC_STAFF_DISTANCE, 72, 720},
      {&m_SpinSystemDistance, IDC_SYSTEM_DISTANCE, 120, 1200},
      {&m_SpinLineDistance, IDC_LINE_DISTANCE, 18, 180},
  };
  for (const Pair& p : pairs)
    if (p.spin->GetSafeHwnd() != nullptr) p.spin->SetBuddy(GetDlgItem(p.edit));

  // A remembered type above 10 becomes 8; new-score mode then falls back to 0 if the list has no
  // such entry.
  if (m_Setup.m_nScoreType > kCustom) m_Setup.m_nScoreType = 8;
  if (m_nMode == 1) {
    if (m_Setup.m_nScoreType < 0 || m_Setup.m_nScoreType >= m_ScoreType.GetCount()) m_Setup.m_nScoreType = 0;
  } else {
    m_Setup.m_nScoreType = 0;
    SetScoreCombo();
  }
  m_ScoreType.SetCurSel(m_Setup.m_nScoreType);

  // The custom type skips SetDefaults, which would overwrite the numbers just restored from the
  // preferences with those of the template. The system setup is still loaded, as OnOK fills in
  // only part of it.
  if (m_nMode == 1 && m_Setup.m_nScoreType == kCustom) {
    m_SystemSetup.LoadTemplate(m_Templates, kCustom, m_Page.m_form);
    EnableCustomFields(true);
  } else {
    const int type = m_nMode == 1 ? m_Setup.m_nScoreType : MapEntryToType(0);
    if (m_nMode == 0 && type == kCustom) {
      m_SystemSetup.LoadTemplate(m_Templates, kCustom, m_Page.m_form);
      EnableCustomFields(true);
    } else {
      SetDefaults(type, 1);
    }
  }

  for (const Pair& p : pairs)
    if (p.spin->GetSafeHwnd() != nullptr) p.spin->SetRange32(p.low, p.high);

  if (m_nMode == 0) {
    for (int id : {int(IDC_TITLE), int(IDC_COMPOSER), int(IDC_TEMPO)})
      if (CWnd* w = GetDlgItem(id)) w->EnableWindow(FALSE);
    CString title, prompt;
    title.LoadString(kIdInsertPartTitle);
    prompt.LoadString(kIdInsertPartPrompt);
    SetWindowText(title);
    SetDlgItemText(IDC_STATIC_MODE, prompt);
  }
  // The list entry shown is the one chosen, whatever the type maps to.
  const int entry = m_ScoreType.GetCurSel();
  const int type = m_Setup.m_nScoreType;
  // UpdateData selects the combo entry by m_nScoreType, so the field holds the list position
  // during the transfer and gets the type back after it.
  m_Setup.m_nScoreType = entry < 0 ? 0 : entry;
  UpdateData(FALSE);
  m_Setup.m_nScoreType = type;
  return TRUE;
}

void CNewEmfDlg::EnableCustomFields(bool enable) {
  // Relies on the control numbers running without gaps: edits 1152 to 1157, spins 1168 to 1173.
  for (int id = IDC_STAVES; id <= IDC_BARS; ++id)
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(enable);
  for (int id = IDC_SPIN_STAVES; id <= IDC_SPIN_BARS; ++id)
    if (CWnd* w = GetDlgItem(id)) w->EnableWindow(enable);
  if (CWnd* w = GetDlgItem(IDC_SET_CLEFS)) w->EnableWindow(enable);
}

void CNewEmfDlg::SetDefaults(int type, int force) {
  if (type != kCustom || force != 0) {
    m_SystemSetup.LoadTemplate(m_Templates, type, m_Page.m_form);
    const int staves = m_SystemSetup.m_nStaves;
    m_Setup.m_nLines = m_SystemSetup.m_nLines;
    m_Setup.m_nStaves = staves;
    m_Setup.m_nBarsPerLine = m_SystemSetup.m_nBarsPerLine;
    m_Setup.m_nStaffDistance = m_SystemSetup.m_Staves[0].distanceBelow;
    // The last staff's distance below leads to the next system, so it is the system distance: with
    // 3 staves, index 2. With one staff both distances come from the same record, and a count of 0
    // reads index 0.
    m_Setup.m_nSystemDistance = m_SystemSetup.m_Staves[staves > 0 ? staves - 1 : 0].distanceBelow;
    m_Setup.m_nLineDistance = m_SystemSetup.m_Staves[0].lineDistance;
    for (int i = 0; i < staves && i < CScoreSetup::kMaxStaves; ++i) {
      m_Setup.m_Clefs[i] = m_SystemSetup.m_Staves[i].clef;
      m_Setup.m_KeySignatures[i] = m_SystemSetup.m_Staves[i].keySignature;
    }
  }
  EnableCustomFields(type == kCustom);
}

// Trims the list to kEntries first, because m_Insertable has no flags beyond that, then deletes
// backwards so the remaining positions still match their flags.
void CNewEmfDlg::SetScoreCombo() {
  while (m_ScoreType.GetCount() > kEntries) m_ScoreType.DeleteString(UINT(m_ScoreType.GetCount() - 1));
  for (int i = m_ScoreType.GetCount() - 1; i >= 0; --i)
    if (!m_Insertable[i]) m_ScoreType.DeleteString(UINT(i));
  m_ScoreType.SetCurSel(0);
}

// Finds the flagged template at position entry: with flags at 0, 3 and 5, entry 1 gives 3. Without
// any flag the result is 0; a position past the last flagged one comes back unchanged.
int CNewEmfDlg::MapEntryToType(int entry) const {
  int count = 0;
  for (int i = 0; i < kEntries; ++i)
    if (m_Insertable[i] && count++ == entry) return i;
  if (count == 0) return 0;
  return entry;
}

void CNewEmfDlg::OnSelChangeScoreType() {
  // If a typed number fails its range check, neither the preference nor the setup changes.
  if (!UpdateData(TRUE)) return;
  const int entry = m_Setup.m_nScoreType;
  g_Properties->SetHiddenPropertyValue_int(kPrefScoreType, entry);
  const int type = m_nMode == 0 ? MapEntryToType(entry) : entry;
  // With force 0 the custom type loads no template and only has its fields enabled; its numbers
  // then come from the preferences.
  SetDefaults(type, 0);
  if (entry == kCustom) RestoreCustomValues();
  UpdateData(FALSE);
}

void CNewEmfDlg::OnTempo() {
  CTempoDlg dlg(this);
  dlg.m_nBase = m_Setup.m_nTempoDuration;
  dlg.m_nDots = m_Setup.m_nTempoDots;
  dlg.m_nBPM = m_Setup.m_nTempoValue;
  // The tempo dialog works on its own fields, so Cancel leaves the setup as it was.
  if (dlg.DoModal() == IDCANCEL) return;
  m_Setup.m_nTempoDuration = dlg.m_nBase;
  m_Setup.m_nTempoDots = dlg.m_nDots;
  m_Setup.m_nTempoValue = dlg.m_nBPM;
}

void CNewEmfDlg::OnPageSetup() {
  // Page setup gets copies, and both are taken over together only when it is accepted.
  CPageInfoManager copy = m_PageTemplates;
  CPageInfo page = m_Page;
  if (!RunNewScorePageSetup(page, copy)) return;
  m_PageTemplates = copy;
  m_Page = page;
}

void CNewEmfDlg::OnOK() {
  if (!UpdateData(TRUE)) return;
  // Raised before the staves and preferences are written, so both get the same value: staff
  // distance 300 with system distance 120 gives 300 for both.
  if (m_Setup.m_nSystemDistance < m_Setup.m_nStaffDistance) m_Setup.m_nSystemDistance = m_Setup.m_nStaffDistance;
  const int type = m_nMode == 0 ? MapEntryToType(m_Setup.m_nScoreType) : m_Setup.m_nScoreType;
  // Other types keep the system setup as SetDefaults loaded it; only the custom layout is written
  // over it and remembered.
  if (type == kCustom) {
    const int staves = m_Setup.m_nStaves;
    m_SystemSetup.m_nStaves = static_cast<uint16_t>(staves);
    m_SystemSetup.m_nLines = static_cast<uint16_t>(m_Setup.m_nLines);
    // With 3 staves, staff distance 100 and system distance 200, staves 0 and 1 get 100 and staff
    // 2 gets 200.
    for (int i = 0; i < staves && i < CSystemSetup::kMaxStaves; ++i) {
      m_SystemSetup.m_Staves[i].distanceBelow =
          static_cast<uint16_t>(i < staves - 1 ? m_Setup.m_nStaffDistance : m_Setup.m_nSystemDistance);
      m_SystemSetup.m_Staves[i].templateIndex = static_cast<uint8_t>(i);
    }
    g_Properties->SetHiddenPropertyValue_int(kPrefStaves, m_Setup.m_nStaves);
    g_Properties->SetHiddenPropertyValue_int(kPrefLines, m_Setup.m_nLines);
    g_Properties->SetHiddenPropertyValue_int(kPrefBars, m_Setup.m_nBarsPerLine);
    g_Properties->SetHiddenPropertyValue_int(kPrefStaffDistance, m_Setup.m_nStaffDistance);
    g_Properties->SetHiddenPropertyValue_int(kPrefSystemDistance, m_Setup.m_nSystemDistance);
    g_Properties->SetHiddenPropertyValue_int(kPrefLineDistance, m_Setup.m_nLineDistance);
  }
  // Callers get the template number instead of the position in the shortened list.
  if (m_nMode == 0) m_Setup.m_nScoreType = type;
  EndDialog(IDOK);
}
