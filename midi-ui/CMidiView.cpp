/*
 * Carries out the commands that MIDI views share: snapping, file settings, event editing,
 * dragging, velocity and duration scaling, copy and paste. The scrolling and the form view each
 * find the model through their document and pass it to the common CMidiView code, while the
 * per-part and per-track views work on what they display. A scaling or paste opens an operation on
 * the model's operator, edits the notes, lets FollowPartEdit or FollowTrackEdit bring the score up
 * to date and then finishes; a failed edit cancels instead. The clipboard is a single one reached
 * through CMidiPianoRoll.
 */
#include "midi-ui/CMidiView.h"

#include <algorithm>
#include <cstdlib>

#include "framework/windows/CCmdUI.h"
#include "framework/windows/CDocument.h"
#include "midi-ui/CMidiFileDialog.h"
#include "midi-ui/CMidiPianoRoll.h"
#include "midi-ui/CMidiSelectionDialog.h"
#include "midi-ui/CMidiVelocityDurationDialog.h"
#include "midi/model/CMidi.h"
#include "midi/model/CMidiClipboard.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiNote.h"
#include "midi/model/CMidiProgramChange.h"
#include "midi/model/CMidiSystem.h"
#include "midi/model/CMidiTempo.h"
#include "midi/model/CMidiPart.h"
#include "midi/model/CMidiTrack.h"
#include "midi/to-score/CMidi2Score.h"
#include "operations/CScoreOperator.h"
#include "operations/IScoreDocument.h"
#include "score-base/user-libraries/CMidiInstruments.h"
#include "score-model/structure/CScore.h"
#include "services/CGProperties.h"

namespace {

// The undoable operation that deletes an event from the event dialog.
const UINT kDeleteEventOperation = 44182;

// The framework document behind a model, when it has one.
CDocument* MidiDocumentOf(CMidi* midi) {
  // A cross cast, since the model knows its document only as an IScoreDocument; a null model or a
  // document that is no CDocument gives null.
  return midi != nullptr ? dynamic_cast<CDocument*>(midi->GetDocument()) : nullptr;
}

}  // namespace

CMidiView::OpenMidiViewHook CMidiView::s_pOpenMidiView = nullptr;
CMidiView::JukeboxPlayingHook CMidiView::s_pJukeboxPlaying = nullptr;
CMidiView::CloseTaskWindowHook CMidiView::s_pCloseTaskWindow = nullptr;
CMidiView::HistoryDropDownHook CMidiView::s_pHistoryDropDown = nullptr;

void CMidiView::SetNoteSnap(UINT commandId) {
  if (CMidi* midi = GetMidi()) midi->SetNoteSnap(commandId);
}

long CMidiView::GetSnapGrid() const {
  const CMidi* midi = GetMidi();
  if (midi == nullptr) return 1;
  // A grid below one tick would divide by zero.
  return midi->GetNoteSnap() > 0 ? midi->GetNoteSnap() : 1;
}

// Rounds t to the nearest grid line, then prefers the alternative if that is strictly closer. With
// a grid of 120, 170 has remainder 50 and goes to 120; an alternative of 200 is only 30 away and
// wins over it. A remainder of exactly half the grid goes down, so 180 also gives 120. Without a
// model t comes back as it is, whatever the alternative.
long CMidiView::SnapNote(long t, long alternative) const {
  if (GetMidi() == nullptr) return t;
  const long g = GetSnapGrid();
  const long r = t % g;
  long s = t - r;
  if (r > g / 2) s += g;
  return std::labs(t - alternative) < std::labs(t - s) ? alternative : s;
}

void CMidiView::FileSettings(CMidiPart* part, CMidiTrack* track) {
  if (part == nullptr || GetMidi() == nullptr) return;
  // The cast looks for the window in the object that CMidiView is a base of; the dialog gets a
  // null parent if there is none.
  CMidiFileDialog dialog(part, dynamic_cast<CWnd*>(this));
  if (dialog.DoModal() != IDOK) return;
  ApplyFileSettings(part, track, dialog);
}

