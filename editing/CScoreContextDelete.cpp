// CScoreContext: deletion by click. In delete mode a click removes the
// symbol under the pointer, or the part of it that the checked palette
// command names (an accidental, a tie, dots, an articulation, an ending);
// with no command checked the whole symbol goes. Each click is one undo
// step under the name of the operation it ran.
#include "editing/CScoreContext.h"

#include "editing/IScoreEditorView.h"
#include "layout/CQVFStaff.h"
#include "operations/CScoreOperator.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CRestChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTabulatureNoteChunk.h"
#include "score-model/elements/CTrillChunkData.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CSystem.h"

namespace {

// Undo names.
const unsigned int IDS_UNDO_DELETE = 44043;
const unsigned int IDS_UNDO_DELETE_TAB_STEM = 44011;
const unsigned int IDS_UNDO_REMOVE_REPEAT_LAST = 44087;
const unsigned int IDS_UNDO_REMOVE_MULTI_REST = 44089;

const int kOwnStaff = 0x80000;
// OnStaffLines compares only the low 16 bits of a pitch; whatever the higher bits hold is dropped
// first.
const int kStepMask = 0xFFFF;
// The step of the bottom staff line. Steps count upwards with two to a line, so on five lines the
// top one is 0x8008.
const int kBottomLine = 0x8000;
// Rectangle flags of the parts of a stem or rest that a click with no
// command removes alone.
const unsigned long kPartFlags = 0x200 | 0x400;

struct Range {
  unsigned int first, last;
};
const Range kAccidentals = {16416, 16420};
const Range kNotes = {16400, 16408};
const Range kRests = {16422, 16430};
const Range kBarlines = {16456, 16461};
const Range kTremolos = {16564, 16567};
// The ids are not contiguous, and the gaps matter: 16439 is the fermata, while 16436 and 16440 are
// in kWholeSymbolCommands. Closing a gap would send those commands to the articulation row when a
// stem is clicked.
const Range kArticulations[] = {{16434, 16435}, {16437, 16438}, {16441, 16446}, {16548, 16550}, {16516, 16517}};
// The commands whose symbol a click removes whole (after all other rows).
const Range kWholeSymbolRanges[] = {{16508, 16515}, {16554, 16555}, {16518, 16528}, {16536, 16545}, {16504, 16507},
                                    {16546, 16547}, {16462, 16467}, {16470, 16472}, {16559, 16560}, {16474, 16481},
                                    {16482, 16496}, {16447, 16455}, {16498, 16503}};
const unsigned int kWholeSymbolCommands[] = {16558, 16552, 16532, 16533, 16551, 16436, 16497,
                                             16561, 16440, 16556, 16529, 16534, 16535, 16562};
const unsigned int kCluster = 16409, kFermata = 16439, kDot = 16432, kDoubleDot = 16433;
const unsigned int kAltRepeat = 16468, kAltRepeatEnd = 16469, kTie = 16414, kGlissando = 16557, kChordTie = 16415;
const unsigned int kRepeatLastMeasure = 16473, kMultiRest = 16431;

bool Active(const Range& r) { return thePal.IsCommandActive(r.first, r.last) != 0; }

// Whether pitch lies on the measure's staff lines, a step beyond either
// outer line included.
bool OnStaffLines(const CMeasure* measure, int pitch) {
  // A measure that reports no lines is treated as having five, so it can still be hit.
  const int lines = measure->GetRealNumStaffLines() > 0 ? measure->GetRealNumStaffLines() : 5;
  const int step = pitch & kStepMask;
  // With five lines the accepted steps run from 0x7FFF to 0x8009, which is one below the bottom
  // line to one above the top line.
  return step >= kBottomLine - 1 && step <= kBottomLine + 2 * lines - 1;
}

}  // namespace

