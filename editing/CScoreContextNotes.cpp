// The editing controller's note, rest and stem operations: each makes its
// change as one undoable operation through the document's operator (nested
// in a caller's when one is open), and finishes by re-ordering the measure's
// voices, regenerating its beams and re-spacing its bar as the palette's
// modes ask.
#include "editing/CScoreContext.h"

#include <algorithm>

#include "layout/CQVFStaff.h"
#include "operations/CScoreOperator.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/elements/CBeamChunkData.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"

namespace {

// Undo names.
const unsigned int kUndo_ADD_NOTE = 44007;
const unsigned int kUndoDeleteNote = 44008;
const unsigned int kUndo_NEW_STEM = 44009;
const unsigned int kUndo_INSERT_STEM = 44010;
const unsigned int kUndoDeleteStem = 44011;
const unsigned int kUndo_NEW_REST = 44013;
const unsigned int kUndo_INSERT_REST = 44014;
const unsigned int kUndoDeleteRest = 44015;
const unsigned int kUndo_ACCIDENTAL = 44046;
const unsigned int kUndo_DOTS = 44085;
const unsigned int kUndo_FLIP_STEM = 44092;
const unsigned int kUndo_CHANGE_STEM = 44158;
const unsigned int kUndo_CHANGE_REST = 44159;

// InsertStem, InsertNoteHead, ChangeStem and InsertRest OR this bit into the pitch they are given,
// so a plain step such as 0x8004 becomes 0x88004 before it is compared or stored.
const int kOwnStaff = 0x80000;
// InsertTie clears these bits to get back to the bare step. The mask covers kOwnStaff too, so
// 0x88004 becomes 0x8004 and can be compared with kMiddleLineStep.
const int kPitchFlags = 0x2F0000;
// A note above the middle line of a five-line staff takes a downward stem.
const int kFirstDownPitch = 0x88005;
// With kOwnStaff added this is 0x88004, one below kFirstDownPitch, so InsertStem and ChangeStem
// agree that a note on the middle line itself keeps its stem up.
const int kMiddleLineStep = 0x8004;
// The height of a stem that a whole note or breve gets when it becomes shorter.
const int kStemHeight = 1792;

// Beam and notehead commands of the palette.
const unsigned int kBeamStart = 16410, kBeamMiddle = 16411, kBeamEnd = 16412;
struct NoteheadCommand {
  unsigned int command;
  NoteHeadType shape;
};
// InsertNoteHead walks the whole table without stopping, so if several of these commands were on,
// the last one in this order would decide the shape.
const NoteheadCommand kNoteheads[] = {{16569, 1}, {16571, 3}, {16572, 4}, {16570, 2}, {16573, 5}};

}  // namespace

// Shared ending for edits that change how much time a bar's voices hold. Voices are put in order
// before the beams are regenerated, so that the beams are built on the final order; with reorder
// false both steps are skipped and just the spacing is redone. It opens no operation, so callers
// run it inside their own.
void CScoreContext::FinishDurationChange(CMeasure* measure, bool reorder) {
  if (measure == nullptr) return;
  if (reorder) measure->ReorderVoices(m_pOperator, false, false);
  if (reorder && thePal.IsSet(PAL_AUTO_BEAMS)) measure->RegenerateAutoBeams(m_pOperator);
  AutoPunctuation(measure);
}

// Joins the stem as the active beam command asks, then hands the palette the opposite command.
// Entering stems one after another therefore alternates: the first, under kBeamStart, joins
// forward and sets kBeamEnd, the second joins back and sets kBeamStart again. kBeamMiddle stays as
// it is. The end command is tested first and wins if more than one is on.
void CScoreContext::ApplyBeamCommands(CStemChunk* stem) {
  if (thePal.IsOn(kBeamEnd)) {
    stem->ConnectWithPrevBeam(m_pOperator);
    thePal.UpdateCommandsState(kBeamStart);
  } else if (thePal.IsOn(kBeamStart)) {
    stem->ConnectWithNextBeam(m_pOperator);
    thePal.UpdateCommandsState(kBeamEnd);
  } else if (thePal.IsOn(kBeamMiddle)) {
    stem->ConnectWithBothBeams(m_pOperator);
  }
}