// Applies a dialog that has already ended with OK, so it can run without showing one. Signature,
// key, tempo, division and instruments form one operation; the page layout, the instrument set and
// the view update come after it is finished. A null part, or a model without an operator, changes
// nothing.
void CMidiView::ApplyFileSettings(CMidiPart* part, CMidiTrack* track, const CMidiFileDialog& dialog) {
  CMidi* midi = part != nullptr ? part->GetMidi() : nullptr;
  CScoreOperator* op = midi != nullptr ? midi->GetOperator() : nullptr;
  if (op == nullptr) return;
  op->BeginOperation(kFileSettingsOperation);
  if (CMidiSystem* first = part->GetFirstSystem()) {
    // The two halves are checked separately: an index outside its list, such as -1 for no choice,
    // keeps the present numerator or denominator while the other half can still change.
    const bool numerator = dialog.m_nNumerator >= 0 && dialog.m_nNumerator < CMidiFileDialog::kNumerators;
    const bool denominator = dialog.m_nDenominator >= 0 && dialog.m_nDenominator < CMidiFileDialog::kDenominators;
    first->OpChangeTimeSignature(op, numerator ? dialog.GetTimeSignatureNum() : first->GetNumerator(),
                                 denominator ? dialog.GetTimeSignatureDen() : first->GetDenominator());
    if (dialog.m_nKeyIndex >= 0 && dialog.m_nKeyIndex <= 14) {
      // A mode of -1, no choice, counts as 0.
      const int mode = std::max(dialog.m_nMode, 0);
      // With a track that has a measure in the first system, only that measure gets the key;
      // otherwise the whole system does.
      CMidiMeasure* measure = track != nullptr ? first->GetMeasureByTrack(track) : nullptr;
      if (measure != nullptr)
        measure->OpChangeKeySignature(op, dialog.GetKeySignature(), mode);
      else
        first->OpChangeKeySignature(op, dialog.GetKeySignature(), mode);
    }
    const long tempo = CMidiTempo::BPMToMidiTempo(dialog.m_nTempo);
    // A tempo that converts to less than 1 is left out, and the old one stays.
    if (tempo >= 1) first->OpChangeTempoOnMeasureStart(op, tempo);
  }
  // A division is 15 bits in a file's header; 0 would divide by zero.
  const int division = dialog.GetDivision();
  if (division >= 1 && division <= 32767) midi->OpChangeDivision(op, division);
  // Done before FinishOperation, so that the instrument corrections belong to the same operation
  // as the settings.
  part->CorrectInstruments(op);
  op->FinishOperation();
  part->RearrangeScorePages();
  part->RearrangeScorePages();
  IScoreDocument* document = midi->GetDocument();
  // The instrument set is written straight into the score's voices, not through op. It needs a
  // document with a score and a value from INSTR_GM to INSTR_CUSTOM; any other value leaves the
  // score's set alone.
  if (CScore* score = document != nullptr ? document->GetScore() : nullptr)
    if (dialog.m_nInstrumentSet >= INSTR_GM && dialog.m_nInstrumentSet <= INSTR_CUSTOM)
      score->GetVoices().m_instrSet = static_cast<unsigned short>(dialog.m_nInstrumentSet);
  if (CDocument* frameworkDocument = MidiDocumentOf(midi)) frameworkDocument->UpdateAllViews(nullptr, 0, nullptr);
}

int CMidiView::RunEventDialog(CMidiTrackEvent* event, CView* parent, bool special) {
  CMidiEventDialog dialog(event, parent, special);
  return static_cast<int>(dialog.DoModal());
}

void CMidiView::EditEvent(CMidi* midi, CMidiTrackEvent* event, CView* parent, CScoreOperator* op,
                          bool allowSpecial) {
  auto* program = dynamic_cast<CMidiProgramChange*>(event);
  // Only a program change that is not the default one can be special, and only if the caller
  // allows it; for any other event program is null and the flag is false.
  const bool special = allowSpecial && program != nullptr && !program->IsDefault();
  ApplyEventDialogResult(midi, event, op, RunEventDialog(event, parent, special));
}

