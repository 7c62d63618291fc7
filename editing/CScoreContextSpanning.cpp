// CScoreContext: the symbols a released band puts over the notes it
// selected on the current staff: slurs, crescendo words and hairpins,
// tempo-change lines, trills, octave lines, tuplets and arpeggios. Each is
// one undo step; a band that holds too few notes inserts nothing.
#include <algorithm>
#include <string>

#include "editing/CScoreContext.h"
#include "editing/IScoreEditorView.h"
#include "editor-selection/CSelection.h"
#include "editor-selection/CSelectionRect.h"
#include "layout/CQVFStaff.h"
#include "operations/CScoreOperator.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/elements/CAccelerandoChunkData.h"
#include "score-model/elements/CAll8ChunkData.h"
#include "score-model/elements/CArpeggioChunk.h"
#include "score-model/elements/CCrescendoChunkData.h"
#include "score-model/elements/CDurationChunkListManager.h"
#include "score-model/elements/CHairpinChunkData.h"
#include "score-model/elements/CNoteChunk.h"
#include "score-model/elements/CNoteChunkListManager.h"
#include "score-model/elements/CSlurChunkData.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CStemListManager.h"
#include "score-model/elements/CTrillChunkData.h"
#include "score-model/elements/CTupletChunkData.h"
#include "score-model/elements/CVeListManager.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CDurString.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "services/IPropertiesOwner.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {

// The ids handed to BeginOperation, one for each undo step. Words and hairpins of the same
// direction share an id, so an undone crescendo reads alike whichever form it took.
const unsigned int IDS_UNDO_SLUR = 44054;
const unsigned int IDS_UNDO_RITARDANDO = 44056;
const unsigned int IDS_UNDO_ACCELERANDO = 44058;
const unsigned int IDS_UNDO_DECELERANDO = 44060;
const unsigned int IDS_UNDO_CRESCENDO = 44062;
const unsigned int IDS_UNDO_DECRESCENDO = 44064;
const unsigned int IDS_UNDO_TRILL = 44072;
const unsigned int IDS_UNDO_OCTAVE_LINE = 44074;
const unsigned int IDS_UNDO_TUPLET = 44081;
const unsigned int IDS_UNDO_ARPEGGIO = 44118;

// Heights in pitch units (256 a step, the own-staff flag in the top byte):
// a symbol below the notes sits no higher than six steps under the bottom
// line, one above them no lower than six steps over the top line.
const int kLowestAbove = 0x8800E00;
// The two limits mirror each other around the bottom line at 0x8800000. Six steps down is 0x600,
// which gives 0x87FFA00; the limit above is eight steps up to the top line of a five-line staff
// plus six more, 14 steps or 0xE00.
const int kHighestBelow = 0x87FFA00;
const int kThreeSteps = 768;
const int kFiveSteps = 1280;
const int kSevenSteps = 1792;
const int kOwnStaffFlag = 0x8000000;

// Command ids that the Insert methods compare with their command argument to choose the subtype.
// kTupletCustom is the one tuplet command that is missing from kTupletCommands, because its
// numbers come from the caller.
const unsigned int kHairpinCrescendo = 16504, kHairpinDecrescendo = 16505;
const unsigned int kCrescendoWords = 16506;
const unsigned int kRitardando = 16526, kAccelerando = 16527, kDecelerando = 16552;
const unsigned int kOctaveUp = 16546, kOctaveDown = 16547;
const unsigned int kTupletCustom = 16503;
// The offer of like tuplets: for tuplets of 2 to 15, while document setting
// 8253 allows it. The tuplet's name is string 25113 + its first number.
const int kFewestAutoTuplet = 2, kMostAutoTuplet = 15;
// Read in AutoTuplets before asking, and set to false there once the user ticks the box in the
// question.
const unsigned int kAutoTupletsProperty = 8253;
const unsigned int kTupletNames = 25113;
const unsigned int IDS_AUTO_TUPLETS = 25100;
const unsigned int IDS_AUTO_TUPLETS_TITLE = 25130;
const unsigned int IDS_AUTO_TUPLETS_CHECK = 25131;
// A yes/no question with the question icon; the answers.
const unsigned int kYesNoQuestion = 36;
const int kYes = 6, kNo = 7;