void CScoreContext::CheckStaffLongSymbols(CMeasure* measure, const CMeasure* reordered) {
  CStaff* staff = measure != nullptr ? measure->GetStaff() : nullptr;
  if (staff == nullptr) return;
  const CSystem* bar = measure->GetSystem();
  if (bar == nullptr) {
    staff->CheckLongSymbols();
    return;
  }
  // The edit's bar and the bars beside it (a beam joined across a barline),
  // and on to the last bar whose voices the edit reordered: only spanners
  // with a piece there, and new ones, change.
  int last = bar->GetIndex() + 1;
  // With the edit in bar 4 and voices reordered as far as bar 6, last goes from 5 to 7 and bars 3
  // to 7 are checked. A null reordered leaves the range at the bar and its two neighbours.
  if (reordered != nullptr && reordered->GetSystem() != nullptr)
    last = std::max(last, reordered->GetSystem()->GetIndex() + 1);
  staff->CheckLongSymbolsWithin(bar->GetIndex() - 1, last);
}

// Adds a stem with one notehead to an existing event, in the first voice FindFreeVoice offers. The
// voice is looked up before the operation opens, so an event with no free voice returns null and
// leaves no undo step behind.
CStemChunk* CScoreContext::InsertStem(CVerticalEventChunk* event, int duration, int pitch, int dots, bool reverse,
                                      bool hidden) {
  if (event == nullptr) return nullptr;
  const int voice = event->FindFreeVoice();
  if (voice < 0) return nullptr;
  // Three independent causes each toggle the direction: the caller's reverse, the palette's
  // reversed mode and a pitch above the middle line. Any two cancel out: step 0x8006 becomes
  // 0x88006, which is past 0x88005 and turns the stem down, but with reverse also set it ends up
  // pointing up.
  bool down = reverse;
  if (thePal.IsSet(PAL_STEMS_REVERSED)) down = !down;
  if ((pitch | kOwnStaff) >= kFirstDownPitch) down = !down;
  m_pOperator->BeginOperation(kUndo_INSERT_STEM);
  CStemChunk* stem = CStemChunk::Create(m_pOperator, event, voice, static_cast<QVF_DURATION>(duration));
  CMeasure* measure = event->GetMeasure();
  const CMeasure* reordered = nullptr;
  if (stem != nullptr) {
    stem->SetHidden(m_pOperator, hidden);
    InsertNoteHead(stem, pitch);
    stem->ChangeDots(m_pOperator, dots, false);
    // A grace stem is half the normal height and takes its direction from the sign of that height,
    // so it is not flipped as well.
    if (event->IsGrace()) {
      const int height = stem->GetNormHeight() / 2;
      stem->SetHeight(m_pOperator, down ? -height : height);
    } else if (down) {
      stem->Flip(m_pOperator, false);
    }
    // Down stems use the voice number itself and up stems the number plus 4: voice 1 gives 1 or 5.
    stem->SetDrawPriority(m_pOperator, down ? voice : voice + 4);
    // The reordering comes before the beam commands, and its result is kept because
    // CheckStaffLongSymbols needs it to know how far the change reached.
    if (measure != nullptr) reordered = measure->ReorderVoices(m_pOperator, false, false);
    ApplyBeamCommands(stem);
    if (measure != nullptr && thePal.IsSet(PAL_AUTO_BEAMS)) measure->RegenerateAutoBeams(m_pOperator);
    AutoPunctuation(measure);
  }
  m_pOperator->FinishOperation();
  CheckStaffLongSymbols(measure, reordered);
  return stem;
}