// Ends what the event dialog began. A non-null op is the caller's open operation: cancel drops it,
// OK finishes it, and delete replaces it. With a null op, cancel does nothing and OK only
// refreshes the views. Results other than these three leave the operation as it is, so a new
// dialog result needs a branch here.
void CMidiView::ApplyEventDialogResult(CMidi* midi, CMidiTrackEvent* event, CScoreOperator* op, int result) {
  CDocument* document = MidiDocumentOf(midi);
  if (result == IDCANCEL) {
    // Double clicks open the dialog without an operation of their own.
    if (op != nullptr) op->CancelOperation();
  } else if (result == kDeleteResult) {
    // The caller's operation is dropped first, so that the deletion starts from the event as it
    // was and becomes an operation with its own name. Without one, the model's operator is used.
    if (op != nullptr)
      op->CancelOperation();
    else if (midi != nullptr)
      op = midi->GetOperator();
    // Without an operator nothing is deleted, and the views need no refresh.
    if (op == nullptr) return;
    op->BeginOperation(kDeleteEventOperation);
    if (event != nullptr) event->OpRemove(op);
    op->FinishOperation();
    if (document != nullptr) document->UpdateAllViews(nullptr, 0, nullptr);
  } else if (result == IDOK) {
    if (op != nullptr) op->FinishOperation();
    if (document != nullptr) document->UpdateAllViews(nullptr, 0, nullptr);
  }
}

// ---- CMidiScrView

IMPLEMENT_DYNCREATE(CMidiScrView, CScrView)

BEGIN_MESSAGE_MAP(CMidiScrView, CScrView)
  ON_COMMAND(CMidiView::ID_VIEW_PLAYBACK_DETAILS, OnViewPlaybackDetails)
  ON_UPDATE_COMMAND_UI(CMidiView::ID_VIEW_PLAYBACK_DETAILS, OnUpdateViewPlaybackDetails)
  ON_COMMAND_RANGE(CMidiView::ID_NOTE_SNAP_FIRST, CMidiView::ID_NOTE_SNAP_LAST, OnNoteSnap)
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, UINT(CMidiView::ID_NOTE_SNAP_FIRST), UINT(CMidiView::ID_NOTE_SNAP_LAST),
   AfxSigCmdUI, AFX_PMSG_CAST(void (CCmdTarget::*)(CCmdUI*), &CMidiScrView::OnUpdateNoteSnap)},
  ON_COMMAND(CMidiView::ID_VIEW_SYNCHRONIZE, OnViewSynchronize)
  ON_UPDATE_COMMAND_UI(CMidiView::ID_VIEW_SYNCHRONIZE, OnUpdateViewSynchronize)
  ON_COMMAND(CMidiView::ID_EDIT_SELECT, OnEditSelect)
END_MESSAGE_MAP()

CMidi* CMidiScrView::GetMidi() const {
  auto* document = dynamic_cast<IScoreDocument*>(GetDocument());
  return document != nullptr ? document->GetMidi() : nullptr;
}

void CMidiScrView::OnViewPlaybackDetails() {
  // Switches between time types 0 and 1; any type other than 0 goes back to 0. OnUpdate is then
  // called directly, so only this view is brought up to date, not the others of the document.
  SetTimeType(MidiTimeType(m_timeType == MidiTimeType(0) ? 1 : 0));
  OnUpdate(nullptr, 0, nullptr);
}

void CMidiScrView::OnUpdateViewPlaybackDetails(CCmdUI* pCmdUI) {
  auto* document = dynamic_cast<IScoreDocument*>(GetDocument());
  // The choice of time type is offered only where the document has both a MIDI model and a score.
  const bool linked = document != nullptr && document->GetMidi() != nullptr && document->HasScore();
  pCmdUI->Enable(linked);
  pCmdUI->SetCheck(m_timeType == MidiTimeType(0) ? 1 : 0);
}

void CMidiScrView::OnNoteSnap(UINT id) { SetNoteSnap(id); }

void CMidiScrView::OnUpdateNoteSnap(CCmdUI* pCmdUI) {
  const CMidi* midi = GetMidi();
  // Without a model the item with command 22404 carries the check, so one entry can still show as
  // chosen.
  const UINT current = midi != nullptr ? midi->GetNoteSnapCommand() : 22404;
  pCmdUI->SetCheck(pCmdUI->m_nID == current ? 1 : 0);
}