// Runs the first row of the chain below that fits both the checked command and the type of the
// clicked symbol, so the order of the rows decides when several fit. If no symbol is left current
// afterwards, the click is tried on the measure under it.
void CScoreContext::DeleteButtonClick(CPointEx& point) {
  Validate();
  if (IsInPrintPreview()) return;
  const unsigned int command = thePal.GetActiveCommand();
  const bool none = command == 0;
  CStaffRect* rect = m_pStaffRect;
  CChunk* chunk = rect != nullptr ? rect->GetChunk() : nullptr;
  // A rectangle without a chunk also counts as not accepted, so the code after the return below
  // can use chunk without a test.
  bool accepts = chunk != nullptr &&
                 rect->IsOperationRealizable(static_cast<int>(thePal.GetFlags() & PAL_TOOL_MODES), command, 0);
  // A refused symbol ends the click here; the measure under it is not tried instead.
  if (rect != nullptr && !accepts) {
    RearrangePages();
    return;
  }
  if (rect != nullptr) {
    const unsigned long type = chunk->GetType();
    const bool note = type == CNoteChunk::kType, stem = type == CStemChunk::kType;
    const bool rest = type == CRestChunk::kType, tabNote = type == CTabulatureNoteChunk::kType;
    // Null when the chunk is not a duration; DeleteTabulatureStem tests for that itself.
    auto* duration = dynamic_cast<CDurationChunk*>(chunk);
    auto* barline = type == CBarlineChunk::kType ? static_cast<CBarlineChunk*>(chunk) : nullptr;
    // Tells whether the rectangle is given up after the row. Rows that take something off a symbol
    // but leave the symbol standing set it to false, which also keeps the measure steps at the end
    // from running. A new row has to choose.
    bool clears = true;
    // Opens and closes its own undo operation, so a row calling it must not add a bracket. The
    // rectangle passed tells Remove which part was clicked.
    auto removeOwn = [&](CStaffRect* part) {
      m_pOperator->BeginOperation(IDS_UNDO_DELETE);
      chunk->Remove(m_pOperator, part);
      m_pOperator->FinishOperation();
    };
    bool articulation = false;
    for (const Range& r : kArticulations) articulation = articulation || Active(r);
    // Starts from none, so without a command any symbol type that no earlier row takes is removed
    // whole.
    bool whole = none;
    for (const Range& r : kWholeSymbolRanges) whole = whole || Active(r);
    for (unsigned int c : kWholeSymbolCommands) whole = whole || thePal.IsOn(c);

    if (Active(kAccidentals) && note) {
      ChangeAccidental(static_cast<CNoteChunk*>(chunk), 0);
      clears = false;
    } else if (Active(kAccidentals) && type == CTrillChunk::kType) {
      m_pOperator->BeginOperation(IDS_UNDO_DELETE);
      static_cast<CTrillChunk*>(chunk)->ChangeAccidental(m_pOperator, 0);
      m_pOperator->FinishOperation();
      clears = false;
    } else if ((Active(kNotes) || none) && stem) {
      // The part is removed alone only when no command is checked. A click on a rectangle flagged
      // 0x200 goes to removeOwn, but with note command 16400 checked the same click goes to
      // DeleteStem.
      if ((rect->GetFlags() & kPartFlags) != 0 && none)
        removeOwn(rect);
      else
        DeleteStem(static_cast<CStemChunk*>(chunk));
    } else if ((Active(kNotes) || none) && type == CDurationChunk::kTabStemType) {
      DeleteTabulatureStem(duration);
    } else if ((Active(kNotes) || none) && tabNote) {
      removeOwn(rect);
    } else if ((Active(kRests) || none) && rest) {
      if ((rect->GetFlags() & kPartFlags) != 0 && none)
        removeOwn(rect);
      else
        DeleteRest(static_cast<CRestChunk*>(chunk));
    } else if (thePal.IsOn(kCluster) && note) {
      DeleteNoteHead(static_cast<CNoteChunk*>(chunk));
    } else if (thePal.IsOn(kCluster) && tabNote) {
      removeOwn(rect);
    } else if (stem && articulation) {
      // Any of the five ranges leads here, so the command is passed on to tell which articulation
      // is meant.
      DelStemArticulation(static_cast<CStemChunk*>(chunk), command);
      clears = false;
    } else if (stem && Active(kTremolos)) {
      DeleteLongTremolo(static_cast<CStemChunk*>(chunk));
      clears = false;
    } else if (thePal.IsOn(kFermata)) {
      DelFermata(duration);
      clears = false;
    } else if (thePal.IsOn(kDot)) {
      // The second argument is a change in the number of dots, not a new number: one fewer here,
      // two fewer for the double dot.
      ChangeNumDots(duration, -1);
      clears = false;
    } else if (thePal.IsOn(kDoubleDot)) {
      ChangeNumDots(duration, -2);
      clears = false;
    } else if (type == CGuitarChordChunk::kType) {
      // This row asks for no particular command: a guitar chord that accepted the click and
      // matched no earlier row is deleted. The bracket is opened here, unlike for DeleteStem and
      // DeleteRest, which are called bare.
      m_pOperator->BeginOperation(IDS_UNDO_DELETE);
      DeleteGuitarChord(chunk);
      m_pOperator->FinishOperation();
    } else if (barline != nullptr && (Active(kBarlines) || none)) {
      DeleteBarline(rect);
      Validate();
    } else if (thePal.IsOn(kAltRepeat)) {
      DeleteBarlineAltRepeat(barline);
      Hilight(rect, false, true);
      clears = false;
    } else if (thePal.IsOn(kAltRepeatEnd)) {
      DeleteBarlineAltRepeatEnd(barline);
      Hilight(rect, false, true);
      clears = false;
    } else if (thePal.IsOn(kTie) && note) {
      Hilight(rect, 0, true);
      m_pOperator->BeginOperation(IDS_UNDO_DELETE);
      static_cast<CNoteChunk*>(chunk)->DeleteTie(m_pOperator);
      m_pOperator->FinishOperation();
      clears = false;
    } else if (thePal.IsOn(kGlissando) && note) {
      m_pOperator->BeginOperation(IDS_UNDO_DELETE);
      static_cast<CNoteChunk*>(chunk)->DeleteGlissando(m_pOperator);
      m_pOperator->FinishOperation();
      clears = false;
    } else if (thePal.IsOn(kChordTie) && stem) {
      Hilight(rect, 0, true);
      m_pOperator->BeginOperation(IDS_UNDO_DELETE);
      static_cast<CStemChunk*>(chunk)->DeleteMultiTie(m_pOperator);
      m_pOperator->FinishOperation();
      clears = false;
    } else if (whole) {
      removeOwn(rect);
      // Dropped before the pages are rearranged, so that the member does not name the removed
      // symbol's rectangle meanwhile.
      m_pStaffRect = nullptr;
      if (m_pPart != nullptr) m_pPart->RearrangePages();
      Validate();
    } else {
      // No row fitted, so the symbol stays current and the measure steps are skipped.
      clears = false;
    }
    if (clears) {
      // The rectangle went with its symbol (or is no longer current).
      if (m_pStaffRect == rect) m_pStaffRect = nullptr;
      // This lets the measure steps below run after a removal as well as after a click that hit no
      // symbol.
      rect = nullptr;
    }
  }
  if (rect == nullptr && m_pStaff != nullptr) {
    // The staff has to be set first, as the pitch is read through m_DC from the zoomed y. The
    // measure is looked up by the unzoomed x.
    m_DC.SetCurrentStaff(m_pStaff);
    const int pitch = m_DC.GetStaffPitchNumber(point.m_zoomed.y, false, kOwnStaff);
    // Without a command both removals are tried; with one, only its own. Each checks the measure
    // itself and does nothing if there is no such mark.
    if (thePal.IsOn(kRepeatLastMeasure) || none) RemoveRepeatLastMeasure(point.m_normal.x, pitch);
    if (thePal.IsOn(kMultiRest) || none) RemoveMultiMeasureRest(point.m_normal.x, pitch);
  }
  RearrangePages();
}

