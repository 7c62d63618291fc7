// The score document's recording: arming a take into a piano roll's track
// (one track, two tracks split at a key, a new track, the drum kit or step
// time), starting it from the play command, and folding the take into the
// model when it stops (its notes snapped to the grid).
#include <algorithm>
#include <vector>

#include "app/COrkenna4Doc.h"
#include "framework/windows/CCmdUI.h"
#include "framework/windows/CFrameWnd.h"
#include "framework/windows/CView.h"
#include "framework/windows/Win32Windows.h"
#include "midi-ui/CMidiNewTrackDialog.h"
#include "midi-ui/CMidiNewView.h"
#include "midi-ui/CMidiView.h"
#include "midi-ui/CMidiViewBase.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiTrack.h"
#include "midi/model/CNoteSnapping.h"
#include "midi/to-score/CMidi2Score.h"
#include "operations/CScoreOperator.h"
#include "playback/state/CMidiPlayState.h"
#include "playback/state/CMidiPlayback.h"
#include "playback/state/CMidiRecState.h"
#include "playback/state/CMidiState.h"
#include "playback/state/IPlaybackPeers.h"

namespace {

// The recording (armed) state changed: the consoles' hint.
const long kHintArmed = PLAY_UPDATE_STATE;
// The name of a track made for a take.
const UINT kNewTrackName = 44187;
// The SystemParametersInfoA action used by OnRecord to fill a rectangle with the desktop's work
// area.
const UINT kWorkArea = 0x0030;

// A cast across the class hierarchy, needed because frames and the document's view list deal in
// CView. A null view gives null, so callers test only the result.
CView* AsView(CMidiPerTrackView* view) { return dynamic_cast<CView*>(view); }

void BringToTop(CMidiPerTrackView* view) {
  CView* v = AsView(view);
  CWnd* frame = v != nullptr ? v->GetParentFrame() : nullptr;
  if (frame != nullptr) frame->BringWindowToTop();
}

// Gives null for a null track or when the new window is not a per-track view. Callers store the
// result as it is, so a failed opening simply leaves the document unarmed.
CMidiPerTrackView* OpenRecordView(COrkenna4Doc* doc, CMidiTrack* track) {
  if (track == nullptr) return nullptr;
  return dynamic_cast<CMidiPerTrackView*>(doc->NewMidiView(MIDI_VIEW_PIANO_ROLL, track->GetPart(), track));
}

}  // namespace

// A non-null first record view is what "armed" means throughout; the second view, the split key
// and the mode flags only refine it.
bool COrkenna4Doc::IsRecordChecked() const { return m_pRecordView != nullptr; }

void COrkenna4Doc::NotifyRecordArmed() { PlaybackPeers::NotifyUpdate(this, kHintArmed); }

// Clears more than SetRecordTargets does, including step time and the running take, and sends no
// notification.
void COrkenna4Doc::ResetRecordingFields() {
  m_pRecordView = nullptr;
  m_pRecordView2 = nullptr;
  m_nSplitKey = 0;
  m_bVirtualDrumKit = false;
  m_bStepTimeRecord = false;
  m_bNewTrackRecord = false;
  m_bTakeUnderWay = false;
}

// Looks up the armed views in the document's current view list and drops those no longer there. A
// running take keeps m_bTakeUnderWay, so OnStopRecord still folds it in.
void COrkenna4Doc::ForgetClosedRecordViews() {
  bool armed = m_pRecordView != nullptr;
  bool first = false, second = false;
  POSITION pos = GetFirstViewPosition();
  while (pos != nullptr) {
    CView* view = GetNextView(pos);
    first = first || (m_pRecordView != nullptr && view == AsView(m_pRecordView));
    second = second || (m_pRecordView2 != nullptr && view == AsView(m_pRecordView2));
  }
  // Losing only the second window keeps the document armed; the next take then goes to the first
  // track alone, without a split.
  if (!second) m_pRecordView2 = nullptr;
  // The second view never stands without the first, so it goes too, along with the drum kit mode.
  if (!first) {
    m_pRecordView = nullptr;
    m_pRecordView2 = nullptr;
    m_bVirtualDrumKit = false;
  }
  // The consoles hear of it only when the armed state was really lost, not at each change of the
  // view list.
  if (armed && m_pRecordView == nullptr) NotifyRecordArmed();
}

