/*
 * Fills two track lists from the document's model and keeps the choice in m_pLeftTrack,
 * m_pRightTrack, m_nSplitPitch and m_bSplit, which the caller presets and reads back. The list
 * handlers copy the selected row into those fields; SetTracks goes the other way, refilling the
 * lists and selecting the rows that match the fields. While the split is off, the right track
 * follows the left one. The New button inserts its track into the model at once and then reselects
 * through SetTracks.
 */
#include "midi-ui/CMidiNewTrackDialog.h"

#include <algorithm>

#include "framework/windows/CButton.h"
#include "framework/windows/CDataExchange.h"
#include "framework/windows/CDocument.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiTrack.h"
#include "operations/IScoreDocument.h"
#include "score-base/user-libraries/CMidiInstruments.h"

namespace {

// The name a new track gets.
const UINT kNewTrackName = 44187;

}  // namespace

BEGIN_MESSAGE_MAP(CMidiNewTrackDialog, CDialog)
  ON_COMMAND(CMidiNewTrackDialog::IDC_NEW, OnBnClickedNew)
  ON_CONTROL(LBN_SELCHANGE, CMidiNewTrackDialog::IDC_LEFT_TRACK, OnLbnSelchangeListViewTrack1)
  ON_CONTROL(LBN_SELCHANGE, CMidiNewTrackDialog::IDC_RIGHT_TRACK, OnLbnSelchangeListViewTrack2)
  ON_CONTROL(CBN_SELENDOK, CMidiNewTrackDialog::IDC_SPLIT_PITCH, OnCbnSelendokComboSplit)
  ON_COMMAND(CMidiNewTrackDialog::IDC_SPLIT, OnBnClickedCheckSplit)
END_MESSAGE_MAP()

CMidiNewTrackDialog::CMidiNewTrackDialog(CDocument* document, CWnd* parent) : CDialog(IDD, parent), m_pDoc(document) {
  m_strName.LoadString(kNewTrackName);
}

// Null both without a document and for one that is not an IScoreDocument, as dynamic_cast yields
// null in either case; SetTracks then leaves the lists empty and OnBnClickedNew does nothing.
CMidi* CMidiNewTrackDialog::GetMidi() const {
  auto* document = dynamic_cast<IScoreDocument*>(m_pDoc);
  return document != nullptr ? document->GetMidi() : nullptr;
}

void CMidiNewTrackDialog::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_LEFT_TRACK, m_Left);
  DDX_Control(pDX, IDC_RIGHT_TRACK, m_Right);
  DDX_Control(pDX, IDC_SPLIT_PITCH, m_SplitPitch);
  DDX_Text(pDX, IDC_NAME, m_strName);
}

BOOL CMidiNewTrackDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  if (m_bSplitAllowed) {
    if (CWnd* caption = GetDlgItem(IDC_CAPTION_TRACK)) caption->ShowWindow(SW_HIDE);
    CMidiInstruments::CreatePitchCombo(&m_SplitPitch, false, DRUM_GM);
    // The row counts down from 127, so the default pitch 60 selects row 67; the clamp keeps a
    // preset outside 0 to 127 from giving a row below 0 or above 127.
    m_SplitPitch.SetCurSel(127 - std::clamp(m_nSplitPitch, 0, 127));
  } else {
    for (int id : {int(IDC_CAPTION_LEFT), int(IDC_CAPTION_RIGHT), int(IDC_CAPTION_SPLIT), int(IDC_SPLIT_PITCH),
                   int(IDC_SPLIT), int(IDC_RIGHT_TRACK)})
      if (CWnd* item = GetDlgItem(id)) item->ShowWindow(SW_HIDE);
    // One tall list over the place of both.
    CRect left, right;
    m_Left.GetWindowRect(&left);
    m_Right.GetWindowRect(&right);
    CRect both(std::min(left.left, right.left), std::min(left.top, right.top), std::max(left.right, right.right),
               std::max(left.bottom, right.bottom));
    // GetWindowRect gives screen coordinates but MoveWindow takes them relative to the dialog, so
    // the union is converted before the move.
    ScreenToClient(&both);
    m_Left.MoveWindow(&both);
  }
  // The lists must be filled before the split state is applied, because ApplySplit copies the left
  // list's selected row to the right list.
  SetTracks();
  // Applies the split state to the controls without changing it.
  m_bSplit = !m_bSplit;
  OnBnClickedCheckSplit();
  return TRUE;
}

bool CMidiNewTrackDialog::IsOffered(CMidi* midi, CMidiTrack* track) {
  if (midi == nullptr || track == nullptr || track->IsAutoDrums()) return false;
  if (!track->IsTempoTrack()) return true;
  CMidiPart* part = track->GetPart();
  return !midi->IsSplitDone() && part != nullptr && part->GetIndex() == 0;
}

CMidiTrack* CMidiNewTrackDialog::GetFirstTrack(CMidi* midi, bool skip) {
  if (midi == nullptr) return nullptr;
  for (CMidiTrack* track = midi->GetNextTrack(nullptr); track != nullptr; track = midi->GetNextTrack(track))
    if (!skip || !track->IsTempoTrack()) return track;
  return nullptr;
}