// Adds a head to a stem, in an operation that nests when InsertStem or ChangeStem calls it. The
// spacing is redone even if no note could be created.
CNoteChunk* CScoreContext::InsertNoteHead(CStemChunk* stem, int pitch) {
  if (stem == nullptr) return nullptr;
  m_pOperator->BeginOperation(kUndo_ADD_NOTE);
  CNoteChunk* note = CNoteChunk::Create(m_pOperator, stem, pitch | kOwnStaff);
  if (note != nullptr) {
    CBeamChunkData* beam = stem->GetBeam();
    const auto& notes = stem->GetNotes().GetList();
    // A beam takes its pitches from its stems, so it is refreshed when the new head stands first
    // or last in the stem's list; a head between the others leaves it alone.
    if (beam != nullptr && !notes.empty() && (notes.front() == note || notes.back() == note))
      beam->GetPitchesFromStems(m_pOperator);
    for (const NoteheadCommand& head : kNoteheads)
      if (thePal.IsOn(head.command)) note->SetNotehead(m_pOperator, head.shape);
  }
  AutoPunctuation(stem->GetParentMeasure());
  m_pOperator->FinishOperation();
  // The musician hears the note just put in.
  if (note != nullptr) note->PlaySelf();
  return note;
}

// Handles three separate cases. A flip does nothing else and ignores the other arguments. The same
// duration at a pitch the stem lacks adds a head to the chord, leaving dots and hidden state
// alone. Anything else rewrites the stem's value, including the same duration at a pitch it
// already has, which is how dots or hiding alone can be changed.
void CScoreContext::ChangeStem(CStemChunk* stem, int duration, int pitch, int dots, bool flip, bool hidden) {
  if (stem == nullptr) return;
  CMeasure* measure = stem->GetParentMeasure();
  if (flip) {
    m_pOperator->BeginOperation(kUndo_FLIP_STEM);
    stem->Flip(m_pOperator, false);
    m_pOperator->FinishOperation();
    CheckStaffLongSymbols(measure);
    return;
  }
  if (stem->GetDuration() == duration && stem->FindNote(pitch | kOwnStaff) == nullptr) {
    m_pOperator->BeginOperation(kUndo_ADD_NOTE);
    InsertNoteHead(stem, pitch);
    if (measure != nullptr && thePal.IsSet(PAL_AUTO_BEAMS)) measure->RegenerateAutoBeams(m_pOperator);
    AutoPunctuation(measure);
    m_pOperator->FinishOperation();
    CheckStaffLongSymbols(measure);
    return;
  }
  m_pOperator->BeginOperation(kUndo_CHANGE_STEM);
  // Read before SetDuration overwrites it; the height and direction steps below depend on the
  // former value.
  const int old = stem->GetDuration();
  stem->SetDuration(m_pOperator, static_cast<QVF_DURATION>(duration));
  stem->SetHidden(m_pOperator, hidden);
  stem->ChangeDots(m_pOperator, dots, false);
  // Durations 1 and 2 carry no stem height. Going from 2 to 3 sets 1792, going from 1 to 2 sets 0,
  // and a stem that was already shorter than a whole note keeps its height.
  if (old <= 2) stem->SetHeight(m_pOperator, duration < 3 ? 0 : kStemHeight);
  // The new value may not fit the old beam, so the stem is cut off from both neighbours. The beam
  // is then asked for again, since the cuts can change which one the stem holds, and what is left
  // is removed.
  if (CBeamChunkData* beam = stem->GetBeam()) {
    beam->BreakBeamAfterStem(m_pOperator, stem);
    beam->BreakBeamBeforeStem(m_pOperator, stem);
    if (CBeamChunkData* still = stem->GetBeam()) still->Remove(m_pOperator, nullptr);
  }
  if (old <= 2) {
    const bool down = (pitch | kOwnStaff) > (kOwnStaff | kMiddleLineStep);
    // Flip toggles, so it is called just when the present direction differs from the wanted one.
    if (stem->IsInverted() != down) stem->Flip(m_pOperator, false);
  }
  const CMeasure* reordered = measure != nullptr ? measure->ReorderVoices(m_pOperator, false, false) : nullptr;
  ApplyBeamCommands(stem);
  if (measure != nullptr && thePal.IsSet(PAL_AUTO_BEAMS)) measure->RegenerateAutoBeams(m_pOperator);
  AutoPunctuation(measure);
  m_pOperator->FinishOperation();
  CheckStaffLongSymbols(measure, reordered);
}