void COrkenna4Doc::SetRecordTargets(CMidiPerTrackView* view, CMidiPerTrackView* view2, bool drumKit) {
  m_pRecordView = view;
  // A second view or the drum kit mode is accepted only together with a first view, so passing a
  // null view disarms completely. The step time option is left as it is.
  m_pRecordView2 = view != nullptr ? view2 : nullptr;
  m_bVirtualDrumKit = view != nullptr && drumKit;
  m_nSplitKey = 0;
  m_bNewTrackRecord = false;
  NotifyRecordArmed();
}

void COrkenna4Doc::ForgetRecordView(const CMidiPerTrackView* view) {
  if (view == nullptr) return;
  // Dropping the second view is silent, as the document stays armed; dropping the first goes
  // through SetRecordTargets, which clears the rest and notifies.
  if (view == m_pRecordView2) m_pRecordView2 = nullptr;
  if (view == m_pRecordView) SetRecordTargets(nullptr, nullptr, false);
}

void COrkenna4Doc::OnChangedViewList() {
  // Has to come before the base call: CDocument may close and delete the document once its last
  // view is gone, after which no member may be touched.
  ForgetClosedRecordViews();
  CDocument::OnChangedViewList();
}

bool COrkenna4Doc::IsPlaybackBusy() const {
  // Asks the shared playback instance and not this document's model, so playback begun elsewhere
  // can block arming too.
  CMidiPlayback* playback = CMidiPlayback::GetInstance(false);
  return playback != nullptr && (playback->IsPlaying() || playback->IsRecording());
}

void COrkenna4Doc::OnRecord() {
  // The command is a toggle: when armed it only disarms, without asking whether recording is
  // possible.
  if (m_pRecordView != nullptr) {
    m_pRecordView = nullptr;
    m_pRecordView2 = nullptr;
    m_bNewTrackRecord = false;
    NotifyRecordArmed();
    return;
  }
  if (!CanRecord() || IsPlaybackBusy()) return;
  CMidiNewTrackDialog dialog(this, nullptr);
  // Only this command lets the dialog offer a split; the drum kit uses the same dialog for one
  // track.
  dialog.m_bSplitAllowed = true;
  if (dialog.DoModal() != IDOK) {
    NotifyRecordArmed();
    return;
  }
  CMidiTrack* first = dialog.m_pLeftTrack;
  CMidiTrack* second = dialog.m_bSplit ? dialog.m_pRightTrack : nullptr;
  // Stored even without a split, which is harmless because OnRecord2 reads the key only when there
  // is a second track.
  m_nSplitKey = dialog.m_nSplitPitch;
  m_pRecordView = nullptr;
  m_pRecordView2 = nullptr;
  m_pRecordView = OpenRecordView(this, first);
  // Choosing the same track for both halves opens one window and arms an ordinary single-track
  // take.
  if (second != nullptr && second != first) m_pRecordView2 = OpenRecordView(this, second);
  if (m_pRecordView != nullptr && m_pRecordView2 != nullptr) {
    // The second track's window above, the first's below: half the work
    // area each.
    CRect area;
    // If the work area cannot be read or is empty, both windows stay where they opened and the
    // take is armed all the same.
    if (::SystemParametersInfoA(kWorkArea, 0, &area, 0) && !area.IsRectEmpty()) {
      // Integer halves: a work area 1001 high gives two windows of 500, the lower starting at top
      // + 500, with one row left over at the bottom.
      const int half = area.Height() / 2;
      CWnd* upper = AsView(m_pRecordView2)->GetParentFrame();
      CWnd* lower = AsView(m_pRecordView)->GetParentFrame();
      if (upper != nullptr) upper->SetWindowPos(nullptr, area.left, area.top, area.Width(), half, SWP_NOZORDER);
      if (lower != nullptr)
        lower->SetWindowPos(nullptr, area.left, area.top + half, area.Width(), half, SWP_NOZORDER);
      if (upper != nullptr) upper->ShowWindow(SW_SHOW);
      if (lower != nullptr) lower->ShowWindow(SW_SHOW);
    }
  }
  m_bNewTrackRecord = false;
  m_bVirtualDrumKit = false;
  NotifyRecordArmed();
}