void CMidiScrView::OnViewSynchronize() {
  // The setting lives in g_Properties rather than in the view, so both view classes read and
  // switch the same one.
  g_Properties->SetHiddenPropertyValue_bool(kViewsInStepProperty,
                                            !g_Properties->GetHiddenPropertyValue_bool(kViewsInStepProperty));
}

void CMidiScrView::OnUpdateViewSynchronize(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck(g_Properties->GetHiddenPropertyValue_bool(kViewsInStepProperty) ? 1 : 0);
}

// ---- CMidiFormView

IMPLEMENT_DYNAMIC(CMidiFormView, CFormView)

BEGIN_MESSAGE_MAP(CMidiFormView, CFormView)
  ON_COMMAND(CMidiView::ID_VIEW_PLAYBACK_DETAILS, OnViewPlaybackDetails)
  ON_UPDATE_COMMAND_UI(CMidiView::ID_VIEW_PLAYBACK_DETAILS, OnUpdateViewPlaybackDetails)
  ON_COMMAND_RANGE(CMidiView::ID_NOTE_SNAP_FIRST, CMidiView::ID_NOTE_SNAP_LAST, OnNoteSnap)
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, UINT(CMidiView::ID_NOTE_SNAP_FIRST), UINT(CMidiView::ID_NOTE_SNAP_LAST),
   AfxSigCmdUI, AFX_PMSG_CAST(void (CCmdTarget::*)(CCmdUI*), &CMidiFormView::OnUpdateNoteSnap)},
  ON_COMMAND(CMidiView::ID_VIEW_SYNCHRONIZE, OnViewSynchronize)
  ON_UPDATE_COMMAND_UI(CMidiView::ID_VIEW_SYNCHRONIZE, OnUpdateViewSynchronize)
  ON_COMMAND(CMidiView::ID_EDIT_SELECT, OnEditSelect)
END_MESSAGE_MAP()

CMidi* CMidiFormView::GetMidi() const {
  auto* document = dynamic_cast<IScoreDocument*>(GetDocument());
  return document != nullptr ? document->GetMidi() : nullptr;
}

void CMidiFormView::OnViewPlaybackDetails() {
  SetTimeType(MidiTimeType(m_timeType == MidiTimeType(0) ? 1 : 0));
  OnUpdate(nullptr, 0, nullptr);
}

void CMidiFormView::OnUpdateViewPlaybackDetails(CCmdUI* pCmdUI) {
  // Only the check is set here; unlike the scrolling view's handler, this one does not look for a
  // score.
  pCmdUI->SetCheck(m_timeType == MidiTimeType(0) ? 1 : 0);
}

void CMidiFormView::OnNoteSnap(UINT id) { SetNoteSnap(id); }

void CMidiFormView::OnUpdateNoteSnap(CCmdUI* pCmdUI) {
  const CMidi* midi = GetMidi();
  const UINT current = midi != nullptr ? midi->GetNoteSnapCommand() : 22404;
  pCmdUI->SetCheck(pCmdUI->m_nID == current ? 1 : 0);
}

void CMidiFormView::OnViewSynchronize() {
  g_Properties->SetHiddenPropertyValue_bool(kViewsInStepProperty,
                                            !g_Properties->GetHiddenPropertyValue_bool(kViewsInStepProperty));
}

void CMidiFormView::OnUpdateViewSynchronize(CCmdUI* pCmdUI) {
  pCmdUI->SetCheck(g_Properties->GetHiddenPropertyValue_bool(kViewsInStepProperty) ? 1 : 0);
}

void CMidiFormView::OnEditSelect() {
  CMidiSelectionDialog dialog(GetMidi(), this);
  dialog.DoModal();
}

void CMidiScrView::OnEditSelect() {
  CMidiSelectionDialog dialog(GetMidi(), this);
  dialog.DoModal();
}

CScoreOperator* CMidiView::GetOperator() const {
  CMidi* midi = GetMidi();
  return midi != nullptr ? midi->GetOperator() : nullptr;
}

