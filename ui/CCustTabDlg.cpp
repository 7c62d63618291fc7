/*
 * Edits a tuning, a number of strings with one pitch each, and shows the name of the stored
 * template it equals. Templates come from two text files, the built-in one and the user's, into a
 * map keyed by the displayed name; only the user's are written back. The dialog works on m_data,
 * which data exchange moves to and from the controls, so the controls must be read before a name
 * is looked up. m_bInitialized keeps the dialog's own writes to the count field from being handled
 * as edits.
 */
#include "ui/CCustTabDlg.h"

#include <algorithm>
#include <fstream>

#include "framework/foundation/CException.h"
#include "framework/foundation/CMirrorFile.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CEdit.h"
#include "midi/model/CMidiNote.h"
#include "services/PathUtils.h"

namespace {
const char kTabTemplatesFile[] = "tab_templates.dat";
// The pitch lists run downwards from here, so pitch and list index convert both ways by
// subtraction: pitch 64 is index 63.
const int kTopPitch = 127;

// Names are stored with underscores because reading a word from the file stops at a space.
std::string Displayed(std::string name) {
  std::replace(name.begin(), name.end(), '_', ' ');
  return name;
}
}  // namespace

std::string CCustTabTemplates::UserFile() { return GetDefaultUserDir(kTabTemplatesFile).GetString(); }

std::string CCustTabTemplates::BuiltInFile() { return std::string(GetResourceDir().GetString()) + kTabTemplatesFile; }

// The user's file is read second, so a tuning of the same displayed name replaces the built-in
// one. A file that cannot be opened adds nothing.
void CCustTabTemplates::Load() {
  clear();
  LoadFromFile(BuiltInFile().c_str(), true);
  LoadFromFile(UserFile().c_str(), false);
}

// An entry is a name, a count and that many pitches, separated by white space: "My_Tuning 4 43 38
// 33 28" is listed as "My Tuning". A broken entry ends the reading, and those before it are kept.
void CCustTabTemplates::LoadFromFile(const char* path, bool builtIn) {
  std::ifstream in(path);
  while (in) {
    CCustTabTemplate t;
    in >> t.name;
    // This is also the normal end: after the last entry no further name can be read.
    if (t.name.empty()) break;
    in >> t.count;
    // A count the dialog cannot show ends the file's reading.
    if (!in || t.count < 1 || t.count > CCustTabDlgData::kMaxStrings) break;
    t.pitches.resize(size_t(t.count));
    for (int& pitch : t.pitches) in >> pitch;
    if (!in) break;
    t.builtIn = builtIn;
    (*this)[Displayed(t.name)] = t;
  }
}

void CCustTabTemplates::Save() const {
  CreateDirectoryRecursively(GetDefaultUserDir(""));
  std::string text;
  for (const auto& [shown, t] : *this) {
    // Built-in tunings come from their own file at each load; writing them here would turn them
    // into the user's.
    if (t.builtIn) continue;
    text += t.name + " " + std::to_string(t.count);
    for (int i = 0; i < t.count && i < int(t.pitches.size()); ++i) text += " " + std::to_string(t.pitches[size_t(i)]);
    text += "\n";
  }
  // The user's tunings are replaced only by a complete file: a save that
  // fails half way leaves the old file as it was.
  CMirrorFile file(true);
  if (!file.Open(UserFile().c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary)) return;
  try {
    file.Write(text.data(), UINT(text.size()));
    // Closing can still fail, so it stays inside the try, where a failure leads to Abort.
    file.Close();
  } catch (CException* e) {
    e->Delete();
    file.Abort();
  }
}

// Gives the first template with the same count and the same pitches in the same order, or an empty
// string, which blanks the name field. Pitches of strings beyond the count play no part.
std::string CCustTabTemplates::Match(const CCustTabDlgData& strings) const {
  for (const auto& [shown, t] : *this) {
    if (t.count != strings.m_nStrings || int(t.pitches.size()) < t.count) continue;
    bool same = true;
    for (int i = 0; i < t.count && same; ++i) same = t.pitches[size_t(i)] == strings.m_nPitches[i];
    if (same) return shown;
  }
  return std::string();
}

