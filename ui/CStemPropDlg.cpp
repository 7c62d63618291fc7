/*
 * Edits the properties of a note or rest, with the playback amounts held as pages of which one is
 * on screen at a time. OnInitDialog turns stored bytes into pages with AddPage, and ShowPage and
 * TakeBackPage carry the current page to and from its controls. An action that redraws the page
 * must take it back first, or the user's edits are lost. OnOK packs the pages into m_result by
 * kind and writes those marked as default to the preferences. The other choices go through
 * DoDataExchange.
 */
#include "ui/CStemPropDlg.h"

#include <string>

#include "framework/windows/CDataExchange.h"
#include "framework/windows/CScrollBar.h"
#include "platform/windows/View.h"
#include "score-model/elements/CDurationChunk.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CStemArticulation.h"
#include "score-model/elements/CStemChunk.h"
#include "services/CGProperties.h"
#include "ui/StringText.h"

namespace {

// By page kind: the tab label, the page label with the texts of the
// do-not-use and apply-to-all checks, the range shown, what the stored
// byte lacks of the value shown, the default's preference and its factory
// value.
struct KindData {
  UINT tab;
  UINT label, dontUse, applyAll;
  int minimum, maximum;
  int offset;
  UINT preference;
  int factory;
};
// Indexed by page kind, so the rows follow kStaccato, kTenuto, kFermata, kAccent. The factory
// value is in stored form, without the offset: the 30 in the tenuto row shows as 130. Each maximum
// less its offset fits into the seven value bits; the largest is 200 - 100 = 100.
const KindData kKindTable[CStemPropDlg::kKinds] = {
    {63010, 63014, 63015, 63016, 25, 90, 0, 1068, 50},
    {63011, 63017, 63018, 63019, 105, 150, 100, 1064, 30},
    {63012, 63020, 63021, 63022, 25, 90, 0, 1066, 50},
    {63013, 63023, 63024, 63025, 110, 200, 100, 1065, 25},
};
const UINT IDS_ORNAMENT_ACCIDENTALS = 52038;
const UINT IDS_ORNAMENT_ACCIDENTAL = 52039;
const int kAccidentals[] = {0, 128, 32, 8};
const int kValueBits = 127, kDontUseBit = 128;
const int kFirstBeamedValue = QVF_EIGHTH;

}  // namespace

BEGIN_MESSAGE_MAP(CStemPropDlg, CDialog)
  ON_WM_HSCROLL()
  ON_COMMAND(CStemPropDlg::IDC_DEFAULT, OnBnClickedBackToDefault)
  ON_COMMAND(CStemPropDlg::IDC_RESET_DEFAULTS, OnBnClickedResetDefaults)
  ON_COMMAND(CStemPropDlg::IDC_DONT_USE, OnBnClickedDontuse)
  ON_NOTIFY(TCN_SELCHANGE, CStemPropDlg::IDC_TAB, OnTcnSelchangeTab2)
END_MESSAGE_MAP()

CStemPropDlg::CStemPropDlg(CWnd* pParent) : CDialog(UINT(IDD), pParent) {}

int CStemPropDlg::NumToAccid(int index) { return index >= 0 && index < 4 ? kAccidentals[index] : 0; }

// The search starts at 1 because entry 0, none, is also the answer for an unknown code.
int CStemPropDlg::AccidToNum(int code) {
  for (int i = 1; i < 4; ++i)
    if (kAccidentals[i] == code) return i;
  return 0;
}

// Tenuto 130 with do-not-use set becomes 130 - 100 = 30, plus 128, so 158; AddPage takes 158 apart
// into 130 and the flag again.
int CStemPropDlg::PageByte(const CStemPropPage& page) {
  return ((page.value - kKindTable[page.kind].offset) & kValueBits) | (page.dontUse ? kDontUseBit : 0);
}

int CStemPropDlg::GetBoolValue(int kind, int which) const {
  for (int i = 0; i < m_nPageCount; ++i)
    if (m_pages[i].kind == kind)
      return which == 0 ? m_pages[i].dontUse : which == 1 ? m_pages[i].applyAll : which == 2 ? m_pages[i].setDefault : 0;
  return 0;
}

