// The editing controller's tablature operations: fret notes clicked onto a
// tablature staff's strings, the chords' rhythm changed, and fret entry: a
// note just put in (or clicked again) is framed and the digits typed set its
// fret until Return, Escape or Space, or until the entry times out. Every
// change goes through the document's operator; a note put in and the digits
// typed into it are one undo step.
#include "editing/CScoreContext.h"

#include "editing/IScoreEditorView.h"
#include "layout/CQVFStaff.h"
#include "operations/CScoreOperator.h"
#include "operations/CUndoManager.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/elements/CTabulatureNoteChunk.h"
#include "score-model/elements/CTabulatureStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystemManager.h"
#include "services/CGProperties.h"

namespace {

// Undo names.
const unsigned int kUndoAddNote = 44007;
const unsigned int kUndoNewStem = 44009;
const unsigned int kUndoInsertStem = 44010;
const unsigned int kUndoChangeStem = 44158;

// The view timer that ends fret entry, and the preference that gives its
// seconds (0: entry does not time out).
const UINT kTabEntryTimer = 7;
const UINT kTabEntrySecondsPreference = 70;

}  // namespace

CTabulatureStemChunk* CScoreContext::InsertTabulatureStem(CVerticalEventChunk* event, int duration, int pitch,
                                                          int dots, bool secondVoice) {
  if (event == nullptr) return nullptr;
  const int voice = secondVoice ? 1 : 0;
  CMeasure* measure = event->GetMeasure();
  CDurationChunk* slot = event->GetStem(voice);
  // Another kind of chunk in the slot (a staff stem) takes no fret notes.
  if (slot != nullptr && slot->GetType() != CTabulatureStemChunk::kType && slot->GetType() != CDurationChunk::kRestType) return nullptr;
  const CTabulatureNoteChunk* editedBefore = m_pTabNote;
  m_pOperator->BeginOperation(kUndoInsertStem);
  CTabulatureStemChunk* stem = nullptr;
  if (slot != nullptr && slot->GetType() == CTabulatureStemChunk::kType) {
    stem = static_cast<CTabulatureStemChunk*>(slot);
    InsertTabulatureNote(stem, pitch);
  } else {
    // A rest in the slot gives its place to the new chord.
    stem = CTabulatureStemChunk::Create(m_pOperator, event, voice, static_cast<QVF_DURATION>(duration));
    if (stem != nullptr) {
      InsertTabulatureNote(stem, pitch);
      stem->ChangeDots(m_pOperator, dots, false);
    }
  }
  if (measure != nullptr && thePal.IsSet(PAL_AUTO_BEAMS)) measure->RegenerateAutoBeams(m_pOperator);
  AutoPunctuation(measure);
  m_pOperator->FinishOperation();
  NoteTabEntryStep(editedBefore);
  CheckStaffLongSymbols(measure);
  return stem;
}

CTabulatureNoteChunk* CScoreContext::InsertTabulatureNote(CTabulatureStemChunk* stem, int pitch) {
  if (stem == nullptr) return nullptr;
  const CTabulatureNoteChunk* editedBefore = m_pTabNote;
  m_pOperator->BeginOperation(kUndoAddNote);
  CTabulatureNoteChunk* note = CTabulatureNoteChunk::CreateOnPitch(m_pOperator, stem, pitch);
  AutoPunctuation(stem->GetParentMeasure());
  if (note != nullptr) {
    StartEditingTabulatureNote(note, true);
    note->PlaySelf();
  }
  m_pOperator->FinishOperation();
  NoteTabEntryStep(editedBefore);
  return note;
}

void CScoreContext::ChangeTabulatureStem(CTabulatureStemChunk* stem, int duration, int dots) {
  if (stem == nullptr) return;
  CMeasure* measure = stem->GetParentMeasure();
  if (stem->GetDuration() != duration || stem->GetNumDots() != dots) {
    m_pOperator->BeginOperation(kUndoChangeStem);
    stem->SetDuration(m_pOperator, static_cast<QVF_DURATION>(duration));
    stem->ChangeDots(m_pOperator, dots, false);
    if (measure != nullptr && thePal.IsSet(PAL_AUTO_BEAMS)) measure->RegenerateAutoBeams(m_pOperator);
    AutoPunctuation(measure);
    m_pOperator->FinishOperation();
  }
  CheckStaffLongSymbols(measure);
}

void CScoreContext::CreateVEAndTabulatureStem(int x, int duration, int pitch, int dots, bool secondVoice) {
  const CTabulatureNoteChunk* editedBefore = m_pTabNote;
  m_pOperator->BeginOperation(kUndoNewStem);
  // The number is written right of the point where its event is placed.
  const int lineDistance = m_pStaff != nullptr ? m_pStaff->GetLineDistance() : 0;
  if (CVerticalEventChunk* event = CreateVerticalEvent(x - lineDistance * 9 / 8))
    InsertTabulatureStem(event, duration, pitch, dots, secondVoice);
  m_pOperator->FinishOperation();
  NoteTabEntryStep(editedBefore);
}

