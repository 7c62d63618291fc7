/*
 * Runs the modal prompts that come after a recognition and ties their check boxes to stored
 * preferences. Callers set a dialog's public members before DoModal; the dialog copies them to its
 * controls on opening, and the members hold the choices afterwards. The stored preferences mean
 * "show this", while the check boxes mean "don't show", so values are negated on the way between
 * them. ShowSummaryAfterRecognition and AskForInstrumentPresets wrap that whole sequence for their
 * dialogs, while CUnifyScoreDlg leaves it to its caller through Preset and StorePreference.
 */
#include "ui/CSummaryAfterRecogDlg.h"

#include "framework/windows/CDataExchange.h"
#include "services/CGProperties.h"

namespace {
const UINT IDS_SUMMARY_SYSTEMS = 63032;
const UINT IDS_LARGEST_ON_PAGE = 63033;
const UINT IDS_LARGEST_ON_PAGES = 63034;
const UINT IDS_SMALLEST_ON_PAGE = 63035;
const UINT IDS_SMALLEST_ON_PAGES = 63036;
const UINT IDS_SUMMARY_SECOND = 61489;
const UINT kPrefShowSummary = 8249;
const UINT kPrefUnifyAfterRecog = 530;
const UINT kPrefPresetsAfterRecog = 546;

// Checks the button of a two-button radio set that stands for value.
void SetRadio(CWnd* dialog, int first, int value) { dialog->CheckRadioButton(first, first + 1, first + (value ? 1 : 0)); }
// The two buttons have consecutive ids: with first 1056, a checked 1057 gives 1. When neither is
// checked, current comes back, so the caller's member keeps its value.
int GetRadio(CWnd* dialog, int first, int current) {
  const int checked = dialog->GetCheckedRadioButton(first, first + 1);
  return checked == first ? 0 : checked == first + 1 ? 1 : current;
}
// An item missing from the layout is skipped.
void EnableSummaryItem(CWnd* dialog, int id, bool enable) {
  if (CWnd* item = dialog->GetDlgItem(id)) item->EnableWindow(enable);
}
}  // namespace

// ---- Summary ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSummaryAfterRecogDlg, CDialog)
  ON_COMMAND(CSummaryAfterRecogDlg::IDC_IMAGE, OnImage)
  ON_COMMAND(CSummaryAfterRecogDlg::IDC_SYSTEM, OnSystem)
END_MESSAGE_MAP()

CSummaryAfterRecogDlg::CSummaryAfterRecogDlg(CWnd* parent) : CDialog(IDD, parent) {
  m_strSecond.LoadString(IDS_SUMMARY_SECOND);
}

CString CSummaryAfterRecogDlg::SummaryText(const CSummaryAfterRecogData& d) {
  CString text, part;
  text.Format(IDS_SUMMARY_SYSTEMS, d.systems, d.pages);
  // A single page is named by its number, several are only counted. With largest 6, largestCount 1
  // and largestPage 3 the text gets 6 and 3; with largestCount 2 it gets 6 and 2. The smallest
  // values follow the same rule below.
  if (d.largestCount == 1)
    part.Format(IDS_LARGEST_ON_PAGE, d.largest, d.largestPage);
  else
    part.Format(IDS_LARGEST_ON_PAGES, d.largest, d.largestCount);
  text += part;
  if (d.smallestCount == 1)
    part.Format(IDS_SMALLEST_ON_PAGE, d.smallest, d.smallestPage);
  else
    part.Format(IDS_SMALLEST_ON_PAGES, d.smallest, d.smallestCount);
  text += part;
  return text;
}

void CSummaryAfterRecogDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  // The check box is read back only when the dialog ends with OK (OnOK's
  // exchange); the texts only go out.
  DDX_Check(pDX, IDC_DONT_SHOW, m_bDontShowAgain);
  if (!pDX->m_bSaveAndValidate) {
    DDX_Text(pDX, IDC_SUMMARY, m_strSummary);
    DDX_Text(pDX, IDC_SECOND_TEXT, m_strSecond);
  }
}

BOOL CSummaryAfterRecogDlg::OnInitDialog() {
  // The text has to exist before the base call, whose initial data exchange copies m_strSummary to
  // the control.
  m_strSummary = SummaryText(m_Data);
  return CDialog::OnInitDialog();
}

// Ends without a data exchange, so a tick in the don't-show box is not read and m_bDontShowAgain
// stays as it was. The same holds for OnSystem.
void CSummaryAfterRecogDlg::OnImage() { EndDialog(kShowImages); }
void CSummaryAfterRecogDlg::OnSystem() { EndDialog(kOpenSystemDialog); }

int ShowSummaryAfterRecognition(const CSummaryAfterRecogData& data, CWnd* parent) {
  if (!g_Properties->GetPropertyValue_bool(kPrefShowSummary)) return 0;
  CSummaryAfterRecogDlg dialog(parent);
  dialog.m_Data = data;
  const int result = int(dialog.DoModal());
  if (result == IDOK && dialog.m_bDontShowAgain) g_Properties->SetPropertyValue_bool(kPrefShowSummary, false);
  return result;
}

// ---- Unify ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CUnifyScoreDlg, CDialog)
  ON_COMMAND(CUnifyScoreDlg::IDC_KEY_SIGNATURES, OnBnClickedUnifyKeySignatures)
  ON_COMMAND(CUnifyScoreDlg::IDC_CLEFS, OnBnClickedUnifyKeySignatures)
  ON_COMMAND(CUnifyScoreDlg::IDC_SPACING, OnBnClickedUnifyKeySignatures)
  ON_COMMAND(CUnifyScoreDlg::IDC_DONT_SHOW, OnBnClickedDontShowAfterRecog)
