/*
 * Collects the quantisation and layout choices in public fields and keeps the dialog's controls
 * consistent while the user changes them. OnInitDialog puts defaults over most of the fields, the
 * click and selection handlers then update them one by one, and DoDataExchange moves them between
 * fields and controls. The two grid handlers call each other until the grids agree, and
 * OnNoQuantizeCheck resets both at once. GetNoteRes turns a grid index into ticks of the model.
 */
#include "midi-ui/CMidi2ScoreDialog.h"

#include <algorithm>

#include "framework/windows/CDataExchange.h"
#include "midi/model/CMidi.h"
#include "midi/model/CNoteSnapping.h"

namespace {

const UINT IDS_NOTE_END_GRID = 24617;
const UINT IDS_DURATION_GRID = 24618;

// One grid as a fraction of a plain note value: {2, 3, QVF_EIGHTH} is two thirds of an eighth, the
// triplet eighth.
struct Grid {
  int numerator, denominator;
  QVF_DURATION value;
};

// By grid index; any other index is the finest grid.
const Grid kGridTable[CMidi2ScoreDialog::kGrids] = {
    {1, 1, QVF_HUNDRED_TWENTY_EIGHTH}, {1, 1, QVF_WHOLE},   {1, 1, QVF_HALF},
    {1, 1, QVF_QUARTER},               {1, 1, QVF_EIGHTH},  {2, 3, QVF_EIGHTH},
    {1, 1, QVF_SIXTEENTH},             {2, 3, QVF_SIXTEENTH}, {1, 1, QVF_THIRTY_SECOND},
    {2, 3, QVF_THIRTY_SECOND},
};

}  // namespace

BEGIN_MESSAGE_MAP(CMidi2ScoreDialog, CDialog)
  ON_COMMAND(CMidi2ScoreDialog::IDC_NO_QUANTIZE, OnNoQuantizeCheck)
  ON_CONTROL(CBN_SELCHANGE, CMidi2ScoreDialog::IDC_RES_NOTE_ON, OnSelChangeNoteOn)
  ON_CONTROL(CBN_SELCHANGE, CMidi2ScoreDialog::IDC_RES_NOTE_OFF, OnSelChangeNoteOffDur)
  ON_COMMAND_RANGE(CMidi2ScoreDialog::IDC_RANGE_END, CMidi2ScoreDialog::IDC_RANGE_DURATION, OnQuantNoteRangeClick)
  ON_COMMAND_RANGE(CMidi2ScoreDialog::IDC_ROUND_DOWN, CMidi2ScoreDialog::IDC_ROUND_NEAREST, OnQuantSubNoteRangeClick)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CMidi2ScoreDialog::CMidi2ScoreDialog(CMidi* midi, CWnd* parent)
    : CDialog(IDD, parent),
      m_bCheck1044(1),
      m_bSplitTracks(0),
      m_bTriplets(0),
      m_bCheck1043(1),
      m_bNoQuantize(0),
      m_nResNoteOn(-1),
      m_nResNoteOffDur(-1),
      m_nVoiceLimitIndex(-1),
      m_nNoteRange(0),
      m_nSubNoteRange(2),
      m_nDensityIndex(-1),
      m_nCombo1139(-1),
      m_pMidi(midi) {}

long CMidi2ScoreDialog::GetNoteRes(int index) const {
  // An index of -1, the constructor's value for both grids, falls back to entry 0 instead of
  // reading outside the table.
  const Grid& grid = kGridTable[index >= 0 && index < kGrids ? index : 0];
  return CNoteSnapping::GetArythmicNoteDuration(m_pMidi, grid.numerator, grid.denominator, grid.value, 0);
}

void CMidi2ScoreDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_RES_NOTE_ON, m_ResNoteOn);
  DDX_Control(pDX, IDC_RES_NOTE_OFF, m_ResNoteOffDur);
  DDX_Check(pDX, IDC_CHECK1044, m_bCheck1044);
  DDX_Check(pDX, IDC_SPLIT_TRACKS, m_bSplitTracks);
  DDX_Check(pDX, IDC_TRIPLETS, m_bTriplets);
  DDX_Check(pDX, IDC_CHECK1043, m_bCheck1043);
  DDX_Check(pDX, IDC_NO_QUANTIZE, m_bNoQuantize);
  DDX_CBIndex(pDX, IDC_RES_NOTE_ON, m_nResNoteOn);
  DDX_CBIndex(pDX, IDC_RES_NOTE_OFF, m_nResNoteOffDur);
  DDX_CBIndex(pDX, IDC_VOICE_LIMIT, m_nVoiceLimitIndex);
  DDX_CBIndex(pDX, IDC_DENSITY, m_nDensityIndex);
  DDX_CBIndex(pDX, IDC_COMBO1139, m_nCombo1139);
  // The radio groups as the index of their checked button.
  if (pDX->m_bSaveAndValidate) {
    m_nNoteRange = GetCheckedRadioButton(IDC_RANGE_END, IDC_RANGE_DURATION) == IDC_RANGE_DURATION ? 1 : 0;
    const int round = GetCheckedRadioButton(IDC_ROUND_DOWN, IDC_ROUND_NEAREST);
    m_nSubNoteRange = round == IDC_ROUND_DOWN ? 0 : round == IDC_ROUND_UP ? 1 : 2;
  } else {
    // Adding the index to the first id relies on consecutive ids in this order: a range of 1 gives
    // 1060, the duration button, and a rounding of 2 gives 1063, the nearest button.
    CheckRadioButton(IDC_RANGE_END, IDC_RANGE_DURATION, IDC_RANGE_END + m_nNoteRange);
    CheckRadioButton(IDC_ROUND_DOWN, IDC_ROUND_NEAREST, IDC_ROUND_DOWN + m_nSubNoteRange);
  }
}