BEGIN_MESSAGE_MAP(CCustTabDlg, CDialog)
  ON_WM_TIMER()
  ON_CONTROL(EN_CHANGE, CCustTabDlg::IDC_STRINGS, OnEnChangeNumStrings)
  ON_COMMAND(CCustTabDlg::IDC_LOAD_TEMPLATE, OnBnClickedLoadTemplate)
  ON_COMMAND(CCustTabDlg::IDC_SAVE_TEMPLATE, OnBnClickedSaveAsTemplate)
  ON_CONTROL(CBN_SELCHANGE, CCustTabDlg::IDC_FIRST_STRING + 0, OnCbnSelchangeCmbString1)
  ON_CONTROL(CBN_SELCHANGE, CCustTabDlg::IDC_FIRST_STRING + 1, OnCbnSelchangeCmbString1)
  ON_CONTROL(CBN_SELCHANGE, CCustTabDlg::IDC_FIRST_STRING + 2, OnCbnSelchangeCmbString1)
  ON_CONTROL(CBN_SELCHANGE, CCustTabDlg::IDC_FIRST_STRING + 3, OnCbnSelchangeCmbString1)
  ON_CONTROL(CBN_SELCHANGE, CCustTabDlg::IDC_FIRST_STRING + 4, OnCbnSelchangeCmbString1)
  ON_CONTROL(CBN_SELCHANGE, CCustTabDlg::IDC_FIRST_STRING + 5, OnCbnSelchangeCmbString1)
  ON_CONTROL(CBN_SELCHANGE, CCustTabDlg::IDC_FIRST_STRING + 6, OnCbnSelchangeCmbString1)
  ON_CONTROL(CBN_SELCHANGE, CCustTabDlg::IDC_FIRST_STRING + 7, OnCbnSelchangeCmbString1)
  ON_CONTROL(CBN_SELCHANGE, CCustTabDlg::IDC_FIRST_STRING + 8, OnCbnSelchangeCmbString1)
  ON_CONTROL(CBN_SELCHANGE, CCustTabDlg::IDC_FIRST_STRING + 9, OnCbnSelchangeCmbString1)
  ON_CONTROL(CBN_SELCHANGE, CCustTabDlg::IDC_FIRST_STRING + 10, OnCbnSelchangeCmbString1)
  ON_CONTROL(CBN_SELCHANGE, CCustTabDlg::IDC_FIRST_STRING + 11, OnCbnSelchangeCmbString1)
  ON_CONTROL(CBN_SELCHANGE, CCustTabDlg::IDC_FIRST_STRING + 12, OnCbnSelchangeCmbString1)
  ON_CONTROL(CBN_SELCHANGE, CCustTabDlg::IDC_FIRST_STRING + 13, OnCbnSelchangeCmbString1)
  ON_CONTROL(CBN_SELCHANGE, CCustTabDlg::IDC_FIRST_STRING + 14, OnCbnSelchangeCmbString1)
  ON_CONTROL(CBN_SELCHANGE, CCustTabDlg::IDC_FIRST_STRING + 15, OnCbnSelchangeCmbString1)
  ON_CONTROL(CBN_SELCHANGE, CCustTabDlg::IDC_FIRST_STRING + 16, OnCbnSelchangeCmbString1)
  ON_CONTROL(CBN_SELCHANGE, CCustTabDlg::IDC_FIRST_STRING + 17, OnCbnSelchangeCmbString1)
  ON_CONTROL(CBN_SELCHANGE, CCustTabDlg::IDC_FIRST_STRING + 18, OnCbnSelchangeCmbString1)
  ON_CONTROL(CBN_SELCHANGE, CCustTabDlg::IDC_FIRST_STRING + 19, OnCbnSelchangeCmbString1)
END_MESSAGE_MAP()

CCustTabDlg::CCustTabDlg(CWnd* pParent) : CDialog(UINT(IDD), pParent) {}

void CCustTabDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_STRINGS_SPIN, m_spin);
  for (int i = 0; i < CCustTabDlgData::kMaxStrings; ++i) {
    DDX_Control(pDX, IDC_FIRST_STRING + i, m_strings[i]);
    int index = kTopPitch - m_data.m_nPitches[i];
    DDX_CBIndex(pDX, IDC_FIRST_STRING + i, index);
    // An index of -1 means nothing is selected, and the string then keeps its former pitch.
    if (pDX->m_bSaveAndValidate && index >= 0) m_data.m_nPitches[i] = kTopPitch - index;
  }
  DDX_Text(pDX, IDC_STRINGS, m_data.m_nStrings);
  // The dialog has rows for 20 strings.
  m_data.m_nStrings = std::clamp(m_data.m_nStrings, 1, int(CCustTabDlgData::kMaxStrings));
}

BOOL CCustTabDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_spin.GetSafeHwnd() != nullptr) m_spin.SetBuddy(GetDlgItem(IDC_STRINGS));
  for (CComboBox& combo : m_strings) {
    if (combo.GetSafeHwnd() == nullptr) continue;
    combo.ResetContent();
    // The order must stay downwards from kTopPitch, as DoDataExchange takes the index for the
    // distance from it.
    for (int pitch = kTopPitch; pitch >= 0; --pitch) combo.AddString(CMidiNote::GetReadableNote(pitch));
  }
  if (m_spin.GetSafeHwnd() != nullptr) m_spin.SetRange(1, CCustTabDlgData::kMaxStrings);
  m_templates.Load();
  // Emptying the lists dropped their selections; the exchange in here selects the pitches again,
  // so it has to follow the filling.
  UpdateVisibility();
  UpdateName();
  // Set last, so that changes of the count field during set-up are ignored.
  m_bInitialized = TRUE;
  return TRUE;
}