void CScoreContext::DeleteStem(CStemChunk* stem) {
  if (stem == nullptr) return;
  // The measure and event are fetched first, while the stem is still attached to them.
  CMeasure* measure = stem->GetParentMeasure();
  CVerticalEventChunk* event = stem->GetVerticalEvent();
  m_pOperator->BeginOperation(kUndoDeleteStem);
  stem->Remove(m_pOperator, nullptr);
  // An event left without stems is removed as well, so no empty position stays in the bar.
  if (event != nullptr && !event->HasStems()) event->Remove(m_pOperator, nullptr);
  FinishDurationChange(measure, true);
  m_pOperator->FinishOperation();
}

void CScoreContext::DeleteNoteHead(CNoteChunk* note) {
  if (note == nullptr) return;
  CStemChunk* stem = note->GetStem();
  CMeasure* measure = stem != nullptr ? stem->GetParentMeasure() : nullptr;
  m_pOperator->BeginOperation(kUndoDeleteNote);
  note->Remove(m_pOperator, nullptr);
  // Taking the last head away deletes the stem too. DeleteStem's operation nests in this one, so a
  // single undo restores both.
  if (stem != nullptr && stem->GetNumNotes() == 0) DeleteStem(stem);
  AutoPunctuation(measure);
  m_pOperator->FinishOperation();
}

CRestChunk* CScoreContext::InsertRest(CVerticalEventChunk* event, int duration, int pitch, int dots, bool hidden,
                                      bool) {
  if (event == nullptr) return nullptr;
  const int voice = event->FindFreeVoice();
  if (voice < 0) return nullptr;
  CMeasure* measure = event->GetMeasure();
  m_pOperator->BeginOperation(kUndo_INSERT_REST);
  CRestChunk* rest = CRestChunk::Create(m_pOperator, event, voice, static_cast<QVF_DURATION>(duration));
  if (rest != nullptr) {
    rest->ChangeDots(m_pOperator, dots, false);
    rest->SetHidden(m_pOperator, hidden);
    // A rest takes the clicked height when it shares the event with another voice; alone, it keeps
    // the position it was created with.
    if (event->GetVoicesCount(false) > 1) rest->SetBasePitch(m_pOperator, pitch | kOwnStaff);
    FinishDurationChange(measure, true);
  }
  m_pOperator->FinishOperation();
  return rest;
}

void CScoreContext::ChangeRest(CRestChunk* rest, int duration, int dots, bool hidden) {
  if (rest == nullptr) return;
  m_pOperator->BeginOperation(kUndo_CHANGE_REST);
  rest->SetDuration(m_pOperator, static_cast<QVF_DURATION>(duration));
  rest->ChangeDots(m_pOperator, dots, false);
  rest->SetHidden(m_pOperator, hidden);
  FinishDurationChange(rest->GetParentMeasure(), true);
  m_pOperator->FinishOperation();
}

void CScoreContext::DeleteRest(CRestChunk* rest) {
  if (rest == nullptr) return;
  CMeasure* measure = rest->GetParentMeasure();
  CVerticalEventChunk* event = rest->GetVerticalEvent();
  m_pOperator->BeginOperation(kUndoDeleteRest);
  rest->Remove(m_pOperator, nullptr);
  if (event != nullptr && !event->HasStems()) event->Remove(m_pOperator, nullptr);
  FinishDurationChange(measure, true);
  m_pOperator->FinishOperation();
}

// Works on notes and rests alike. Unlike a change of duration, it does not reorder the voices.
void CScoreContext::ChangeNumDots(CDurationChunk* chunk, int dots) {
  if (chunk == nullptr) return;
  CMeasure* measure = chunk->GetParentMeasure();
  m_pOperator->BeginOperation(kUndo_DOTS);
  chunk->ChangeDots(m_pOperator, dots, true);
  if (measure != nullptr && thePal.IsSet(PAL_AUTO_BEAMS)) measure->RegenerateAutoBeams(m_pOperator);
  AutoPunctuation(measure);
  m_pOperator->FinishOperation();
}