BOOL CMidi2ScoreDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  // The base call comes first, since its data exchange binds m_ResNoteOn and m_ResNoteOffDur. The
  // defaults then replace what a caller stored in these fields, while m_bCheck1044, m_bCheck1043
  // and m_bNoQuantize are kept.
  m_nResNoteOn = m_nResNoteOffDur = kSixteenth;
  m_ResNoteOn.SetCurSel(kSixteenth);
  m_ResNoteOffDur.SetCurSel(kSixteenth);
  m_bTriplets = 0;
  CheckDlgButton(IDC_TRIPLETS, 0);
  if (CWnd* box = GetDlgItem(IDC_TRIPLETS)) box->EnableWindow(FALSE);
  m_nNoteRange = 0;
  CheckRadioButton(IDC_RANGE_END, IDC_RANGE_DURATION, IDC_RANGE_END);
  OnQuantNoteRangeClick(IDC_RANGE_END);
  m_nSubNoteRange = 2;
  CheckRadioButton(IDC_ROUND_DOWN, IDC_ROUND_NEAREST, IDC_ROUND_NEAREST);
  CheckDlgButton(IDC_CHECK1044, static_cast<UINT>(m_bCheck1044));
  CheckDlgButton(IDC_CHECK1043, static_cast<UINT>(m_bCheck1043));
  // A model whose tracks are split already cannot be split again.
  const bool split = m_pMidi != nullptr && m_pMidi->IsSplitDone();
  m_bSplitTracks = split ? 0 : 1;
  CheckDlgButton(IDC_SPLIT_TRACKS, static_cast<UINT>(m_bSplitTracks));
  if (CWnd* box = GetDlgItem(IDC_SPLIT_TRACKS)) box->EnableWindow(split ? FALSE : TRUE);
  m_nVoiceLimitIndex = 0;
  if (auto* voices = dynamic_cast<CComboBox*>(GetDlgItem(IDC_VOICE_LIMIT))) voices->SetCurSel(0);
  // This sets both grids again, to 0 or to the sixteenth, so ShowTriplets has to come after it.
  OnNoQuantizeCheck();
  m_nDensityIndex = 3;
  if (auto* density = dynamic_cast<CComboBox*>(GetDlgItem(IDC_DENSITY))) density->SetCurSel(3);
  m_nCombo1139 = 0;
  if (auto* other = dynamic_cast<CComboBox*>(GetDlgItem(IDC_COMBO1139))) other->SetCurSel(0);
  ShowTriplets(m_nResNoteOn);
  return TRUE;
}

void CMidi2ScoreDialog::OnDestroy() {
  CDialog::OnDestroy();
  RestoreWaitCursor();
}

// The triplet box is an indicator, not an input: it stays disabled and follows the grid passed in.
void CMidi2ScoreDialog::ShowTriplets(int index) {
  m_bTriplets = IsTriplet(index) ? 1 : 0;
  CheckDlgButton(IDC_TRIPLETS, static_cast<UINT>(m_bTriplets));
  if (CWnd* box = GetDlgItem(IDC_TRIPLETS)) box->EnableWindow(FALSE);
}

void CMidi2ScoreDialog::EnableQuantisation(bool enable) {
  for (int id : {static_cast<int>(IDC_RANGE_END), static_cast<int>(IDC_RANGE_DURATION), static_cast<int>(IDC_ROUND_DOWN),
                 static_cast<int>(IDC_ROUND_UP), static_cast<int>(IDC_ROUND_NEAREST), static_cast<int>(IDC_RES_NOTE_ON),
                 static_cast<int>(IDC_RES_NOTE_OFF), static_cast<int>(IDC_DURATION_LABEL),
                 static_cast<int>(IDC_START_LABEL)})
    if (CWnd* control = GetDlgItem(id)) control->EnableWindow(enable ? TRUE : FALSE);
}