// Turns a drag of one event to time t into changes of its start or length, and tells whether there
// were any. A tied note stands for its whole chain, so the first note is moved and the total
// duration is used. Tracks with a corresponding staff are refused. Times are in the view's
// m_timeType, so t must be too. No operation is begun or finished here; that is left to the
// caller.
bool CMidiView::HandleUserOperation(CMidiTrackEvent* event, UINT kind, long t) {
  if (event == nullptr) return false;
  auto* note = dynamic_cast<CMidiNote*>(event);
  if (note != nullptr) {
    note = note->GetFirstTiedNote();
    event = note;
  }
  CMidiTrack* track = event->GetTrack();
  CScoreOperator* op = GetOperator();
  if (op == nullptr || track == nullptr || track->GetCorrespondingStaff() != nullptr) return false;
  const long start = event->GetAbsTime(m_timeType);
  const long duration = note != nullptr ? note->GetTotalDuration(m_timeType) : 0;
  const long end = start + duration;
  bool changed = false;
  // With a start of 480 and an end of 720, dragging the end to 960 gives a duration of 480.
  if (kind == kDragNewEnd) {
    // A note keeps a length: an end at or before its start changes nothing.
    if (note != nullptr && end != t && t > start) {
      note->OpChangeDuration(op, t - start);
      changed = true;
    }
  } else if (kind == kDragMove || kind == kDragNewStart) {
    // A new start has to stay before a note's end: for a note from 480 to 720, 600 leaves a
    // duration of 120, while 720 or later changes nothing. An event that is no note has no length,
    // so it can go to any other time.
    if (start != t && (kind == kDragMove || note == nullptr || t < end)) {
      event->OpChangeTime(op, t);
      // A move sets the old duration again, and a new start keeps the old end. Both numbers were
      // taken before OpChangeTime, so they do not depend on what that call did to the note.
      if (note != nullptr) note->OpChangeDuration(op, kind == kDragMove ? duration : end - t);
      changed = true;
    }
  }
  // Runs even when the drag changed nothing.
  event->RepairInstrumentsAfterMove(op);
  return changed;
}

bool CMidiPerPartView::CopyPartToClipboard() {
  CMidiPart* part = GetDisplayedPart();
  // False means that no part is displayed or that the clipboard did not copy.
  if (part == nullptr) return false;
  part->SelectedToCopyAll(true);
  return CMidiPianoRoll::GetClipboard()->CopyPart(part);
}

bool CMidiPerTrackView::CopyTrackToClipboard() {
  CMidiTrack* track = GetDisplayedTrack();
  if (track == nullptr) return false;
  track->SelectedToCopyAll(true);
  return CMidiPianoRoll::GetClipboard()->CopyTrack(track);
}

// Brings the score in line with an edited part. A part without a counterpart in the score only has
// its instruments corrected. For a linked part, a null list of measures means the whole part, a
// filled list just those measures, and an empty list nothing at all, not even a new page layout.
// Call it before FinishOperation, so that the score changes join the operation of the edit.
void CMidiView::FollowPartEdit(CMidiPart* part, CScoreOperator* op, const std::vector<CMidiMeasure*>* measures) {
  if (part == nullptr || op == nullptr) return;
  if (part->GetCorrespondingPart() == nullptr) {
    part->CorrectInstruments(op);
    return;
  }
  if (measures == nullptr)
    CMidi2Score::ReconvertPart(part, op);
  else if (!measures->empty())
    CMidi2Score::ReconvertMeasures(*measures, op);
  else
    return;
  // Twice: the second pass settles what the first one's new line breaks
  // moved.
  part->RearrangeScorePages();
  part->RearrangeScorePages();
}

// The same rules as in FollowPartEdit, decided by the track's staff instead of the part: null
// converts the whole track, and an empty list does nothing.
void CMidiView::FollowTrackEdit(CMidiTrack* track, CScoreOperator* op, const std::vector<CMidiMeasure*>* measures) {
  if (track == nullptr || op == nullptr) return;
  if (track->GetCorrespondingStaff() == nullptr) {
    track->CorrectInstruments(op);
    return;
  }
  if (measures == nullptr)
    CMidi2Score::ReconvertTrack(track, op);
  else if (!measures->empty())
    CMidi2Score::ReconvertMeasures(*measures, op);
  else
    return;
  // Pages are laid out for a part as a whole, so a change in one track goes through its part,
  // twice for the reason given in FollowPartEdit.
  if (CMidiPart* part = track->GetPart()) {
    part->RearrangeScorePages();
    part->RearrangeScorePages();
  }
}