// The height of a symbol over (above) or under the notes, clear of them by
// gap and of the staff by the limits.
int HeightBeside(bool above, int top, int bottom, int gap) {
  // The limit wins for notes inside the staff. With top on the top line, 0x8800800, and a gap of
  // 768 (0x300), the sum 0x8800B00 is under the limit, so the result is 0x8800E00. With top at
  // 0x8801000 the sum 0x8801300 is higher and is used. The lower side works the same way with min,
  // so a larger gap moves the symbol further down.
  return above ? std::max(top + gap, kLowestAbove) : std::min(bottom - gap, kHighestBelow);
}

// The direction of the drag is how the user picks the side: dragging upwards puts most symbols
// below the notes. Without a selection or a band the answer is false, so the default side is
// above.
bool BandDraggedUpwards(CSelection* selection) {
  CSelectionRect* band = selection != nullptr ? selection->GetSelectionRect() : nullptr;
  return band != nullptr && band->IsInverted();
}

// The span of the members: one logical unit before the first event to one
// after the last, in their measures.
struct Span {
  // SpanOf fills all four fields together or leaves them all untouched, so the values may be used
  // only after it returned true.
  CMeasure* m1 = nullptr;
  CMeasure* m2 = nullptr;
  int pos1 = 0;
  int pos2 = 0;
};

// Fails if either event or its measure is missing. The extra unit at each end puts the start and
// end marks outside the events they enclose: events at 0 and 480 give the positions -1 and 481, so
// pos1 may be negative at the start of a measure.
bool SpanOf(CVerticalEventChunk* first, CVerticalEventChunk* last, Span& span) {
  if (first == nullptr || last == nullptr || first->GetMeasure() == nullptr || last->GetMeasure() == nullptr)
    return false;
  span.m1 = first->GetMeasure();
  span.m2 = last->GetMeasure();
  span.pos1 = first->GetLogicalPos() - 1;
  span.pos2 = last->GetLogicalPos() + 1;
  return true;
}

// Tuplet text and ratio of each tuplet command.
struct TupletCommand {
  unsigned int command;
  const char* text;
  int first, second;
};
// The numbers are the tuplet's own count and the count it replaces: 16499 prints "3" and means 3
// in the time of 2. InsertRythmicGroup overwrites its first and second arguments from the matching
// row.
const TupletCommand kTupletCommands[] = {{16498, "2", 2, 3}, {16499, "3", 3, 2}, {16500, "4", 4, 3},
                                         {16501, "5", 5, 4}, {16502, "6", 6, 4}, {16561, "7", 7, 4}};

}  // namespace

// Leads from the laid-out staff to the staff of the score model. It is null when no staff is
// current, and callers have to check that after Validate, which may change the current staff.
CStaff* CScoreContext::CurrentModelStaff() const { return m_pStaff != nullptr ? m_pStaff->GetStaff() : nullptr; }

// Common first half of the slur, dynamics, tempo, trill and octave line inserts. On success the
// undo step is left open so that the caller can set the height within the same step, and the
// caller must then call FinishSpanner. On null no step is open and the caller simply returns.
// minimum is the fewest members the band must hold; top and bottom receive the extent of those
// members.
CLongChunkData* CScoreContext::InsertStemSpanner(CSelection* selection, unsigned long dataType, int subtype,
                                                 unsigned int undo, int minimum, bool hidden, bool voice,
                                                 int& top, int& bottom) {
  Validate();
  CStaff* staff = CurrentModelStaff();
  if (staff == nullptr) return nullptr;
  Span span;
  // Tempo lines take their ends and heights straight from the vertical events, while the other
  // spanners go through the stems and ask each end stem for its event.
  if (dataType == CAccelerandoChunkData::kType) {
    CVeListManager events;
    // Everything that can refuse the band is checked before BeginOperation, so a refused band
    // opens no undo step.
    if (!CreateChunkManager(selection, staff, events, minimum) || events.IsEmpty()) return nullptr;
    if (!SpanOf(events.GetFirstVe(), events.GetLastVe(), span)) return nullptr;
    top = events.GetTopPitchEx();
    bottom = events.GetBottomPitchEx();
  } else {
    CStemListManager stems;
    if (!CreateChunkManager(selection, staff, stems, minimum) || stems.IsEmpty()) return nullptr;
    if (!SpanOf(stems.GetFirstStem()->GetVerticalEvent(), stems.GetLastStem()->GetVerticalEvent(), span))
      return nullptr;
    top = stems.GetTopPitchEx();
    bottom = stems.GetBottomPitchEx();
  }
  m_pOperator->BeginOperation(undo);
  // The type determines its own start and end codes; the two marks may lie in different measures,
  // so a spanner can cross bar lines.
  CLongChunkData* data = InsertLongSymbolBegEnd(dataType, CLongChunkData::StartCode(dataType),
                                                CLongChunkData::EndCode(dataType), span.m1, span.pos1, span.m2,
                                                span.pos2, subtype);
  // The step is already open here, so it has to be closed before returning null, as callers do not
  // call FinishSpanner in that case.
  if (data == nullptr) {
    m_pOperator->FinishOperation();
    return nullptr;
  }
  // Only symbols that belong to a voice take the voice of the selection; InsertTempo passes false
  // because a tempo change is not tied to one voice.
  if (voice) data->ChangeVoice(m_pOperator, selection->GetVoiceForSelection());
  data->SetHidden(m_pOperator, hidden);
  return data;
}