// The page's number and check boxes are not exchanged here, since they belong to whichever page is
// shown; TakeBackPage and ShowPage move them.
void CStemPropDlg::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_PAGE_SLIDER, m_slider);
  DDX_Control(pDX, IDC_TAB, m_tab);
  DDX_CBIndex(pDX, IDC_NOTEHEAD, m_nNotehead);
  DDX_Check(pDX, IDC_ALL_NOTEHEADS, m_bAllNoteheads);
  DDX_Check(pDX, IDC_SELECTED_NOTEHEADS, m_bSelectedNoteheads);
  DDX_CBIndex(pDX, IDC_HALF_BEAM, m_nHalfBeam);
  DDX_CBIndex(pDX, IDC_DURATION, m_nDurationIndex);
  DDX_CBIndex(pDX, IDC_DOTS, m_nDots);
  DDX_CBIndex(pDX, IDC_ACCID_ABOVE, m_nAccidAbove);
  DDX_CBIndex(pDX, IDC_ACCID_BELOW, m_nAccidBelow);
}

void CStemPropDlg::AddPage(int kind, int storedByte, bool enabled) {
  if (m_nPageCount >= kMaxPages) return;
  CStemPropPage& page = m_pages[m_nPageCount++];
  page.kind = kind;
  page.value = (storedByte & kValueBits) + kKindTable[kind].offset;
  page.minimum = kKindTable[kind].minimum;
  page.maximum = kKindTable[kind].maximum;
  page.dontUse = (storedByte & kDontUseBit) != 0 ? 1 : 0;
  // Kept by kind: a page whose mark is not set on the stem or rest is still added, but ShowPage
  // greys its controls.
  m_bKindEnabled[kind] = enabled ? TRUE : FALSE;
}

BOOL CStemPropDlg::OnInitDialog() {
  // What the controls show, from the note value and the stem.
  const CStemArticulation* art = m_pStem != nullptr ? &m_pStem->GetArticulation() : nullptr;
  // The members are filled before CDialog::OnInitDialog, whose data exchange copies them into the
  // controls.
  if (m_pNote != nullptr) m_bSelectedNoteheads = m_pNote->IsSelected() ? TRUE : FALSE;
  if (art != nullptr) {
    // The cast keeps sharp at 128; as a negative char it would match no code and show as none.
    m_nAccidAbove = AccidToNum(static_cast<unsigned char>(art->Get(CStemArticulation::kUpperAccidental)));
    m_nAccidBelow = AccidToNum(static_cast<unsigned char>(art->Get(CStemArticulation::kLowerAccidental)));
  }
  if (m_pDuration != nullptr) {
    m_nDurationIndex = int(m_pDuration->GetDuration()) - 1;
    m_nDots = m_pDuration->GetNumDots();
  }
  CDialog::OnInitDialog();

  const auto show = [this](int id, bool on) {
    if (CWnd* item = GetDlgItem(id)) item->ShowWindow(on ? SW_SHOW : SW_HIDE);
  };
  const auto enable = [this](int id, bool on) {
    if (CWnd* item = GetDlgItem(id)) item->EnableWindow(on ? TRUE : FALSE);
  };
  if (m_pNote == nullptr) {
    for (int id : {int(IDC_NOTEHEAD), int(IDC_NOTEHEAD_TEXT), int(IDC_ALL_NOTEHEADS), int(IDC_SELECTED_NOTEHEADS)})
      show(id, false);
  } else {
    enable(IDC_SELECTED_NOTEHEADS, m_bSelectedNoteheads != 0);
  }
  if (m_pStem != nullptr) {
    // Note values lower than QVF_EIGHTH lose the half-beam controls altogether; from there on the
    // combo stays visible and is greyed while the stem has no beam.
    if (int(m_pStem->GetDuration()) < kFirstBeamedValue) {
      show(IDC_HALF_BEAM, false);
      show(IDC_HALF_BEAM_TEXT, false);
    } else {
      enable(IDC_HALF_BEAM, m_pStem->GetBeam() != nullptr);
    }
    // The ornament's accidentals: one for a mordent, two for a turn.
    bool above = false, below = false;
    UINT title = 0;
    // The first mark found decides, so a stem with both a mordent and a turn shows the single
    // accidental above.
    if (art->Get(CStemArticulation::kMordent) != 0) {
      above = true;
      title = IDS_ORNAMENT_ACCIDENTAL;
    } else if (art->Get(CStemArticulation::kInvertedMordent) != 0) {
      below = true;
      title = IDS_ORNAMENT_ACCIDENTAL;
    } else if (art->Get(CStemArticulation::kTurn) != 0) {
      above = below = true;
      title = IDS_ORNAMENT_ACCIDENTALS;
    }
    show(IDC_ORNAMENT, title != 0);
    if (title != 0) SetDlgItemText(IDC_ORNAMENT, Text(title));
    show(IDC_ACCID_ABOVE, above);
    show(IDC_ACCID_ABOVE_TEXT, above);
    show(IDC_ACCID_BELOW, below);
    show(IDC_ACCID_BELOW_TEXT, below);
    AddPage(kStaccato, static_cast<unsigned char>(art->Get(CStemArticulation::kStaccatoPercent)),
            art->Get(CStemArticulation::kStaccato) != 0);
    AddPage(kTenuto, static_cast<unsigned char>(art->Get(CStemArticulation::kTenutoPercent)),
            art->Get(CStemArticulation::kTenuto) != 0);
    AddPage(kAccent, static_cast<unsigned char>(art->Get(CStemArticulation::kAccentPercent)),
            art->Get(CStemArticulation::kAccent) != 0 || art->Get(CStemArticulation::kStrongAccent) != 0);
  } else {
    for (int id : {int(IDC_HALF_BEAM), int(IDC_ACCID_ABOVE), int(IDC_ACCID_BELOW), int(IDC_HALF_BEAM_TEXT),
                   int(IDC_ORNAMENT), int(IDC_ACCID_ABOVE_TEXT), int(IDC_ACCID_BELOW_TEXT)})
      show(id, false);
  }
  if (m_pDuration != nullptr)
    AddPage(kFermata, m_pDuration->GetParam(STEM_PARAM_FERMATA_VALUE),
            m_pDuration->GetParam(STEM_PARAM_FERMATA) != 0);
  ShowTabs();
  // Counting down leaves the lowest enabled page in first: with pages 1 and 3 enabled it is 3,
  // then 1. With none enabled page 0 is shown, greyed.
  int first = 0;
  for (int i = m_nPageCount - 1; i >= 0; --i)
    if (m_bKindEnabled[m_pages[i].kind]) first = i;
  // m_nPage is still -1, so TakeBackPage inside this call does not read the unfilled controls into
  // a page.
  if (m_nPageCount > 0) SetActualPage(first);
  return TRUE;
}