namespace {

// The dialog's factors when it ends with OK and a percentage other than
// 100.
bool AskVelocityDuration(CWnd* parent, double& v, double& d) {
  CMidiVelocityDurationDialog dialog(parent);
  // Two values of 100 count like a cancelled dialog, so that no operation is opened for a scaling
  // that changes nothing. In both cases v and d stay untouched.
  if (dialog.DoModal() != IDOK || (dialog.m_nVelocity == 100 && dialog.m_nDuration == 100)) return false;
  // The division is by 100.0 to keep fractions: 150 becomes 1.5, and 100 becomes exactly 1.0,
  // which the scaling functions test for.
  v = dialog.m_nVelocity / 100.0;
  d = dialog.m_nDuration / 100.0;
  return true;
}

CScoreOperator* OperatorOf(CMidi* midi) { return midi != nullptr ? midi->GetOperator() : nullptr; }

}  // namespace

bool CMidiPerPartView::OnVelocityDuration(CWnd* parent) {
  double v = 1.0, d = 1.0;
  // The part is checked first, so the dialog does not open when there is nothing to scale.
  if (GetDisplayedPart() == nullptr || !AskVelocityDuration(parent, v, d)) return false;
  return ChangeVD(v, d);
}

// Scales the selected notes of the displayed part without asking, as one operation.
bool CMidiPerPartView::ChangeVD(double velocityFactor, double durationFactor) {
  CMidiPart* part = GetDisplayedPart();
  CScoreOperator* op = part != nullptr ? OperatorOf(part->GetMidi()) : nullptr;
  if (op == nullptr) return false;
  op->BeginOperation(CMidiVelocityDurationDialog::kOperationName);
  bool ok;
  {
    // The block ends the life of notes before anything else happens: its destructor finishes the
    // separate operation of a linked part, and only then is the outer one cancelled or the score
    // converted from the new notes.
    CNoteEditOperator notes(part->GetMidi(), op, part->GetCorrespondingPart() != nullptr);
    ok = CMidiVelocityDurationDialog::ChangeVDPart(notes.Get(), part, velocityFactor, durationFactor);
  }
  if (!ok) {
    op->CancelOperation();
    return false;
  }
  CMidiView::FollowPartEdit(part, op, nullptr);
  op->FinishOperation();
  return true;
}

bool CMidiPerTrackView::OnVelocityDuration(CWnd* parent) {
  double v = 1.0, d = 1.0;
  if (GetDisplayedTrack() == nullptr || !AskVelocityDuration(parent, v, d)) return false;
  return ChangeVD(v, d);
}

bool CMidiPerTrackView::ChangeVD(double velocityFactor, double durationFactor) {
  CMidiTrack* track = GetDisplayedTrack();
  if (track == nullptr) return false;
  // A track that is not editable counts as done and leaves no empty operation behind, in keeping
  // with ChangeVDTrack.
  if (!track->IsEditable()) return true;
  CScoreOperator* op = track->GetPart() != nullptr ? OperatorOf(track->GetPart()->GetMidi()) : nullptr;
  if (op == nullptr) return false;
  op->BeginOperation(CMidiVelocityDurationDialog::kOperationName);
  bool ok;
  {
    CNoteEditOperator notes(track->GetPart()->GetMidi(), op, track->GetCorrespondingStaff() != nullptr);
    ok = CMidiVelocityDurationDialog::ChangeVDTrack(notes.Get(), track, velocityFactor, durationFactor);
  }
  if (!ok) {
    op->CancelOperation();
    return false;
  }
  // Null, because the scaling gives no list of the measures it changed; a linked track is
  // converted as a whole.
  CMidiView::FollowTrackEdit(track, op, nullptr);
  op->FinishOperation();
  return true;
}