// Second half of every insert that goes through InsertStemSpanner: it closes the step opened
// there. The long-symbol check and the page layout come after the step is closed, so they see the
// symbol at its final height.
void CScoreContext::FinishSpanner(bool checkLongSymbols) {
  m_pOperator->FinishOperation();
  if (checkLongSymbols)
    if (CStaff* staff = CurrentModelStaff()) staff->CheckLongSymbols();
  RearrangePages();
}

// A slur needs at least two stems. Unlike the other spanners it ignores top and bottom, as
// GetPositionFromStems works out its shape from the stems and the side chosen by the drag; it also
// skips the long-symbol check.
void CScoreContext::InsertSlur(CSelection* selection, bool hidden) {
  int top = 0, bottom = 0;
  auto* slur = static_cast<CSlurChunkData*>(InsertStemSpanner(selection, CSlurChunkData::kType, LONG_SUBTYPE_NONE,
                                                               IDS_UNDO_SLUR, 2, hidden, true, top, bottom));
  if (slur == nullptr) return;
  slur->GetPositionFromStems(m_pOperator, BandDraggedUpwards(selection));
  FinishSpanner(false);
}

// Any command other than kCrescendoWords gives a decrescendo, so the caller must pass only the two
// word commands. At least two stems are needed.
void CScoreContext::InsertDynamic(CSelection* selection, unsigned int command, bool hidden) {
  const bool crescendo = command == kCrescendoWords;
  int top = 0, bottom = 0;
  CLongChunkData* words = InsertStemSpanner(
      selection, CCrescendoChunkData::kType, crescendo ? LONG_SUBTYPE_CRESCENDO : LONG_SUBTYPE_DECRESCENDO,
      crescendo ? IDS_UNDO_CRESCENDO : IDS_UNDO_DECRESCENDO, 2, hidden, true, top, bottom);
  if (words == nullptr) return;
  words->SetBasePitchExOp(m_pOperator, HeightBeside(!BandDraggedUpwards(selection), top, bottom, kThreeSteps));
  FinishSpanner(true);
}

// Hairpins are kept five steps from the notes where the words use three. For notes reaching down
// to 0x87FF800 a hairpin goes to 0x87FF300, words to 0x87FF500. An unknown command is dropped
// before anything is touched.
void CScoreContext::InsertDynamicHarpin(CSelection* selection, unsigned int command, bool hidden) {
  if (command != kHairpinCrescendo && command != kHairpinDecrescendo) return;
  const bool crescendo = command == kHairpinCrescendo;
  int top = 0, bottom = 0;
  CLongChunkData* hairpin = InsertStemSpanner(
      selection, CHairpinChunkData::kType, crescendo ? LONG_SUBTYPE_CRESCENDO : LONG_SUBTYPE_DECRESCENDO,
      crescendo ? IDS_UNDO_CRESCENDO : IDS_UNDO_DECRESCENDO, 2, hidden, true, top, bottom);
  if (hairpin == nullptr) return;
  hairpin->SetBasePitchExOp(m_pOperator, HeightBeside(!BandDraggedUpwards(selection), top, bottom, kFiveSteps));
  FinishSpanner(true);
}