END_MESSAGE_MAP()

CUnifyScoreDlg::CUnifyScoreDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CUnifyScoreDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_KEY_SIGNATURES, m_bKeySignatures);
  DDX_Check(pDX, IDC_TIME_SIGNATURES, m_bTimeSignatures);
  DDX_Check(pDX, IDC_CLEFS, m_bClefs);
  DDX_Check(pDX, IDC_SPACING, m_bSpacing);
  DDX_Check(pDX, IDC_DONT_SHOW, m_bDontShowAfterRecog);
  DDX_Check(pDX, IDC_CLEF_OPTION, m_bClefOption);
  // Each basis is a pair of radio buttons with neighbouring ids, 1056/1057 and 1058/1059. On
  // saving, the present member is passed in as the fallback for a pair without a checked button.
  if (pDX->m_bSaveAndValidate) {
    m_nKeyBasis = GetRadio(this, IDC_KEY_BASIS, m_nKeyBasis);
    m_nSpacingBasis = GetRadio(this, IDC_SPACING_BASIS, m_nSpacingBasis);
  } else {
    SetRadio(this, IDC_KEY_BASIS, m_nKeyBasis);
    SetRadio(this, IDC_SPACING_BASIS, m_nSpacingBasis);
  }
}

BOOL CUnifyScoreDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  EnableItems();
  return TRUE;
}

// Works from the members, not the controls, so a data exchange must have brought the two into step
// first. OnInitDialog and the click handler both call it in that order.
void CUnifyScoreDlg::EnableItems() {
  EnableSummaryItem(this, IDC_KEY_BASIS, m_bKeySignatures != 0);
  EnableSummaryItem(this, IDC_KEY_BASIS + 1, m_bKeySignatures != 0);
  EnableSummaryItem(this, IDC_CLEF_OPTION, m_bClefs != 0);
  EnableSummaryItem(this, IDC_SPACING_BASIS, m_bSpacing != 0);
  EnableSummaryItem(this, IDC_SPACING_BASIS + 1, m_bSpacing != 0);
}

// Serves the key-signature, clef and spacing boxes alike, as each has dependent controls.
// UpdateData reads every control, so the members change with these clicks and not just at OK; the
// caller must check the result before using them.
void CUnifyScoreDlg::OnBnClickedUnifyKeySignatures() {
  UpdateData(TRUE);
  EnableItems();
}

// Records the tick at once, without waiting for OK, because StorePreference is meant to run after
// Cancel too.
void CUnifyScoreDlg::OnBnClickedDontShowAfterRecog() { m_bDontShowAfterRecog = IsDlgButtonChecked(IDC_DONT_SHOW) ? 1 : 0; }

// Must run before DoModal, whose first exchange shows these values. It replaces the member's
// default basis of 1: 5 staves give 0, 6 give 1.
void CUnifyScoreDlg::Preset(int largestPartStaves) {
  m_bDontShowAfterRecog = g_Properties->GetPropertyValue_bool(kPrefUnifyAfterRecog) ? 0 : 1;
  m_nKeyBasis = largestPartStaves > 5 ? 1 : 0;
}

void CUnifyScoreDlg::StorePreference() const {
  g_Properties->SetPropertyValue_bool(kPrefUnifyAfterRecog, m_bDontShowAfterRecog == 0);
}

// ---- Presets ----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CSelectPresetsDlg, CDialog)
  ON_COMMAND(CSelectPresetsDlg::IDC_DONT_SHOW, OnBnClickedDontShowAfterRecog)
END_MESSAGE_MAP()

CSelectPresetsDlg::CSelectPresetsDlg(CWnd* parent) : CDialog(IDD, parent) {}

void CSelectPresetsDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_DONT_SHOW, m_bDontShowAfterRecog);
}

// Follows each click, so the flag is current even when the dialog is cancelled and
// AskForInstrumentPresets can store it either way.
void CSelectPresetsDlg::OnBnClickedDontShowAfterRecog() {
  m_bDontShowAfterRecog = IsDlgButtonChecked(IDC_DONT_SHOW) ? 1 : 0;
}

bool AskForInstrumentPresets(CWnd* parent) {
  CSelectPresetsDlg dialog(parent);
  const INT_PTR result = dialog.DoModal();
  // The stored value is not read beforehand: the box starts clear, so leaving it alone writes
  // true.
  g_Properties->SetHiddenPropertyValue_bool(kPrefPresetsAfterRecog, dialog.m_bDontShowAfterRecog == 0);
  return result == IDOK;
}

// ---- Warning ----------------------------------------------------------------

CRecognitionWarningDlg::CRecognitionWarningDlg(CWnd* parent) : CDialog(IDD, parent) {}

// The caller fills the three strings before DoModal. An empty button text keeps the caption from
// the layout, while the message is set even when empty.
BOOL CRecognitionWarningDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  SetDlgItemText(IDC_MESSAGE, m_strMessage);
  if (!m_strOK.IsEmpty()) SetDlgItemText(IDOK, m_strOK);
  if (!m_strCancel.IsEmpty()) SetDlgItemText(IDCANCEL, m_strCancel);
  return TRUE;
}