namespace {

// The clipboard mode of the dialog's paste kind: 2 replaces, 3 inserts, the
// others mix (0 as new tracks).
MidiPasteMode PasteModeOf(int kind) {
  return kind == 2 ? MIDI_PASTE_REPLACE : kind == 3 ? MIDI_PASTE_INSERT : MIDI_PASTE_MIX;
}

// The measures the score must follow after a paste: those the clipboard
// reports; a replacing or inserting paste reaches further (what it cleared
// or moved), so the whole part then.
const std::vector<CMidiMeasure*>* PastedMeasures(CMidiClipboard* clipboard, MidiPasteMode mode) {
  // The pointer leads to the clipboard's own list, so it has to be used before another paste
  // changes that.
  return mode == MIDI_PASTE_MIX ? &clipboard->GetTouchedMeasures() : nullptr;
}

}  // namespace

// Opens no operation itself. An empty clipboard or a missing part gives false, on which the
// callers cancel theirs.
bool CMidiPerPartView::PasteClipboardToPart(long time, int count, int firstTrack, MidiPasteMode mode, bool oneTrack,
                                            bool newTracks) {
  CMidiPart* part = GetDisplayedPart();
  CMidiClipboard* clipboard = CMidiPianoRoll::GetClipboard();
  if (part == nullptr || clipboard->IsEmpty()) return false;
  // Paste takes the count before the time, the reverse of this method's order; both are integers,
  // so a mix-up would still compile.
  return clipboard->Paste(part, count, time, firstTrack, mode, oneTrack, newTracks);
}

// The plain paste: one copy at the given time, mixed into the existing notes from the clipboard's
// first track on.
bool CMidiPerPartView::OnPaste(long time) {
  CMidiPart* part = GetDisplayedPart();
  CMidiClipboard* clipboard = CMidiPianoRoll::GetClipboard();
  CScoreOperator* op = part != nullptr ? OperatorOf(part->GetMidi()) : nullptr;
  if (op == nullptr) return false;
  op->BeginOperation(CMidiClipboard::kPasteName);
  if (!PasteClipboardToPart(time, 1, clipboard->GetFirstTrack(), MIDI_PASTE_MIX, false, false)) {
    op->CancelOperation();
    return false;
  }
  // The list is read only after the paste, which is what fills it with the measures it touched.
  CMidiView::FollowPartEdit(part, op, &clipboard->GetTouchedMeasures());
  op->FinishOperation();
  return true;
}

bool CMidiPerTrackView::PasteClipboardToTrack(long time, int count, MidiPasteMode mode, bool newTracks) {
  CMidiTrack* track = GetDisplayedTrack();
  CMidiPart* part = track != nullptr ? track->GetPart() : nullptr;
  CMidiClipboard* clipboard = CMidiPianoRoll::GetClipboard();
  if (part == nullptr || clipboard->IsEmpty()) return false;
  // The clipboard pastes into a part, so the track is given by its index there, with the one-track
  // flag set to keep the paste on it.
  return clipboard->Paste(part, count, time, part->FindTrack(track), mode, true, newTracks);
}

bool CMidiPerTrackView::OnPaste(long time) {
  CMidiTrack* track = GetDisplayedTrack();
  CScoreOperator* op = track != nullptr && track->GetPart() != nullptr ? OperatorOf(track->GetPart()->GetMidi()) : nullptr;
  if (op == nullptr) return false;
  op->BeginOperation(CMidiClipboard::kPasteName);
  if (!PasteClipboardToTrack(time, 1, MIDI_PASTE_MIX, false)) {
    op->CancelOperation();
    return false;
  }
  // Just the touched measures are converted, which is enough for a mixing paste.
  CMidiView::FollowTrackEdit(track, op, &CMidiPianoRoll::GetClipboard()->GetTouchedMeasures());
  op->FinishOperation();
  return true;
}

