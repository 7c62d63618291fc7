/*
 * Turns a range of bars in a MIDI model into a drum pattern and saves it. OnInitDialog fills the
 * track and style combos, with the track pointer as entry data and null for all tracks. After
 * that, a change of first bar, length or track runs RecalculateMaximums, which clamps the values
 * to what CountBars gives. OnOK reads the controls, lets RecordPattern collect the percussion
 * notes and closes the dialog only once the pattern is saved.
 */
#include "midi-ui/CDrumTrackCreateDialog.h"

#include <algorithm>
#include <memory>

#include "framework/foundation/AfxMessageBox.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CEdit.h"
#include "score-base/midi-link/CDrumData.h"
#include "score-base/midi-link/CMidiInstrument.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTrack.h"
#include "playback/iterators/CMidiFlatIterator.h"
#include "playback/iterators/CMidiTrackIterator.h"

namespace {
const UINT IDS_DRUM_NO_NAME = 61467;
const UINT IDS_DRUM_REPLACE = 61468;
const UINT IDS_DRUM_NO_NOTES = 61469;
const UINT IDS_DRUM_NOT_SAVED = 61470;
const UINT IDS_ALL_TRACKS = 61478;
const int kStyles = 24;
}  // namespace

BEGIN_MESSAGE_MAP(CDrumTrackCreateDialog, CDialog)
  ON_CONTROL(EN_CHANGE, CDrumTrackCreateDialog::IDC_BEGMEASURE, OnChangeBegmeasure)
  ON_CONTROL(EN_CHANGE, CDrumTrackCreateDialog::IDC_LENGTH, OnChangeLength)
  ON_CONTROL(CBN_SELCHANGE, CDrumTrackCreateDialog::IDC_TRACK, OnTrackSelChange)
END_MESSAGE_MAP()

CDrumTrackCreateDialog::CDrumTrackCreateDialog(CMidi* midi, CWnd* parent)
    : CDialog(IDD, parent),
      m_nBegMeasure(1),
      m_nLength(1),
      m_nTrack(-1),
      m_nStyle(0),
      m_pMidi(midi),
      m_bInitialized(false) {}

void CDrumTrackCreateDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_STYLE, m_StyleCombo);
  DDX_Control(pDX, IDC_LENGTH_SPIN, m_LengthSpin);
  DDX_Control(pDX, IDC_BEGMEASURE_SPIN, m_BegMeasureSpin);
  DDX_Control(pDX, IDC_TRACK, m_TrackCombo);
  DDX_Text(pDX, IDC_BEGMEASURE, m_nBegMeasure);
  DDX_Text(pDX, IDC_LENGTH, m_nLength);
  DDX_CBIndex(pDX, IDC_TRACK, m_nTrack);
  DDX_Text(pDX, IDC_NAME, m_strName);
  DDX_CBIndex(pDX, IDC_STYLE, m_nStyle);
}

BOOL CDrumTrackCreateDialog::OnInitDialog() {
  // The base class comes first: its data exchange attaches the combo and spin members that the
  // lines below use.
  CDialog::OnInitDialog();
  if (m_pMidi == nullptr) return TRUE;
  m_TrackCombo.ResetContent();
  m_StyleCombo.ResetContent();
  m_BegMeasureSpin.SetBuddy(GetDlgItem(IDC_BEGMEASURE));
  m_LengthSpin.SetBuddy(GetDlgItem(IDC_LENGTH));
  for (int p = 0; p < m_pMidi->GetNumParts(); ++p) {
    CMidiPart* part = m_pMidi->GetPart(p);
    for (int t = 0; t < part->GetNumTracks(false); ++t) {
      CMidiTrack* track = part->GetTrack(static_cast<unsigned int>(t));
      int item = m_TrackCombo.AddString(track->GetDisplayName(false));
      // The pointer goes to the index AddString returned, so the pairing holds even if the combo
      // sorts its entries.
      m_TrackCombo.SetItemDataPtr(item, track);
    }
  }
  CString all;
  all.LoadString(IDS_ALL_TRACKS);
  int allItem = m_TrackCombo.AddString(all);
  m_TrackCombo.SetItemDataPtr(allItem, nullptr);
  // Selected before RecalculateMaximums, which reads m_nTrack back from the combo and so starts
  // from all tracks.
  m_TrackCombo.SetCurSel(allItem);
  for (int style = 0; style < kStyles; ++style) {
    int item = m_StyleCombo.AddString(GetDTStyleName(style));
    m_StyleCombo.SetItemData(item, static_cast<DWORD_PTR>(style));
    if (style == m_nStyle) m_StyleCombo.SetCurSel(item);
  }
  RecalculateMaximums();
  // Set last, so that change notifications raised while the controls are being filled do not start
  // a recalculation.
  m_bInitialized = true;
  return TRUE;
}

CMidiTrack* CDrumTrackCreateDialog::ChosenTrack() const {
  // Null stands both for the all-tracks entry and for an index outside the combo, such as the
  // initial -1; callers treat the two alike.
  if (m_nTrack < 0 || m_nTrack >= m_TrackCombo.GetCount()) return nullptr;
  return static_cast<CMidiTrack*>(m_TrackCombo.GetItemDataPtr(m_nTrack));
}

int CDrumTrackCreateDialog::CountBars() const {
  CMidiTrack* track = ChosenTrack();
  if (track != nullptr) return track->GetPart() == nullptr ? 0 : track->GetPart()->GetNumSystemsWithRests();
  return m_pMidi == nullptr ? 0 : m_pMidi->GetMaxNumSystems();
}