void COrkenna4Doc::OnUpdateRecord(CCmdUI* pCmdUI) {
  // Playback under way does not grey the command; OnRecord turns the click down by itself through
  // IsPlaybackBusy.
  pCmdUI->Enable(m_pMidi != nullptr && CanRecord());
  pCmdUI->SetCheck(m_pRecordView != nullptr);
}

void COrkenna4Doc::OnRecordNew() {
  // When armed in whatever way, the command only disarms, by the first branch of OnRecord, and
  // makes no track.
  if (m_pRecordView != nullptr) {
    OnRecord();
    return;
  }
  if (m_pMidi != nullptr && CanRecord() && !IsPlaybackBusy() && m_pMidi->GetNumParts() > 0) {
    CMidiPart* part = m_pMidi->GetPart(0);
    CString name;
    name.LoadString(kNewTrackName);
    // The track count is the insertion index, so the track goes to the end of the first part: with
    // 3 tracks it is inserted at index 3. The views are then updated before a window is opened on
    // it.
    CMidiTrack* track = CMidiTrack::OpInsert(m_pMidi->GetOperator(), part, part->GetNumTracks(false), name);
    UpdateAllViews(nullptr, 0, nullptr);
    m_nSplitKey = 0;
    m_pRecordView = OpenRecordView(this, track);
    m_pRecordView2 = nullptr;
    m_bVirtualDrumKit = false;
    // The flag follows the window, so that the command shows as checked only if the new track was
    // really armed.
    m_bNewTrackRecord = m_pRecordView != nullptr;
  }
  NotifyRecordArmed();
}

void COrkenna4Doc::OnUpdateRecordNew(CCmdUI* pCmdUI) {
  pCmdUI->Enable(m_pMidi != nullptr && CanRecord());
  pCmdUI->SetCheck(m_pRecordView != nullptr && m_bNewTrackRecord);
}

void COrkenna4Doc::OnStepTimeRecord() {
  m_bStepTimeRecord = !m_bStepTimeRecord;
  // Switching the option off leaves an armed view alone; its next take is then recorded in real
  // time.
  if (m_bStepTimeRecord) OnRecord();
}

void COrkenna4Doc::OnUpdateStepTimeRecord(CCmdUI* pCmdUI) {
  // Greyed while the drum kit is armed, because that take starts in its own recording mode and
  // never reads the step time flag.
  pCmdUI->Enable(m_pMidi != nullptr && CanRecord() && !(m_pRecordView != nullptr && m_bVirtualDrumKit));
  pCmdUI->SetCheck(m_bStepTimeRecord);
}

void COrkenna4Doc::OnVirtualDrumKit() {
  // With nothing armed a track is chosen first; with a view armed the command only switches that
  // view between drum kit and ordinary recording.
  if (m_pRecordView == nullptr) {
    CMidiNewTrackDialog dialog(this, nullptr);
    if (dialog.DoModal() == IDOK && dialog.m_pLeftTrack != nullptr) {
      m_pRecordView = OpenRecordView(this, dialog.m_pLeftTrack);
      m_pRecordView2 = nullptr;
      if (m_pRecordView != nullptr) m_bVirtualDrumKit = true;
    }
  } else {
    m_bVirtualDrumKit = !m_bVirtualDrumKit;
  }
  NotifyRecordArmed();
}