// Defaults are settled before the lists are filled: a null left track becomes the model's first, a
// null right track the left one. Each row carries its track as item data, and the row to select is
// found by comparing pointers, so equal display names do no harm.
void CMidiNewTrackDialog::SetTracks() {
  CMidi* midi = GetMidi();
  if (m_pLeftTrack == nullptr) m_pLeftTrack = GetFirstTrack(midi, midi != nullptr && midi->IsSplitDone());
  if (m_pRightTrack == nullptr) m_pRightTrack = m_pLeftTrack;
  for (CListBox* list : {&m_Left, &m_Right}) {
    CMidiTrack* chosen = list == &m_Left ? m_pLeftTrack : m_pRightTrack;
    list->SetRedraw(FALSE);
    list->ResetContent();
    int selected = -1;
    for (CMidiTrack* track = midi != nullptr ? midi->GetNextTrack(nullptr) : nullptr; track != nullptr;
         track = midi->GetNextTrack(track)) {
      if (!IsOffered(midi, track)) continue;
      const int item = list->AddString(track->GetDisplayName(false));
      list->SetItemDataPtr(item, track);
      if (track == chosen) selected = item;
    }
    list->SetRedraw(TRUE);
    // Still -1 when the chosen track is not offered, which clears the selection; the field itself
    // keeps its track.
    list->SetCurSel(selected);
  }
  m_SplitPitch.EnableWindow(m_bSplit);
  m_Right.EnableWindow(m_bSplit);
}

// The window test lets this be called while the list box has no window; that case and an empty
// selection both give null.
CMidiTrack* CMidiNewTrackDialog::GetLeftTrack() const {
  const int item = m_Left.m_hWnd != nullptr ? m_Left.GetCurSel() : -1;
  return item >= 0 ? static_cast<CMidiTrack*>(m_Left.GetItemDataPtr(item)) : nullptr;
}

CMidiTrack* CMidiNewTrackDialog::GetRightTrack() const {
  const int item = m_Right.m_hWnd != nullptr ? m_Right.GetCurSel() : -1;
  return item >= 0 ? static_cast<CMidiTrack*>(m_Right.GetItemDataPtr(item)) : nullptr;
}

int CMidiNewTrackDialog::GetSplitPitch() const {
  const int item = m_SplitPitch.m_hWnd != nullptr ? m_SplitPitch.GetCurSel() : -1;
  return item >= 0 ? static_cast<int>(m_SplitPitch.GetItemData(item)) : 0;
}

// Both lists hold the same tracks in the same order, so without a split the left row number can be
// used for the right list as it is.
void CMidiNewTrackDialog::OnLbnSelchangeListViewTrack1() {
  m_pLeftTrack = GetLeftTrack();
  if (!m_bSplit) {
    m_pRightTrack = m_pLeftTrack;
    m_Right.SetCurSel(m_Left.GetCurSel());
  }
}

void CMidiNewTrackDialog::OnLbnSelchangeListViewTrack2() { m_pRightTrack = GetRightTrack(); }

void CMidiNewTrackDialog::OnCbnSelendokComboSplit() { m_nSplitPitch = GetSplitPitch(); }

void CMidiNewTrackDialog::OnBnClickedCheckSplit() {
  m_bSplit = !m_bSplit;
  ApplySplit();
}

// m_bSplit decides, and the check box is set from it, so the two agree whatever the button did on
// the click.
void CMidiNewTrackDialog::ApplySplit() {
  if (auto* check = static_cast<CButton*>(GetDlgItem(IDC_SPLIT))) check->SetCheck(m_bSplit ? 1 : 0);
  m_SplitPitch.EnableWindow(m_bSplit);
  m_Right.EnableWindow(m_bSplit);
  if (!m_bSplit) {
    m_pRightTrack = m_pLeftTrack;
    m_Right.SetCurSel(m_Left.GetCurSel());
  }
}

void CMidiNewTrackDialog::OnBnClickedNew() {
  UpdateData(TRUE);
  CMidi* midi = GetMidi();
  if (midi == nullptr) return;
  // The new track goes into the reference track's part, directly behind it: a reference at index 2
  // puts it at index 3.
  CMidiTrack* reference = m_pLeftTrack != nullptr ? m_pLeftTrack : midi->GetPrevTrack(nullptr);
  if (reference == nullptr || reference->GetPart() == nullptr) return;
  CMidiTrack* made =
      CMidiTrack::OpInsert(midi->GetOperator(), reference->GetPart(), reference->GetIndex() + 1, m_strName);
  if (made == nullptr) return;
  // Set before SetTracks runs, so that the refilled lists select the new track; with the split on,
  // the right track stays as it was.
  m_pLeftTrack = made;
  if (!m_bSplit) m_pRightTrack = made;
  SetTracks();
  made->GetPart()->RearrangeScorePages();
  if (m_pDoc != nullptr) m_pDoc->UpdateAllViews(nullptr, 0, nullptr);
}