bool CMidiPerPartView::OnPasteSpecial(long time, int trackIndex, CWnd* parent) {
  CMidiPart* part = GetDisplayedPart();
  CMidiClipboard* clipboard = CMidiPianoRoll::GetClipboard();
  CScoreOperator* op = part != nullptr ? OperatorOf(part->GetMidi()) : nullptr;
  // All of this is checked before the dialog opens. At least one track is needed because the clamp
  // below would otherwise have an upper limit of -1, under its lower one.
  if (op == nullptr || clipboard->IsEmpty() || part->GetNumTracks(false) == 0) return false;
  CMidiPasteDialog dialog(part, parent);
  dialog.m_nReferenceTime = int(std::max(0L, time));
  // An index outside the part goes to the nearest track: with three tracks, 5 becomes 2 and -1
  // becomes 0.
  dialog.m_pTrack = part->GetTrack(unsigned(std::clamp(trackIndex, 0, part->GetNumTracks(false) - 1)));
  dialog.m_nTarget = 0;
  if (RunPasteDialog(dialog) != IDOK) return false;
  const MidiPasteMode mode = PasteModeOf(dialog.m_nMode);
  // The dialog's track sets where the paste begins; if it holds none, the clipboard's first track
  // does.
  const int first = dialog.m_pTrack != nullptr ? part->FindTrack(dialog.m_pTrack) : clipboard->GetFirstTrack();
  // Opened only after OK, so a cancelled dialog leaves no operation to undo.
  op->BeginOperation(CMidiClipboard::kPasteName);
  if (!PasteClipboardToPart(dialog.m_nStartTime, int(dialog.m_nRepeat), first, mode, dialog.m_nTarget == 1,
                            dialog.m_nMode == 0)) {
    op->CancelOperation();
    return false;
  }
  CMidiView::FollowPartEdit(part, op, PastedMeasures(clipboard, mode));
  op->FinishOperation();
  return true;
}

bool CMidiPerTrackView::OnPasteSpecial(long time, CWnd* parent) {
  CMidiTrack* track = GetDisplayedTrack();
  CMidiPart* part = track != nullptr ? track->GetPart() : nullptr;
  CMidiClipboard* clipboard = CMidiPianoRoll::GetClipboard();
  CScoreOperator* op = part != nullptr ? OperatorOf(part->GetMidi()) : nullptr;
  if (op == nullptr || clipboard->IsEmpty()) return false;
  CMidiPasteDialog dialog(part, parent);
  dialog.m_nReferenceTime = int(std::max(0L, time));
  dialog.m_pTrack = track;
  dialog.m_nTarget = 1;
  // The displayed track is the fixed target, so the dialog offers no choice of track, and the
  // paste below does not read m_pTrack back.
  dialog.m_bTrackEnabled = false;
  if (RunPasteDialog(dialog) != IDOK) return false;
  const MidiPasteMode mode = PasteModeOf(dialog.m_nMode);
  op->BeginOperation(CMidiClipboard::kPasteName);
  if (!PasteClipboardToTrack(dialog.m_nStartTime, int(dialog.m_nRepeat), mode, dialog.m_nMode == 0)) {
    op->CancelOperation();
    return false;
  }
  // A mixing paste is followed in this track by its touched measures. Replacing and inserting have
  // no such list here, and the whole part is converted even though the paste was aimed at one
  // track.
  if (mode == MIDI_PASTE_MIX)
    CMidiView::FollowTrackEdit(track, op, &clipboard->GetTouchedMeasures());
  else
    CMidiView::FollowPartEdit(part, op, nullptr);
  op->FinishOperation();
  return true;
}

// For a linked part or track, a second operator on the same document, sharing the model's ID
// generator, is made and its operation opened at once, so the note edits stay apart from op. If
// linked is false or a pointer is null, none is made and m_pOperator is the only one.
CNoteEditOperator::CNoteEditOperator(CMidi* midi, CScoreOperator* op, bool linked) : m_pOperator(op) {
  if (!linked || midi == nullptr || op == nullptr) return;
  m_pOwn = new CScoreOperator(op->GetDocument(), nullptr, midi->GetIDGen());
  m_pOwn->BeginOperation(0);
}

// Finishes and frees the operator made by the constructor. The one passed in is left open, since
// its operation belongs to the caller.
CNoteEditOperator::~CNoteEditOperator() {
  if (m_pOwn == nullptr) return;
  m_pOwn->FinishOperation();
  delete m_pOwn;
}