// One event is enough for a tempo line, against two stems for dynamics, and the line gets no
// voice. The switch chooses subtype and undo id together, and an unknown command returns before
// any undo step is opened.
void CScoreContext::InsertTempo(CSelection* selection, unsigned int command, bool hidden) {
  LongChunkSubType subtype = 0;
  unsigned int undo = 0;
  switch (command) {
    case kAccelerando: subtype = LONG_SUBTYPE_ACCELERANDO; undo = IDS_UNDO_ACCELERANDO; break;
    case kDecelerando: subtype = LONG_SUBTYPE_DECELERANDO; undo = IDS_UNDO_DECELERANDO; break;
    case kRitardando: subtype = LONG_SUBTYPE_RITARDANDO; undo = IDS_UNDO_RITARDANDO; break;
    default: return;
  }
  int top = 0, bottom = 0;
  CLongChunkData* line =
      InsertStemSpanner(selection, CAccelerandoChunkData::kType, subtype, undo, 1, hidden, false, top, bottom);
  if (line == nullptr) return;
  line->SetBasePitchExOp(m_pOperator, HeightBeside(!BandDraggedUpwards(selection), top, bottom, kThreeSteps));
  FinishSpanner(true);
}

void CScoreContext::InsertTrill(CSelection* selection, bool hidden) {
  int top = 0, bottom = 0;
  CLongChunkData* trill = InsertStemSpanner(selection, CTrillChunkData::kType, LONG_SUBTYPE_NONE, IDS_UNDO_TRILL, 1,
                                            hidden, true, top, bottom);
  if (trill == nullptr) return;
  // A trill line always runs above the notes.
  trill->SetBasePitchExOp(m_pOperator, HeightBeside(true, top, bottom, kThreeSteps));
  FinishSpanner(true);
}

// The command decides whether the line means an octave up or down, while the drag alone decides
// the side it is drawn on; the two are independent. One stem is enough.
void CScoreContext::InsertAll8(CSelection* selection, unsigned int command, bool hidden) {
  if (command != kOctaveUp && command != kOctaveDown) return;
  const bool up = command == kOctaveUp;
  int top = 0, bottom = 0;
  CLongChunkData* line = InsertStemSpanner(selection, CAll8ChunkData::kType,
                                           up ? LONG_SUBTYPE_OCTAVE_UP : LONG_SUBTYPE_OCTAVE_DOWN,
                                           up ? IDS_UNDO_TRILL : IDS_UNDO_OCTAVE_LINE, 1, hidden, true, top, bottom);
  if (line == nullptr) return;
  // The gaps differ by side, five steps below and three above, so HeightBeside with its single gap
  // does not fit here. The staff limits are the same as there.
  const bool below = BandDraggedUpwards(selection);
  line->SetBasePitchExOp(m_pOperator, below ? std::min(bottom - kFiveSteps, kHighestBelow)
                                            : std::max(top + kThreeSteps, kLowestAbove));
  FinishSpanner(true);
}