void CStemPropDlg::ShowTabs() {
  plat::View* tabs = m_tab.GetSafeHwnd() != nullptr ? m_tab.PlatformView() : nullptr;
  if (tabs == nullptr) return;
  std::string labels;
  for (int i = 0; i < m_nPageCount; ++i) {
    if (i > 0) labels += "|";
    labels += Text(kKindTable[m_pages[i].kind].tab).GetString();
  }
  // The view takes the labels as one text divided by bars, and its values run from 1, while page
  // indexes and m_tab's selection run from 0.
  tabs->setText(labels);
  tabs->setMinimum(m_nPageCount > 0 ? 1 : 0);
  tabs->setMaximum(m_nPageCount);
  if (m_nPageCount == 0) tabs->setVisible(false);
}

void CStemPropDlg::TakeBackPage() {
  if (m_nPage < 0 || m_nPage >= m_nPageCount || GetSafeHwnd() == nullptr) return;
  CStemPropPage& page = m_pages[m_nPage];
  // The number is what counts, not the slider: OnHScroll has already copied a slider move into it.
  page.value = int(GetDlgItemInt(IDC_PAGE_VALUE, nullptr, TRUE));
  page.dontUse = IsDlgButtonChecked(IDC_DONT_USE) != 0 ? 1 : 0;
  page.applyAll = IsDlgButtonChecked(IDC_APPLY_ALL) != 0 ? 1 : 0;
  page.setDefault = IsDlgButtonChecked(IDC_SET_DEFAULT) != 0 ? 1 : 0;
  m_nPageValue = page.value;
  m_bDontUse = page.dontUse;
  m_bApplyAll = page.applyAll;
  m_bSetDefault = page.setDefault;
}