void COrkenna4Doc::OnUpdateVirtualDrumKit(CCmdUI* pCmdUI) {
  // Only a document without a score offers the drum kit.
  pCmdUI->Enable(m_pMidi != nullptr && m_pScore == nullptr && CanRecordVDK());
  pCmdUI->SetCheck(m_pRecordView != nullptr && m_bVirtualDrumKit);
}

void COrkenna4Doc::OnRecord2(CMidiTrack* track1, int voice1, CMidiTrack* track2, int voice2, int splitKey) {
  if (track1 == nullptr || m_pMidi == nullptr) return;
  auto* state = dynamic_cast<CMidiState*>(m_pMidi->CreateState(true));
  if (state == nullptr || state->GetRecState() == nullptr) return;
  CMidiRecState* rec = state->GetRecState();
  // The two lists run in parallel, one split value a track. With a split key of 60 they are
  // {track1, track2} and {60, 128}; a single track gets {128}, which lies above the highest MIDI
  // key, 127.
  std::vector<CMidiTrack*> tracks{track1};
  std::vector<int> splits;
  if (track2 != nullptr) {
    tracks.push_back(track2);
    splits = {splitKey, 128};
  } else {
    splits = {128};
  }
  rec->SetRecordingTracks(tracks, splits);
  rec->SetRecordingVoiceOrChannel(track1, voice1);
  if (track2 != nullptr) rec->SetRecordingVoiceOrChannel(track2, voice2);
  m_pMidi->StartRecording(m_bStepTimeRecord ? RECORDING_STEP_TIME : RECORDING_REAL_TIME);
  // Read back from the model, since the start may have failed. OnStopRecord relies on this flag to
  // fold in a take whose window was closed meanwhile.
  m_bTakeUnderWay = m_pMidi->IsRecording();
}

void COrkenna4Doc::OnVirtualDrumKit2(CMidiTrack* track, int voice) {
  if (track == nullptr || m_pMidi == nullptr) return;
  auto* state = dynamic_cast<CMidiState*>(m_pMidi->CreateState(true));
  if (state == nullptr || state->GetRecState() == nullptr) return;
  // One track takes everything here, so no split values are set.
  state->GetRecState()->SetRecordingTrack(track);
  state->GetRecState()->SetRecordingVoiceOrChannel(track, voice);
  m_pMidi->StartRecording(RECORDING_DRUM_KIT);
  m_bTakeUnderWay = m_pMidi->IsRecording();
}

// Expects a model and an armed first view, both used below without a test; OnPlayOnOff checks them
// before calling.
void COrkenna4Doc::StartArmedRecording() {
  // The MIDI windows leave their shuttle mode (the command toggles it in
  // the active one).
  if (CMidiViewBase::IsShuttle()) {
    // Sent and not posted, so that the windows have handled the command before the take starts.
    if (CWnd* main = AfxGetMainWnd()) main->SendMessage(WM_COMMAND, CMidiViewBase::ID_SHUTTLE, 0);
  }
  // The model's shuttle playback ends too: the take starts where the
  // shuttle stands.
  if (m_pMidi->IsShuttle()) {
    if (auto* state = dynamic_cast<CMidiState*>(m_pMidi->GetState())) {
      // The position is saved as the edit mark before the shuttle is switched off, while the state
      // still stands there.
      m_pMidi->SetEditMarkTime(state->GetCurrentScoreTime());
      state->SetShuttle(false);
      UpdateAllViews(nullptr, 12, nullptr);
    }
  }
  // With two windows the second is raised after the first and ends on top.
  BringToTop(m_pRecordView);
  if (m_bVirtualDrumKit) {
    OnVirtualDrumKit2(m_pRecordView->GetDisplayedTrack(), m_pRecordView->GetSelectedVoiceOrChannel());
    return;
  }
  if (m_pRecordView2 != nullptr) BringToTop(m_pRecordView2);
  // Without a second view the null track makes OnRecord2 ignore both the voice 0 and the split
  // key.
  OnRecord2(m_pRecordView->GetDisplayedTrack(), m_pRecordView->GetSelectedVoiceOrChannel(),
            m_pRecordView2 != nullptr ? m_pRecordView2->GetDisplayedTrack() : nullptr,
            m_pRecordView2 != nullptr ? m_pRecordView2->GetSelectedVoiceOrChannel() : 0, m_nSplitKey);
}