void CCustTabDlg::UpdateVisibility() {
  // Loading the count into its field reports a change of it again.
  const BOOL initialized = m_bInitialized;
  // The former value is put back afterwards rather than TRUE, because OnInitDialog calls this
  // while the flag must stay off. Hidden rows keep their pitches and show them again when the
  // count grows.
  m_bInitialized = FALSE;
  for (int i = 0; i < CCustTabDlgData::kMaxStrings; ++i) {
    const int show = i < m_data.m_nStrings ? SW_SHOW : SW_HIDE;
    if (CWnd* combo = GetDlgItem(IDC_FIRST_STRING + i)) combo->ShowWindow(show);
    if (CWnd* label = GetDlgItem(IDC_FIRST_LABEL + i)) label->ShowWindow(show);
  }
  UpdateData(FALSE);
  m_bInitialized = initialized;
}

void CCustTabDlg::UpdateName() { SetDlgItemText(IDC_NAME, m_templates.Match(m_data).c_str()); }

void CCustTabDlg::OnCbnSelchangeCmbString1() {
  // A run of quick changes names the tuning once, after the last one.
  KillTimer(kNameTimer);
  SetTimer(kNameTimer, kNameDelay, nullptr);
}

void CCustTabDlg::OnTimer(UINT_PTR nIDEvent) {
  if (nIDEvent == kNameTimer) {
    // A window timer repeats until it is stopped, and the name is wanted once. The pitches are
    // then read before the look-up, which compares m_data.
    KillTimer(kNameTimer);
    UpdateData(TRUE);
    UpdateName();
  }
  CDialog::OnTimer(nIDEvent);
}

// A count out of range is corrected at once: 25 is clamped to 20 by the exchange, and
// UpdateVisibility writes the 20 back into the field.
void CCustTabDlg::OnEnChangeNumStrings() {
  if (!m_bInitialized) return;
  if (!UpdateData(TRUE)) return;
  UpdateVisibility();
  UpdateName();
}

void CCustTabDlg::OnOK() {
  KillTimer(kNameTimer);
  // If the fields cannot be read, the dialog stays open.
  if (!UpdateData(TRUE)) return;
  m_bInitialized = FALSE;
  EndDialog(IDOK);
}

// Edits already read into m_data by the timer or the count field are not undone here.
void CCustTabDlg::OnCancel() {
  m_bInitialized = FALSE;
  KillTimer(kNameTimer);
  CDialog::OnCancel();
}

void CCustTabDlg::OnBnClickedLoadTemplate() {
  CCustTabLoadTemplateDlg chooser(this);
  if (chooser.DoModal() != IDOK || chooser.m_strName.IsEmpty()) return;
  // The chooser's own map is searched, since its list was filled from those keys.
  const auto found = chooser.m_templates.find(std::string(chooser.m_strName.GetString()));
  if (found == chooser.m_templates.end()) return;
  const CCustTabTemplate& chosen = found->second;
  m_data.m_nStrings = std::clamp(chosen.count, 1, int(CCustTabDlgData::kMaxStrings));
  for (int i = 0; i < m_data.m_nStrings && i < int(chosen.pitches.size()); ++i)
    m_data.m_nPitches[i] = std::clamp(chosen.pitches[size_t(i)], 0, kTopPitch);
  UpdateVisibility();
  UpdateName();
}

void CCustTabDlg::OnBnClickedSaveAsTemplate() {
  UpdateData(TRUE);
  CCustTabSaveTemplateDlg namer(this);
  if (namer.DoModal() == IDOK) {
    CCustTabTemplates stored;
    // Save rewrites the whole file, so the stored tunings are loaded first; without this the
    // user's others would be lost.
    stored.Load();
    const std::string shown = namer.m_strName.GetString();
    CCustTabTemplate t;
    t.name = shown;
    // "Drop D" is stored as "Drop_D", which reads back as one word and is displayed with the space
    // again.
    std::replace(t.name.begin(), t.name.end(), ' ', '_');
    t.count = m_data.m_nStrings;
    t.pitches.assign(m_data.m_nPitches, m_data.m_nPitches + m_data.m_nStrings);
    t.builtIn = false;
    // An entry of the same name is replaced, even a built-in one, and counts as the user's from
    // then on.
    stored[shown] = t;
    stored.Save();
  }
  // Loaded again so that later look-ups of the name find the new tuning.
  m_templates.Load();
}

BOOL CCustTabLoadTemplateDlg::OnInitDialog() {
  // Kept in a member because the caller looks the chosen name up after the dialog has closed.
  m_templates.Load();
  CLoadTemplateDlg::OnInitDialog();
  m_combo.ResetContent();
  for (const auto& entry : m_templates) m_combo.AddString(entry.first.c_str());
  m_combo.SetCurSel(0);
  return TRUE;
}

BOOL CCustTabSaveTemplateDlg::OnInitDialog() {
  CSaveTemplateDlg::OnInitDialog();
  // A local is enough here, as only the names are wanted, offered so that an existing tuning can
  // be overwritten.
  CCustTabTemplates stored;
  stored.Load();
  m_combo.ResetContent();
  for (const auto& entry : stored) m_combo.AddString(entry.first.c_str());
  return TRUE;
}