void CDrumTrackCreateDialog::RecalculateMaximums() {
  UpdateData(TRUE);
  // A negative count is raised to 0 before the cast, which would otherwise turn it into a huge
  // unsigned number.
  UINT bars = static_cast<UINT>(std::max(CountBars(), 0));
  if (m_nBegMeasure > bars) m_nBegMeasure = bars;
  if (m_nLength == 0) m_nLength = 1;
  // The last bar is first + length - 1. With 10 bars, first bar 8 and length 5, the sum 13 exceeds
  // 10 and the length becomes 3, covering bars 8 to 10.
  if (m_nBegMeasure + m_nLength > bars) m_nLength = bars - m_nBegMeasure + 1;
  m_BegMeasureSpin.SetRange(1, static_cast<short>(bars));
  m_LengthSpin.SetRange(1, static_cast<short>(bars - m_nBegMeasure + 1));
  UpdateData(FALSE);
}

void CDrumTrackCreateDialog::OnChangeBegmeasure() {
  if (m_bInitialized) RecalculateMaximums();
}

void CDrumTrackCreateDialog::OnChangeLength() {
  if (m_bInitialized) RecalculateMaximums();
}

void CDrumTrackCreateDialog::OnTrackSelChange() {
  if (m_bInitialized) RecalculateMaximums();
}

bool CDrumTrackCreateDialog::RecordPattern(CDrumData& pattern) {
  CMidiTrack* track = ChosenTrack();
  // The bars of one part serve as the time grid: the chosen track's part, or the model's first
  // part when all tracks are recorded.
  CMidiPart* part = track != nullptr ? track->GetPart()
                                     : (m_pMidi != nullptr && m_pMidi->GetNumParts() > 0 ? m_pMidi->GetPart(0) : nullptr);
  if (part == nullptr || m_nBegMeasure < 1 || part->GetNumSystems() == 0) return false;
  int count = part->GetNumSystems();
  int first = static_cast<int>(m_nBegMeasure) - 1;
  if (first >= count) return false;
  int last = first + static_cast<int>(m_nLength) - 1;
  // endPos is one past the last bar used, capped at the part's end. With 12 bars, first bar 11 and
  // length 4, first is 10, last is 13 and endPos becomes 12.
  int endPos = last >= count - 1 ? count : first + static_cast<int>(m_nLength);
  CMidiSystem* firstBar = part->GetSystem(static_cast<unsigned int>(first));
  long start = firstBar->GetStartTime();
  long end = part->GetSystem(static_cast<unsigned int>(endPos - 1))->GetEndTime();
  int reference = part->GetSystemNumberWithRests(firstBar);

  int styleItem = m_StyleCombo.GetCurSel();
  pattern.SetStyle(static_cast<unsigned char>(styleItem < 0 ? 0 : m_StyleCombo.GetItemData(styleItem)));
  pattern.SetBeats(static_cast<unsigned short>(firstBar->GetNumerator()));

  std::unique_ptr<IMidiIterator> walk;
  if (track != nullptr)
    walk = std::make_unique<CMidiTrackIterator>(true, track, nullptr, false);
  else
    walk = std::make_unique<CMidiFlatIterator>(true, m_pMidi, false);
  walk->Reset(MIDI_TIME_PLAYED, start);
  while (walk->MoveNext()) {
    // The end time is exclusive: a note that starts exactly there belongs to the bar after the
    // range.
    if (walk->GetCurrentAbsTime() >= end) break;
    auto* note = dynamic_cast<CMidiNote*>(walk->GetLocation().GetEvent());
    // A note tied to an earlier one is a continuation, not a new stroke, so it makes no event.
    if (note == nullptr || note->GetPrevTiedNote() != nullptr) continue;
    CMidiInstrument* instrument = note->GetInstrument();
    if (instrument == nullptr || !instrument->GetPercussion()) continue;
    long time = note->GetAbsTime();
    // A note from another part has bars of its own; its start time finds the matching bar in the
    // grid part.
    CMidiSystem* bar = note->GetPart() == part ? note->GetMeasure()->GetSystem() : part->GetSystemForTime(time, false);
    if (bar == nullptr) continue;
    CDrumEvent event;
    // Counted from the first recorded bar: if that bar has number 9, a note in bar 11 gets 2.
    event.m_nBar = static_cast<unsigned short>(part->GetSystemNumberWithRests(bar) - reference);
    event.CalculateTimeData(time - bar->GetStartTime(), note->GetTotalDuration(MIDI_TIME_PLAYED),
                            bar->GetMeasureDuration(), bar->GetNumerator());
    event.m_nKey = static_cast<unsigned char>(note->GetPitch());
    event.m_nVelocity = static_cast<unsigned char>(note->GetVelocity(MIDI_TIME_PLAYED));
    pattern.AddEvent(event);
  }
  pattern.SetMeasuresNumber(static_cast<unsigned short>(m_nLength));
  return pattern.IsUsefull();
}

void CDrumTrackCreateDialog::OnOK() {
  // Text that fails the data exchange leaves the dialog open.
  if (!UpdateData(TRUE)) return;
  if (m_strName.IsEmpty()) {
    AfxMessageBox(IDS_DRUM_NO_NAME, MB_ICONSTOP);
    return;
  }
  CDrumData pattern;
  // The name goes in first, because the file check and Save take no name of their own.
  pattern.SetName(m_strName);
  if (pattern.CheckIfFileExist() && AfxMessageBox(IDS_DRUM_REPLACE, MB_YESNO | MB_ICONQUESTION) == IDNO) return;
  if (!RecordPattern(pattern)) {
    AfxMessageBox(IDS_DRUM_NO_NOTES, MB_ICONSTOP);
    return;
  }
  // A pattern that cannot be written is not reported as recorded.
  if (!pattern.Save()) {
    AfxMessageBox(IDS_DRUM_NOT_SAVED, MB_ICONSTOP);
    return;
  }
  EndDialog(IDOK);
}
