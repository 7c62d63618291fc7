/*
 * Offers a view type and a list of tracks, or of parts for the overview, and leaves the result in
 * m_nViewType and m_pTrack. A change of type reads the controls, restarts from the model's first
 * suitable track and refills the list; OK reads the controls once more. Each row carries a
 * CMidiTrack pointer, even when it stands for a part, so the reading code is the same for both
 * lists. SetupView then binds a view to the part and track chosen.
 */
#include "midi-ui/CMidiNewView.h"

#include "framework/windows/CDataExchange.h"
#include "framework/windows/CDocument.h"
#include "midi-ui/CMidiView.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiTrack.h"
#include "operations/IScoreDocument.h"

BEGIN_MESSAGE_MAP(CMidiNewView, CDialog)
  ON_CONTROL(CBN_SELCHANGE, CMidiNewView::IDC_VIEW_TYPE, OnSelchangeComboViewType)
END_MESSAGE_MAP()

CMidiNewView::CMidiNewView(CDocument* document, CWnd* parent) : CDialog(IDD, parent), m_pDoc(document) {}

CMidi* CMidiNewView::GetMidi() const {
  auto* document = dynamic_cast<IScoreDocument*>(m_pDoc);
  return document != nullptr ? document->GetMidi() : nullptr;
}

void CMidiNewView::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_VIEW_TYPE, m_ViewType);
  DDX_Control(pDX, IDC_TRACKS, m_Tracks);
}

BOOL CMidiNewView::OnInitDialog() {
  CDialog::OnInitDialog();
  // The type must be put into the combo first, because the handler called next reads it back from
  // there through UpdateSelected.
  m_ViewType.SetCurSel(m_nViewType);
  OnSelchangeComboViewType();
  return TRUE;
}

void CMidiNewView::OnSelchangeComboViewType() {
  UpdateSelected();
  // The event list and the part-wide views may show a tempo track.
  m_pTrack = GetFirstTrack(GetMidi(), m_nViewType == MIDI_VIEW_PIANO_ROLL);
  SetTracks();
}

// The controls are read before the base class closes the dialog.
void CMidiNewView::OnOK() {
  UpdateSelected();
  CDialog::OnOK();
}

// Without a combo window or a selection the type falls back to 0, the piano roll. With no row
// selected, m_pTrack keeps its value.
void CMidiNewView::UpdateSelected() {
  const int type = m_ViewType.m_hWnd != nullptr ? m_ViewType.GetCurSel() : -1;
  m_nViewType = type >= 0 ? type : 0;
  m_nSel = m_Tracks.m_hWnd != nullptr ? m_Tracks.GetCurSel() : -1;
  if (m_nSel >= 0) m_pTrack = static_cast<CMidiTrack*>(m_Tracks.GetItemDataPtr(m_nSel));
}

CMidiTrack* CMidiNewView::GetFirstTrack(CMidi* midi, bool skipTrack0) {
  if (midi == nullptr) return nullptr;
  for (CMidiTrack* track = midi->GetNextTrack(nullptr); track != nullptr; track = midi->GetNextTrack(track))
    if (!skipTrack0 || !track->IsTempoTrack()) return track;
  return nullptr;
}

void CMidiNewView::SetTracks() {
  if (m_nViewType == MIDI_VIEW_OVERVIEW) {
    SetParts();
    return;
  }
  CMidi* midi = GetMidi();
  m_Tracks.SetRedraw(FALSE);
  m_Tracks.ResetContent();
  m_nSel = -1;
  const bool listsTempo = m_nViewType == MIDI_VIEW_EVENT_LIST || m_nViewType == MIDI_VIEW_OVERVIEW ||
                          m_nViewType == MIDI_VIEW_KARAOKE;
  for (int p = 0; midi != nullptr && p < midi->GetNumParts(); ++p) {
    CMidiPart* part = midi->GetPart(p);
    for (int t = 0; t < part->GetNumTracks(false); ++t) {
      CMidiTrack* track = part->GetTrack(unsigned(t));
      // A tempo track is listed only for the first part, and for the piano
      // roll only while the model is not split.
      if (track->IsTempoTrack() && (part->GetIndex() > 0 || (!listsTempo && midi->IsSplitDone()))) continue;
      const int item = m_Tracks.AddString(track->GetDisplayName(false));
      m_Tracks.SetItemDataPtr(item, track);
      if (track == m_pTrack) m_nSel = item;
    }
  }
  m_Tracks.SetRedraw(TRUE);
  // When m_pTrack is not among the rows, the first row stands in, and m_pTrack is read back below
  // so that field and selection agree.
  if (m_nSel < 0 && m_Tracks.GetCount() > 0) m_nSel = 0;
  m_Tracks.SetCurSel(m_nSel);
  m_ViewType.SetCurSel(m_nViewType);
  if (m_nSel >= 0) m_pTrack = static_cast<CMidiTrack*>(m_Tracks.GetItemDataPtr(m_nSel));
  // For karaoke the list still shows and sets a track, but the user cannot change it.
  m_Tracks.EnableWindow(m_nViewType != MIDI_VIEW_KARAOKE);
}

void CMidiNewView::SetParts() {
  CMidi* midi = GetMidi();
  m_Tracks.ResetContent();
  m_nSel = -1;
  for (int p = 0; midi != nullptr && p < midi->GetNumParts(); ++p) {
    CMidiPart* part = midi->GetPart(p);
    // A row needs the part's track 0 as its data, so a part without tracks gets none: parts with
    // 3, 0 and 2 tracks give two rows, the second for part 2.
    if (part->GetNumTracks(false) == 0) continue;
    const int item = m_Tracks.AddString(part->GetDisplayName(false));
    m_Tracks.SetItemDataPtr(item, part->GetTrack(0));
    if (part->GetTrack(0) == m_pTrack) m_nSel = item;
  }
  if (m_nSel < 0 && m_Tracks.GetCount() > 0) m_nSel = 0;
  m_Tracks.SetCurSel(m_nSel);
  m_pTrack = m_nSel >= 0 ? static_cast<CMidiTrack*>(m_Tracks.GetItemDataPtr(m_nSel)) : nullptr;
}

// A part passed in wins over the track's own part. The two casts are independent, so a view of
// both kinds gets both, and a null track leaves a per-track view's track alone. The update comes
// last, when the bindings are in place.
void CMidiNewView::SetupView(CMidiView* view, CMidiPart* part, CMidiTrack* track) {
  if (view == nullptr) return;
  if (auto* perPart = dynamic_cast<CMidiPerPartView*>(view)) {
    CMidi* midi = view->GetMidi();
    if (part == nullptr) {
      if (track != nullptr)
        part = track->GetPart();
      else if (midi != nullptr && midi->GetNumParts() > 0)
        part = midi->GetPart(0);
    }
    perPart->SetDisplayedPart(part);
  }
  if (auto* perTrack = dynamic_cast<CMidiPerTrackView*>(view); perTrack != nullptr && track != nullptr)
    perTrack->SetDisplayedTrack(track);
  view->Update(nullptr, 0, nullptr);
}