// Switching in either direction discards the grids chosen before: both become 0 without
// quantisation and the sixteenth with it.
void CMidi2ScoreDialog::OnNoQuantizeCheck() {
  m_bNoQuantize = IsDlgButtonChecked(IDC_NO_QUANTIZE) != 0 ? 1 : 0;
  EnableQuantisation(m_bNoQuantize == 0);
  CheckDlgButton(IDC_TRIPLETS, static_cast<UINT>(m_bTriplets));
  const int grid = m_bNoQuantize != 0 ? 0 : kSixteenth;
  m_nResNoteOn = m_nResNoteOffDur = grid;
  m_ResNoteOn.SetCurSel(grid);
  m_ResNoteOffDur.SetCurSel(grid);
  // EnableQuantisation has just enabled the rounding buttons too; this call greys them again when
  // note ends are snapped.
  if (m_bNoQuantize == 0) OnQuantNoteRangeClick(static_cast<UINT>(IDC_RANGE_END + m_nNoteRange));
}

void CMidi2ScoreDialog::OnQuantNoteRangeClick(UINT) {
  // The buttons are read instead of the id, so OnInitDialog and OnNoQuantizeCheck can call this
  // directly to refresh the rounding buttons and the label.
  m_nNoteRange = GetCheckedRadioButton(IDC_RANGE_END, IDC_RANGE_DURATION) == IDC_RANGE_DURATION ? 1 : 0;
  for (int id = IDC_ROUND_DOWN; id <= IDC_ROUND_NEAREST; ++id)
    if (CWnd* button = GetDlgItem(id)) button->EnableWindow(m_nNoteRange == 1 ? TRUE : FALSE);
  CString label;
  label.LoadString(m_nNoteRange == 1 ? IDS_DURATION_GRID : IDS_NOTE_END_GRID);
  if (CWnd* text = GetDlgItem(IDC_DURATION_LABEL)) text->SetWindowText(label);
}

void CMidi2ScoreDialog::OnQuantSubNoteRangeClick(UINT) {
  if (IsDlgButtonChecked(IDC_ROUND_DOWN) != 0)
    m_nSubNoteRange = 0;
  else if (IsDlgButtonChecked(IDC_ROUND_UP) != 0)
    m_nSubNoteRange = 1;
  else
    m_nSubNoteRange = 2;
}

void CMidi2ScoreDialog::OnSelChangeNoteOn() {
  m_nResNoteOn = m_ResNoteOn.GetCurSel();
  // Grid 0 for starts is the same as ticking the no-quantise box. OnNoQuantizeCheck then sets both
  // grids to 0, so nothing is left to follow below.
  if (m_nResNoteOn == 0) {
    CheckDlgButton(IDC_NO_QUANTIZE, 1);
    OnNoQuantizeCheck();
  }
  ShowTriplets(m_nResNoteOn);
  // A higher index is a finer grid. Starts at 7 with durations at 6 move the durations to min(6 +
  // 1, 7) = 7; starts at 4 with durations at 7 move them to min(7 - 1, 4) = 4.
  const int on = m_nResNoteOn, off = m_nResNoteOffDur;
  int follow = -1;
  if (IsTriplet(on) && !IsTriplet(off))
    follow = std::min(off + 1, on);
  else if (!IsTriplet(on) && IsTriplet(off))
    follow = std::min(off - 1, on);
  else if (off > on)
    follow = on;
  // Stopping when nothing changes ends the mutual calls of the two handlers.
  if (follow < 0 || follow == off) return;
  m_ResNoteOffDur.SetCurSel(follow);
  OnSelChangeNoteOffDur();
}

void CMidi2ScoreDialog::OnSelChangeNoteOffDur() {
  m_nResNoteOffDur = m_ResNoteOffDur.GetCurSel();
  if (m_nResNoteOn == 0) {
    CheckDlgButton(IDC_NO_QUANTIZE, 1);
    OnNoQuantizeCheck();
  }
  ShowTriplets(m_nResNoteOffDur);
  // The mirror of OnSelChangeNoteOn, moving the start grid to a finer one where needed: durations
  // at 5 with starts at 3 give max(3 + 1, 5) = 5, and durations at 4 with starts at 7 give max(7 -
  // 1, 4) = 6.
  const int on = m_nResNoteOn, off = m_nResNoteOffDur;
  int follow = -1;
  if (IsTriplet(on) && !IsTriplet(off))
    follow = std::max(on - 1, off);
  else if (!IsTriplet(on) && IsTriplet(off))
    follow = std::max(on + 1, off);
  else if (off > on)
    follow = off;
  if (follow < 0 || follow == on) return;
  m_ResNoteOn.SetCurSel(follow);
  OnSelChangeNoteOn();
}