void COrkenna4Doc::OnStopRecord() {
  if (m_pMidi == nullptr) return;
  // Comes before the tests below, so playback stops even when there is no take to fold in.
  m_pMidi->StopPlayback();
  // Nothing armed and no take of ours to fold in (a take whose window was
  // closed or disarmed while it ran is still folded in: its notes would
  // otherwise stay unsnapped, outside the score and outside the undo list).
  if (m_pRecordView == nullptr && !m_bTakeUnderWay) {
    m_pRecordView2 = nullptr;
    m_nSplitKey = 0;
    m_bVirtualDrumKit = false;
    return;
  }
  m_bTakeUnderWay = false;
  // The take's tracks, taken from the recording view before it is let go.
  std::vector<CMidiTrack*> tracks;
  if (auto* state = dynamic_cast<CMidiState*>(m_pMidi->GetState()); state != nullptr && state->GetRecState())
    tracks = state->GetRecState()->GetRecordingTracks();
  // Kept in a local because the member is cleared next, while the view's snap grid is still to be
  // read.
  CMidiPerTrackView* view = m_pRecordView;
  // Nothing is armed and no take runs any more while the take is folded in
  // (a stop reached again from inside returns at once).
  m_pRecordView = nullptr;
  m_pRecordView2 = nullptr;
  m_nSplitKey = 0;
  m_bVirtualDrumKit = false;

  // The model's snap value is the fallback; the armed window's own grid wins if there is one. A
  // take whose window was closed has a null view and so uses the model's.
  long grid = m_pMidi->GetNoteSnap();
  if (auto* midiView = dynamic_cast<CMidiView*>(view)) grid = midiView->GetSnapGrid();
  // A grid of 0 or less becomes 1, so the snapping never gets an empty step.
  grid = std::max(grid, 1L);
  CNoteSnapping snapping;
  snapping.m_nRoundingMode = m_pScore != nullptr ? 2 : 1;
  // A third of the grid, but at least 1: a grid of 120 gives 40, a grid of 3 gives 1, and grids of
  // 1 and 2 would divide to 0 and so take the fixed 1.
  snapping.m_nTolerance = grid > 2 ? grid / 3 : 1;
  snapping.m_bDetectArythmicGroups = false;
  CScoreOperator* op = m_pMidi->GetOperator();
  // One operation encloses all tracks of the take, and FinishOperation below must match it under
  // the same null test.
  if (op != nullptr) op->BeginOperation(0);
  CMidiTrack* previous = nullptr;
  for (CMidiTrack* track : tracks) {
    // Comparing with the previous track is enough for the lists OnRecord2 builds, which hold at
    // most two: two windows showing the same track give {A, A}, and A is snapped once.
    if (track == nullptr || track == previous) continue;
    previous = track;
    // A staff's track follows its score: the snapping is not recorded, the
    // track converted back into the score is.
    const bool staff = m_pScore != nullptr && track->GetCorrespondingStaff() != nullptr;
    {
      // The block ends this editor before the track is converted back into the score. The snapping
      // keeps a pointer obtained from it, so the pointer must be set anew for each track.
      CNoteEditOperator notes(m_pMidi, op, staff);
      snapping.m_pOperator = notes.Get();
      snapping.SnapBeginDuration(track, grid, grid);
    }
    if (staff && op != nullptr) CMidi2Score::ReconvertTrack(track, op);
  }
  if (op != nullptr) op->FinishOperation();
  if (m_pScore != nullptr) {
    m_pMidi->RearrangeScorePages();
    m_pMidi->RearrangeScorePages();
  }
  // The views are refreshed only after the operation is finished and the pages are laid out; the
  // consoles then learn that nothing is armed.
  UpdateAllViews(nullptr, 0, nullptr);
  NotifyRecordArmed();
}