// Removes the stem, then its vertical event if no other stem is left in it, so that no event
// without stems remains. AutoPunctuation runs inside the same operation, so undo takes back its
// changes together with the removal.
void CScoreContext::DeleteTabulatureStem(CDurationChunk* stem) {
  if (stem == nullptr) return;
  // Measure and event are fetched before Remove, while the stem is still in its place in the
  // score.
  CMeasure* measure = stem->GetParentMeasure();
  CVerticalEventChunk* event = stem->GetVerticalEvent();
  m_pOperator->BeginOperation(IDS_UNDO_DELETE_TAB_STEM);
  stem->Remove(m_pOperator, nullptr);
  if (event != nullptr && !event->HasStems()) event->Remove(m_pOperator, nullptr);
  AutoPunctuation(measure);
  m_pOperator->FinishOperation();
}

// All tests come before BeginOperation, so a click that misses leaves no empty undo step.
// MeasureAt requires the logical argument, but its value is not used here.
void CScoreContext::RemoveRepeatLastMeasure(int x, int pitch) {
  int logical = 0;
  CMeasure* measure = MeasureAt(x, logical);
  if (measure == nullptr || !OnStaffLines(measure, pitch) || !measure->IsRepeatLastMeasure()) return;
  m_pOperator->BeginOperation(IDS_UNDO_REMOVE_REPEAT_LAST);
  measure->SetRepeatLastMeasure(m_pOperator, false);
  m_pOperator->FinishOperation();
}

void CScoreContext::RemoveMultiMeasureRest(int x, int pitch) {
  int logical = 0;
  CMeasure* measure = MeasureAt(x, logical);
  // The multi-measure rest is kept by the system, not by the measure, so clicking the measure of
  // one staff clears it for the whole system. A count of 0 means there is none.
  CSystem* bar = measure != nullptr ? measure->GetSystem() : nullptr;
  if (bar == nullptr || !OnStaffLines(measure, pitch) || bar->GetMultiRest() == 0) return;
  m_pOperator->BeginOperation(IDS_UNDO_REMOVE_MULTI_REST);
  bar->SetMultiRest(m_pOperator, 0);
  m_pOperator->FinishOperation();
}