// Inserts a tuplet over the selected durations of one measure, then may offer to repeat it through
// the score. It does not use InsertStemSpanner because it works on duration chunks, has two
// heights to set and needs the tuplet again after the step is closed. first and second matter only
// for kTupletCustom.
void CScoreContext::InsertRythmicGroup(CSelection* selection, unsigned int command, int first, int second,
                                       bool hidden) {
  std::string text;
  if (command == kTupletCustom) {
    // A custom tuplet prints both numbers, so 5 and 4 give "5:4", while the table commands print
    // only the first.
    text = std::to_string(first) + ":" + std::to_string(second);
  } else {
    const TupletCommand* found = nullptr;
    for (const TupletCommand& t : kTupletCommands)
      if (t.command == command) found = &t;
    if (found == nullptr) return;
    text = found->text;
    first = found->first;
    second = found->second;
  }
  Validate();
  CStaff* staff = CurrentModelStaff();
  CDurationChunkListManager chunks;
  if (staff == nullptr || !CreateChunkManager(selection, staff, chunks, 1) || chunks.IsEmpty()) return;
  Span span;
  // A tuplet has to start and end in the same measure; a band that crosses a bar line inserts
  // nothing.
  if (!SpanOf(chunks.GetFirstChunk()->GetVerticalEvent(), chunks.GetLastChunk()->GetVerticalEvent(), span) ||
      span.m1 != span.m2)
    return;
  m_pOperator->BeginOperation(IDS_UNDO_TUPLET);
  auto* tuplet = static_cast<CTupletChunkData*>(
      InsertLongSymbolBegEnd(CTupletChunkData::kType, CTupletChunkData::kStartType, CTupletChunkData::kEndType,
                             span.m1, span.pos1, span.m2, span.pos2, LONG_SUBTYPE_NONE));
  if (tuplet != nullptr) {
    const int voice = selection->GetVoiceForSelection();
    tuplet->ChangeVoice(m_pOperator, voice);
    tuplet->SetHidden(m_pOperator, hidden);
    int height = 0;
    // Tablature uses a fixed height that depends on the voice, and neither the drag direction nor
    // the extent of the notes counts.
    if (staff->IsTabulature()) {
      // On tablature the bracket keeps clear of the fret numbers: above for
      // the first voice, below for the others.
      const int lines = std::max(1, span.m1->GetRealNumStaffLines());
      const int bottomLine = kOwnStaffFlag | 0x8000 << 8;
      // Lines are two steps apart. On six lines the first voice gets 10 steps up to the top line
      // plus seven, so 0x8800000 + 0x1100 = 0x8801100; the other voices get 0x8800000 - 0x700 =
      // 0x87FF900.
      height = voice == 0 ? bottomLine + 2 * (lines - 1) * 256 + kSevenSteps : bottomLine - kSevenSteps;
    } else {
      height = HeightBeside(!BandDraggedUpwards(selection), chunks.GetTopPitchEx(), chunks.GetBottomPitchEx(),
                            kThreeSteps);
    }
    // Both ends get the same height, so the bracket starts out level.
    tuplet->SetParam(m_pOperator, TUPLET_LEFT_HEIGHT, height);
    tuplet->SetParam(m_pOperator, TUPLET_RIGHT_HEIGHT, height);
    // Runs after the level heights are set so that the stems can adjust them. It is skipped on
    // tablature, where the fixed heights must stand.
    if (!staff->IsTabulature()) tuplet->GetPitchesFromStems(m_pOperator);
    tuplet->SetData(m_pOperator, first, second, text);
    // Beams are rebuilt once the tuplet has its numbers and before the step closes, so undo takes
    // them back together with the tuplet. The single-beam test further down depends on these
    // beams.
    if (thePal.IsSet(PAL_AUTO_BEAMS)) span.m1->RegenerateAutoBeams(m_pOperator);
    AutoPunctuation(span.m1);
  }
  m_pOperator->FinishOperation();
  RearrangePages();
  Validate();
  // A tuplet over one whole beam like the one before it (the same rhythm,
  // command and numbers) offers the rest of the score the same.
  CBeamChunkData* beam = nullptr;
  if (tuplet != nullptr && first >= kFewestAutoTuplet && first <= kMostAutoTuplet &&
      tuplet->IsSingleBeamTuplet(true, &beam)) {
    const CDurString pattern = tuplet->CreateDurationDataString();
    const CLastInsertedTuplet& last = m_LastInsertedTuplet;
    // The offer comes with the second tuplet of a kind: the first one only stores its pattern, and
    // the next with the same pattern, command and numbers asks. The comparison must stay ahead of
    // the assignments at the end of the method, which would make command and numbers match every
    // time.
    if (pattern == last.pattern && command == last.command && first == last.first && second == last.second) {
      CancelSelectionRect(true);
      AutoTuplets(pattern, first, second, text);
    } else {
      m_LastInsertedTuplet.pattern = pattern;
    }
  }
  // Stored after each insert that got as far as opening a step, including tuplets that did not
  // qualify for the offer. The pattern is stored only for qualifying ones.
  m_LastInsertedTuplet.command = command;
  m_LastInsertedTuplet.first = first;
  m_LastInsertedTuplet.second = second;
}