void CScoreContext::ChangeAccidental(CNoteChunk* note, int code) {
  if (note == nullptr) return;
  m_pOperator->BeginOperation(kUndo_ACCIDENTAL);
  note->ChangeAccidental(m_pOperator, static_cast<QVF_ACCIDENTAL>(code));
  AutoPunctuation(note->GetStem() != nullptr ? note->GetStem()->GetParentMeasure() : nullptr);
  m_pOperator->FinishOperation();
}

// Opens no operation of its own, so it must be called inside one, as CreateVEAndStem and
// CreateVEAndRest do. A null result means no bar was found at x.
CVerticalEventChunk* CScoreContext::CreateVerticalEvent(int x) {
  int logical = 0;
  CMeasure* measure = MeasureAt(x, logical);
  if (measure == nullptr) return nullptr;
  NoteEditedBar(measure);
  // The bar is about to hold real notes, so it is shown and stops being a repeat or part of a
  // multi-bar rest before the event is created.
  if (!measure->IsShown()) measure->Show(m_pOperator, true);
  if (measure->IsRepeatLastMeasure()) measure->SetRepeatLastMeasure(m_pOperator, false);
  measure->RemoveMultiMeasureRest(m_pOperator);
  // The position is held at 1 or more: a click that maps to 0 or below lands on 1.
  return CVerticalEventChunk::Create(m_pOperator, measure, logical < 1 ? 1 : logical);
}

void CScoreContext::CreateVEAndStem(int x, int duration, int pitch, int dots, bool reverse, bool grace, bool hidden) {
  m_pOperator->BeginOperation(kUndo_NEW_STEM);
  // The notehead sits right of the point where its stem event is placed.
  const int lineDistance = m_pStaff != nullptr ? m_pStaff->GetLineDistance() : 0;
  // Multiplying before dividing keeps the integer precision: a line distance of 16 shifts by 18,
  // or by 9 for a grace note. Without a current staff the shift is 0.
  const int shift = grace ? lineDistance * 9 / 16 : lineDistance * 9 / 8;
  if (CVerticalEventChunk* event = CreateVerticalEvent(x - shift)) {
    // Must come before InsertStem, which asks the event whether it is grace to choose the stem
    // height.
    event->SetGrace(m_pOperator, grace);
    InsertStem(event, duration, pitch, dots, reverse, hidden);
  }
  m_pOperator->FinishOperation();
}

void CScoreContext::CreateVEAndRest(int x, int duration, int pitch, int dots, bool hidden, bool secondVoice) {
  m_pOperator->BeginOperation(kUndo_NEW_REST);
  if (CVerticalEventChunk* event = CreateVerticalEvent(x))
    InsertRest(event, duration, pitch, dots, hidden, secondVoice);
  m_pOperator->FinishOperation();
}

void CScoreContext::InsertTie(CNoteChunk* note, bool hidden, bool reverse) {
  if (note == nullptr) return;
  // True from the middle line downwards: 0x8004 gives true and 0x8005 false, before reverse swaps
  // it.
  bool up = (note->GetPitch() & ~kPitchFlags) <= kMiddleLineStep;
  if (reverse) up = !up;
  note->InsertTie(m_pOperator, hidden, up);
  RearrangePages();
}

void CScoreContext::InsertMultiTie(CStemChunk* stem, bool invert) {
  if (stem == nullptr) return;
  stem->InsertMultiTie(m_pOperator, invert);
  RearrangePages();
}

void CScoreContext::InsertMultiMeasureRest(int x, int count) {
  int logical = 0;
  CMeasure* measure = MeasureAt(x, logical);
  // The count belongs to the bar, not to one staff's measure, so a measure without a bar ends the
  // call before anything is marked as edited.
  CSystem* bar = measure != nullptr ? measure->GetSystem() : nullptr;
  if (bar == nullptr) return;
  NoteEditedBar(measure);
  bar->SetMultiRest(m_pOperator, count);
}

void CScoreContext::InsertRepeatLastMeasure(int x) {
  int logical = 0;
  CMeasure* measure = MeasureAt(x, logical);
  // The first bar has no bar before it to repeat.
  if (measure == nullptr || measure->GetSystem() == nullptr || measure->GetSystem()->IsFirst()) return;
  NoteEditedBar(measure);
  measure->MakeRepeatLast(m_pOperator);
}