void CStemPropDlg::ShowPage() {
  if (m_nPage < 0 || m_nPage >= m_nPageCount) return;
  const CStemPropPage& page = m_pages[m_nPage];
  const KindData& kind = kKindTable[page.kind];
  SetDlgItemText(IDC_PAGE_LABEL, Text(kind.label));
  SetDlgItemText(IDC_DONT_USE, Text(kind.dontUse));
  SetDlgItemText(IDC_APPLY_ALL, Text(kind.applyAll));
  m_nPageValue = page.value;
  m_bDontUse = page.dontUse;
  m_bApplyAll = page.applyAll;
  m_bSetDefault = page.setDefault;
  // A fermata of 30 in the range 25 to 90 sits at 90 - (30 - 25) = 85; OnHScroll uses the same
  // formula to get from 85 back to 30.
  if (m_slider.GetSafeHwnd() != nullptr) {
    m_slider.SetRangeMin(page.minimum);
    m_slider.SetRangeMax(page.maximum);
    // The fermata's slider runs from long on the left to short.
    m_slider.SetPos(page.kind == kFermata ? page.maximum - (page.value - page.minimum) : page.value);
  }
  SetDlgItemInt(IDC_PAGE_VALUE, UINT(page.value), TRUE);
  CheckDlgButton(IDC_DONT_USE, page.dontUse);
  CheckDlgButton(IDC_APPLY_ALL, page.applyAll);
  CheckDlgButton(IDC_SET_DEFAULT, page.setDefault);
  const bool enabled = m_bKindEnabled[page.kind] != 0;
  for (int id : {int(IDC_PAGE_SLIDER), int(IDC_PAGE_VALUE), int(IDC_PAGE_LABEL), int(IDC_DONT_USE),
                 int(IDC_APPLY_ALL), int(IDC_SET_DEFAULT), int(IDC_DEFAULT), int(IDC_RESET_DEFAULTS)})
    if (CWnd* item = GetDlgItem(id)) item->EnableWindow(enabled ? TRUE : FALSE);
  // The check boxes stay enabled, or the user could not clear do-not-use again.
  if (enabled && page.dontUse)
    for (int id : {int(IDC_PAGE_SLIDER), int(IDC_PAGE_VALUE), int(IDC_PAGE_LABEL)})
      if (CWnd* item = GetDlgItem(id)) item->EnableWindow(FALSE);
  if (m_tab.GetSafeHwnd() != nullptr && m_tab.GetCurSel() != m_nPage) m_tab.SetCurSel(m_nPage);
}

void CStemPropDlg::SetActualPage(int n) {
  // Has to run while m_nPage still names the old page; afterwards the old page's controls would be
  // stored in the new one.
  TakeBackPage();
  if (n < 0 || n >= m_nPageCount) return;
  m_nPage = n;
  ShowPage();
}

void CStemPropDlg::OnHScroll(UINT, int, CScrollBar* pScrollBar) {
  CWnd* slider = GetDlgItem(IDC_PAGE_SLIDER);
  if (pScrollBar == nullptr || slider == nullptr || pScrollBar->GetSafeHwnd() != slider->GetSafeHwnd()) return;
  if (m_nPage < 0 || m_nPage >= m_nPageCount) return;
  const CStemPropPage& page = m_pages[m_nPage];
  const int pos = m_slider.GetPos();
  // Changes the number alone; the page itself gets it at the next TakeBackPage.
  SetDlgItemInt(IDC_PAGE_VALUE, UINT(page.kind == kFermata ? page.maximum - (pos - page.minimum) : pos), TRUE);
}

void CStemPropDlg::OnTcnSelchangeTab2(NMHDR*, LRESULT* pResult) {
  if (m_tab.GetSafeHwnd() != nullptr) SetActualPage(m_tab.GetCurSel());
  if (pResult != nullptr) *pResult = 0;
}

void CStemPropDlg::OnBnClickedDontuse() {
  TakeBackPage();
  ShowPage();
}

void CStemPropDlg::OnBnClickedBackToDefault() {
  // Keeps the apply-to-all and set-default checks, which ShowPage would otherwise reset from the
  // page.
  TakeBackPage();
  if (m_nPage < 0 || m_nPage >= m_nPageCount) return;
  CStemPropPage& page = m_pages[m_nPage];
  const KindData& kind = kKindTable[page.kind];
  const int stored = g_Properties->GetHiddenPropertyValue_int(kind.preference);
  page.value = (stored & kValueBits) + kind.offset;
  page.dontUse = (stored & kDontUseBit) != 0 ? 1 : 0;
  ShowPage();
}

// Writes the preference alone: the page on screen keeps its value until Default loads the new one.
void CStemPropDlg::OnBnClickedResetDefaults() {
  if (m_nPage < 0 || m_nPage >= m_nPageCount) return;
  const KindData& kind = kKindTable[m_pages[m_nPage].kind];
  g_Properties->SetHiddenPropertyValue_int(kind.preference, kind.factory);
}

void CStemPropDlg::OnOK() {
  // Edits on the page on screen may not be stored yet, unlike those on pages left through
  // SetActualPage.
  TakeBackPage();
  if (!UpdateData(TRUE)) return;
  for (int i = 0; i < m_nPageCount; ++i) {
    const CStemPropPage& page = m_pages[i];
    const int stored = PageByte(page);
    // Kinds without a page keep their initial 0. A default is stored with its do-not-use bit,
    // which OnBnClickedBackToDefault reads back.
    m_result[page.kind] = static_cast<unsigned char>(stored);
    if (page.setDefault) g_Properties->SetHiddenPropertyValue_int(kKindTable[page.kind].preference, stored);
  }
  EndDialog(IDOK);
}