// Asks whether like rhythms in the whole score should become the same tuplet. The change is an
// undo step of its own, so undoing it leaves the tuplet the user inserted by hand.
void CScoreContext::AutoTuplets(const CDurString& pattern, int first, int second, const std::string& text) {
  IPropertiesOwner* doc = m_pScore != nullptr ? m_pScore->GetDocProperties() : nullptr;
  if (doc == nullptr || !doc->GetPropertyValue_bool(kAutoTupletsProperty)) return;
  CString name, format, message, title, check;
  // The name is looked up by number: a triplet loads string 25113 + 3 = 25116. The caller's limit
  // of 2 to 15 keeps the id within 25115 to 25128.
  name.LoadString(static_cast<UINT>(kTupletNames + first));
  format.LoadString(IDS_AUTO_TUPLETS);
  // Format takes variable arguments, so the strings are passed as plain character pointers through
  // GetString; the order must match the placeholders in the loaded format.
  message.Format(format.GetString(), name.GetString(), pattern.GetLength() / 2, pattern.GetShortDescription().GetString());
  title.LoadString(IDS_AUTO_TUPLETS_TITLE);
  check.LoadString(IDS_AUTO_TUPLETS_CHECK);
  bool ticked = false;
  // Without a view nobody can be asked, which counts as no and leaves ticked false.
  const int answer =
      m_pView != nullptr ? m_pView->AskEditorQuestion(title, message, check, kYesNoQuestion, ticked) : kNo;
  if (answer == kYes) {
    m_pOperator->BeginOperation(IDS_UNDO_TUPLET);
    m_pScore->AutoTuplets(m_pOperator, pattern, first, second, text);
    m_pOperator->FinishOperation();
    m_pScore->SetupTimePositions();
  }
  // The tick counts whatever the answer was: a user may say yes this once and still switch off
  // later offers for this document.
  if (ticked) doc->SetPropertyValue_bool(kAutoTupletsProperty, false);
  RearrangePages();
}

// Puts one arpeggio on each staff of an unbroken run of staves with selected notes and joins them
// from top to bottom. The unnamed flag is ignored. With notes on staves 0, 1 and 3, staves 0 and 1
// are joined and staff 3 gets none.
void CScoreContext::InsertArpeggio(CSelection* selection, bool) {
  if (!Validate() || m_pPart == nullptr || m_pPart->GetSystemManager() == nullptr || selection == nullptr) return;
  CSystemManager* grid = m_pPart->GetSystemManager();
  // The first staff from the top on which the band holds notes starts it.
  int s = 0;
  for (; s < grid->GetNumOfStaffs(); ++s) {
    CNoteChunkListManager notes;
    if (CreateChunkManager(selection, grid->GetStaffRef(s), notes, 1)) break;
  }
  // No staff holds notes, so the method leaves before opening an undo step.
  if (s >= grid->GetNumOfStaffs()) return;
  m_pOperator->BeginOperation(IDS_UNDO_ARPEGGIO);
  // The drag selects the kind of arpeggio here and not its side: upwards gives the plain one,
  // downwards or no band the down one.
  const ArpeggioType type = BandDraggedUpwards(selection) ? ARPEGGIO_PLAIN : ARPEGGIO_DOWN;
  CArpeggioChunk* above = nullptr;
  CVerticalEventChunk* aboveEvent = nullptr;
  for (; s < grid->GetNumOfStaffs(); ++s) {
    CNoteChunkListManager notes;
    // The first staff without selected notes ends the run. Every break in this loop leads to
    // FinishOperation below, so the arpeggios made so far stay as one step.
    if (!CreateChunkManager(selection, grid->GetStaffRef(s), notes, 1)) break;
    CStemChunk* stem = notes.GetFirstChunk()->GetStem();
    CVerticalEventChunk* event = stem != nullptr ? stem->GetVerticalEvent() : nullptr;
    if (event == nullptr) break;
    // An arpeggio belongs to a single event, so notes of later events in the band are dropped
    // before the pitch extent is measured.
    notes.RemoveIfNotInVe(event);
    // The events must stand level for a joined arpeggio; if this one cannot be brought in line
    // with the staff above, the run ends before anything is inserted here.
    if (aboveEvent != nullptr && !event->LevelWith(m_pOperator, aboveEvent)) break;
    CArpeggioChunk* arpeggio = CArpeggioChunk::InsertArpeggio(m_pOperator, event, type);
    if (arpeggio == nullptr) break;
    int low = 0, high = 0;
    notes.FindMinMaxPitchs(low, high);
    // The notes' extent comes in pitch units of 256 a step; the arpeggio
    // keeps staff pitches.
    arpeggio->SetPitches(m_pOperator, high >> 8, low >> 8);
    // Links are made pairwise, each arpeggio to the next one below, so above has to move on only
    // after the connection is made.
    if (above != nullptr) above->ConnectDownTo(m_pOperator, arpeggio);
    above = arpeggio;
    aboveEvent = event;
  }
  m_pOperator->FinishOperation();
  RearrangePages();
}