// ---------------------------------------------------------------------------
// Fret entry

CChunk* CScoreContext::FindTabulatureNoteByIDs() const {
  if (m_pTabNote == nullptr) return nullptr;
  // The note is looked up again from the score by its identifiers: an undo
  // or a deletion may have taken it (or its bar) away since.
  CPart* part = m_pScore != nullptr ? m_pScore->FindPartByID(m_nTabNotePart) : nullptr;
  CSystemManager* grid = part != nullptr ? part->GetSystemManager() : nullptr;
  CMeasure* measure = grid != nullptr ? grid->FindMeasureByID(m_nTabNoteMeasure) : nullptr;
  CChunk* event = measure != nullptr ? measure->FindChunkByID(m_nTabNoteEvent) : nullptr;
  CChunk* stem = event != nullptr ? event->FindSubChunkByID(m_nTabNoteStem) : nullptr;
  return stem != nullptr ? stem->FindSubChunkByID(m_nTabNoteID) : nullptr;
}

CTabulatureNoteChunk* CScoreContext::GetEditedTabulatureNote() {
  if (m_pTabNote == nullptr) return nullptr;
  if (FindTabulatureNoteByIDs() != m_pTabNote) {
    // Gone (or made again as another object): the entry ends without
    // touching the old pointer.
    m_pTabNote = nullptr;
    m_pTabEntryStep = nullptr;
    if (m_pView != nullptr) m_pView->KillEditorTimer(kTabEntryTimer);
    return nullptr;
  }
  return m_pTabNote;
}

void CScoreContext::StartEditingTabulatureNote(CTabulatureNoteChunk* note, bool fresh) {
  if (GetEditedTabulatureNote() != nullptr) StopEditingTabulatureNote();
  if (note == nullptr) return;
  CTabulatureStemChunk* stem = note->GetTabStem();
  CVerticalEventChunk* event = stem != nullptr ? stem->GetVerticalEvent() : nullptr;
  CMeasure* measure = event != nullptr ? event->GetMeasure() : nullptr;
  CStaff* staff = measure != nullptr ? measure->GetStaff() : nullptr;
  CPart* part = staff != nullptr ? staff->GetPart() : nullptr;
  if (part == nullptr) return;
  m_pTabNote = note;
  m_nTabNotePart = part->GetID();
  m_nTabNoteMeasure = measure->GetID();
  m_nTabNoteEvent = event->GetID();
  m_nTabNoteStem = stem->GetID();
  m_nTabNoteID = note->GetID();
  note->SetEditingState(fresh ? CTabulatureNoteChunk::kFreshEntry : CTabulatureNoteChunk::kReopenedEntry);
  if (m_pView != nullptr) {
    const int seconds = g_Properties->GetPropertyValue_int(kTabEntrySecondsPreference);
    if (seconds > 0) m_pView->SetEditorTimer(kTabEntryTimer, static_cast<UINT>(seconds) * 1000);
    m_pView->InvalidateView();
  }
}

void CScoreContext::StopEditingTabulatureNote() {
  if (CTabulatureNoteChunk* note = GetEditedTabulatureNote())
    note->SetEditingState(CTabulatureNoteChunk::kNotEdited);
  m_pTabNote = nullptr;
  m_pTabEntryStep = nullptr;
  if (m_pView != nullptr) {
    m_pView->KillEditorTimer(kTabEntryTimer);
    m_pView->InvalidateView();
  }
}

void CScoreContext::TypeTabulatureDigit(CTabulatureNoteChunk* note, int digit) {
  CUndoManager* undo = m_pOperator->GetUndoManager();
  const int steps = undo != nullptr ? undo->GetUndoStackLength() : 0;
  const COperation* step = m_pTabEntryStep;
  m_pOperator->BeginOperation(kUndoChangeStem);
  if (digit >= 0)
    note->AddNum(m_pOperator, digit);
  else
    note->DelNum(m_pOperator);
  m_pOperator->FinishOperation();
  // The digits join the step that put the note in (or the first digit's).
  if (undo != nullptr && m_pOperator->GetDepth() == 0 && undo->GetUndoStackLength() > steps) {
    if (step == nullptr || !undo->JoinLastInto(step)) step = undo->GetLastOperation();
  }
  note->PlaySelf();
  StartEditingTabulatureNote(note, false);
  // Restarting the entry keeps its step.
  m_pTabEntryStep = step;
}

void CScoreContext::NoteTabEntryStep(const CTabulatureNoteChunk* editedBefore) {
  // Only a top-level operation that put a new note up for entry starts the
  // entry's step.
  if (m_pTabNote == nullptr || m_pTabNote == editedBefore || m_pOperator->GetDepth() != 0) return;
  if (CUndoManager* undo = m_pOperator->GetUndoManager()) m_pTabEntryStep = undo->GetLastOperation();
}
