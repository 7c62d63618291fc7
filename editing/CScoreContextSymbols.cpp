// CScoreContext: putting one symbol into the score, changing it or taking
// it out again: clefs, time and key signatures, barlines and the ends of
// their alternate endings, the simple measure symbols (dynamics, tempo
// words, pedal and breath marks, numbered marks), articulations and
// fermatas. Each runs as one undo step (inside a caller's open operation
// when there is one).
#include "editing/CScoreContext.h"
#include "editing/IScoreEditorView.h"
#include "editor-selection/CSelection.h"
#include "layout/CQVFStaff.h"
#include "midi/model/CMidiMeasure.h"
#include "midi/model/CMidiTrack.h"
#include "layout/CQVFSystem.h"
#include "operations/CScoreOperator.h"
#include "score-base/palette-state/CEMFPalettes.h"
#include "score-model/atoms/COpKeySignatureChg.h"
#include "score-model/atoms/COpMeasureChunkIns.h"
#include "score-model/atoms/COpTempoMarkData.h"
#include "score-model/atoms/COpSimpleMeasureChunkIns.h"
#include "score-model/atoms/COpStemArticulationChg.h"
#include "score-model/atoms/CScoreAtomOperation.h"
#include "score-model/elements/CBarlineChunk.h"
#include "score-model/elements/CClefChunk.h"
#include "score-model/elements/CExpressionChunk.h"
#include "score-model/elements/CGuitarChordChunk.h"
#include "score-model/atoms/COpGuitarChordChunkChange.h"
#include "score-model/atoms/COpGuitarChordChunkIns.h"
#include "score-model/elements/CKeySignatureChunk.h"
#include "score-model/elements/CSimpleMeasureChunk.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CTempoMarkChunk.h"
#include "score-model/elements/CTimeSignatureChunk.h"
#include "score-model/structure/CExistanceMap.h"
#include "score-model/structure/CMeasure.h"
#include "score-model/structure/CPart.h"
#include "score-model/structure/CScore.h"
#include "score-model/structure/CStaff.h"
#include "score-model/structure/CSystem.h"
#include "score-model/structure/CSystemManager.h"

namespace {

// Undo names.
const unsigned int IDS_UNDO_BARLINE = 44012;
const unsigned int IDS_UNDO_DELETE_BARLINE = 44049;
const unsigned int IDS_UNDO_TIME_SIGNATURE = 44068;
const unsigned int IDS_UNDO_KEY_SIGNATURE = 44069;
const unsigned int IDS_UNDO_CLEF = 44070;
const unsigned int IDS_UNDO_CHANGE_BARLINE = 44117;
const unsigned int IDS_UNDO_ALT_REPEAT = 44122;
const unsigned int IDS_UNDO_TEMPO_MARK = 44096;
const unsigned int IDS_UNDO_INSERT_EXPRESSION = 44189;
const unsigned int IDS_UNDO_CHORD_SYMBOL = 44066;
const unsigned int IDS_UNDO_EDIT_EXPRESSION = 44190;
// A new metronome mark's tempo before the dialog changes it.
const int kDefaultTempo = 120;
const unsigned int IDS_UNDO_DELETE_ALT_REPEAT = 44123;
const unsigned int IDS_UNDO_FERMATA = 44161;
const unsigned int IDS_UNDO_DELETE_SELECTED_ARTICULATIONS = 44199;
// Asked before a barline at the start or end of a line is removed.
const unsigned int IDM_REMOVE_LINE_BARLINE = 54055;

// Nine commands in a row stand for the clef types 1 to 9, so the type is found by subtraction, and
// the order of the commands must match that of ClefType.
const unsigned int kFirstClefCommand = 16447, kLastClefCommand = 16455;
// Seven commands for sharps are followed directly by seven for flats. The first flats command
// therefore also marks the end of the sharps.
const unsigned int kFirstSharpsCommand = 16483, kFirstFlatsCommand = 16490, kLastFlatsCommand = 16496;
const unsigned char kSharp = 128, kFlat = 32;

// The numbers each time-signature command stands for.
struct TimeCommand {
  unsigned int command;
  int numerator, denominator;
};
const TimeCommand kTimeCommands[] = {{16474, 4, 0}, {16475, 2, 0}, {16476, 2, 2}, {16477, 2, 4},
                                     {16478, 3, 4}, {16479, 4, 4}, {16480, 3, 8}, {16481, 6, 8}};

// The undo name, type and subtype of each simple measure symbol command.
struct SimpleCommand {
  unsigned int command;
  unsigned int undo;
  unsigned long type;
  int subtype;
};
const SimpleCommand kSimpleCommands[] = {
    {16508, 44018, MakeTypeCode("dyns"), 3},  {16509, 44019, MakeTypeCode("dyns"), 4},  {16510, 44020, MakeTypeCode("dyns"), 5},  {16511, 44021, MakeTypeCode("dyns"), 6},
    {16512, 44023, MakeTypeCode("dyns"), 7},  {16513, 44024, MakeTypeCode("dyns"), 8},  {16514, 44025, MakeTypeCode("dyns"), 9},  {16515, 44026, MakeTypeCode("dyns"), 10},
    {16554, 44017, MakeTypeCode("dyns"), 13}, {16555, 44027, MakeTypeCode("dyns"), 14}, {16558, 44022, MakeTypeCode("dyns"), 15}, {16518, 44028, MakeTypeCode("temp"), 1},
    {16519, 44029, MakeTypeCode("temp"), 2},  {16520, 44030, MakeTypeCode("temp"), 3},  {16521, 44031, MakeTypeCode("temp"), 4},  {16522, 44032, MakeTypeCode("temp"), 5},
    {16523, 44033, MakeTypeCode("temp"), 6},  {16524, 44034, MakeTypeCode("temp"), 7},  {16525, 44035, MakeTypeCode("temp"), 8},  {16562, 44185, MakeTypeCode("temp"), 9},
    {16532, 44036, MakeTypeCode("pedl"), 1},  {16533, 44037, MakeTypeCode("pedl"), 0},  {16551, 44038, MakeTypeCode("brth"), 0}};
// Ten commands in a row; the distance from the first is the subtype, so 16536 gives 0 and 16545
// gives 9.
const unsigned int kFirstNumberedMark = 16536, kLastNumberedMark = 16545, IDS_UNDO_NUMBERED_MARK = 44039;

// The articulation type of each articulation command, and the slot of the
// stem's record that its removal clears.
struct ArticulationCommand {
  unsigned int command;
  int type;
  // Types that share a slot exclude one another in the record: types 5 to 8 all use slot 7, so the
  // removal command of one of them clears whichever is there.
  int slot;
};
const ArticulationCommand kArticulationCommands[] = {
    {16434, 1, 0},  {16435, 2, 4},  {16437, 3, 1},  {16438, 4, 2},  {16443, 5, 7},  {16444, 6, 7},
    {16445, 7, 7},  {16446, 8, 7},  {16549, 9, 8},  {16550, 10, 8}, {16517, 11, 9}, {16516, 12, 9},
    {16548, 13, 3}, {16441, 14, 5}, {16442, 15, 6}};

// Points into the constant table, so the result stays valid and is not to be freed. Null means
// that the command is no articulation, and the callers then leave without opening an operation.
const ArticulationCommand* FindArticulation(unsigned int command) {
  for (const ArticulationCommand& a : kArticulationCommands)
    if (a.command == command) return &a;
  return nullptr;
}

// Barline types that keep a start repeat: plain, double and final with one.
const int kPlainStartRepeat = 4, kDoubleStartRepeat = 7, kFinalStartRepeat = 8;

}  // namespace

// ---------------------------------------------------------------------------
// Clefs and signatures

void CScoreContext::InsertClef(int x, unsigned int command, bool hidden, CStaffRect* rect) {
  if (!Validate() || m_pStaff == nullptr) return;
  CStaff* staff = m_pStaff->GetStaff();
  const bool percussion = staff != nullptr && staff->IsPercussionStaff();
  // An existing clef is reused only when the given rectangle shows one. On a percussion staff its
  // flags do not matter; on other staves they must be below 128, otherwise the place is worked out
  // from x.
  CClefChunk* clef = nullptr;
  if (rect != nullptr && rect->GetChunk() != nullptr && rect->GetChunk()->GetType() == CClefChunk::kType &&
      (percussion || rect->GetFlags() < 128))
    clef = static_cast<CClefChunk*>(rect->GetChunk());
  // A percussion staff can have its clef changed but gets no additional one. Returning here,
  // before the operation opens, leaves no empty undo step.
  if (percussion && clef == nullptr) return;
  m_pOperator->BeginOperation(IDS_UNDO_CLEF);
  if (clef == nullptr) {
    int logical = 0;
    CMeasure* measure = MeasureAt(x, logical);
    if (measure != nullptr) {
      if (logical < 0) logical = 0;
      // At the start of a bar the clef that already stands there is changed, so that two clefs do
      // not share position 0. A new one is created only when there is none, or further into the
      // bar.
      if (logical == 0) clef = measure->GetZeroClef();
      if (clef == nullptr) clef = CClefChunk::InsertClef(m_pOperator, measure, logical, m_pOperator->GetNewID());
    }
  }
  if (clef != nullptr) {
    clef->SetHidden(m_pOperator, hidden);
    // Command 16447 gives clef type 1 and 16455 gives type 9. Another command leaves the type
    // alone, so the call can also be used just to hide or show a clef.
    if (command >= kFirstClefCommand && command <= kLastClefCommand)
      clef->SetClefType(m_pOperator, static_cast<ClefType>(command - (kFirstClefCommand - 1)));
  }
  m_pOperator->FinishOperation();
  if (m_pPart != nullptr) m_pPart->RearrangePages();
  Validate();
}

void CScoreContext::InsertTimeSignature(int x, unsigned int command, int numerator, int denominator, bool hidden) {
  // A command from the table replaces the numbers passed in: 16478 sets 3 over 4. With a command
  // that is not in the table, the caller's own numerator and denominator are used.
  for (const TimeCommand& t : kTimeCommands)
    if (t.command == command) {
      numerator = t.numerator;
      denominator = t.denominator;
    }
  int logical = 0;
  CMeasure* measure = Validate() ? MeasureAt(x, logical) : nullptr;
  CSystem* bar = measure != nullptr ? measure->GetSystem() : nullptr;
  if (bar != nullptr) {
    m_pOperator->BeginOperation(IDS_UNDO_TIME_SIGNATURE);
    CTimeSignatureChunk* time = bar->GetTimeSignature();
    // A signature that does not start in this bar must stay as it is, since changing it would
    // alter the earlier bars as well. A new one is inserted here instead.
    if (time == nullptr || !time->IsFirst(bar))
      time = CTimeSignatureChunk::InsertTimeSignature(m_pOperator, bar, m_pOperator->GetNewID());
    if (time != nullptr) {
      time->SetNumDenom(m_pOperator, numerator, denominator, true);
      time->SetHidden(m_pOperator, hidden);
      // Only a signature in the very first bar can lead to a change of tempo, and that change
      // belongs to the same undo step.
      if (bar->GetPosition() == 0 && m_pScore != nullptr) m_pScore->SetTempoAutomaticalyFor_2_2(m_pOperator);
    }
    m_pOperator->FinishOperation();
  }
  // Bar lengths follow the time signature, so the time positions are set up again before the pages
  // are laid out.
  if (m_pPart != nullptr && m_pPart->GetSystemManager() != nullptr) m_pPart->GetSystemManager()->SetupTimePositions();
  if (m_pPart != nullptr) m_pPart->RearrangePages();
  Validate();
}

void CScoreContext::InsertKeySignature(int x, unsigned int command, bool hidden) {
  if (!Validate() || m_pStaff == nullptr) return;
  CStaff* staff = m_pStaff->GetStaff();
  // Percussion and tablature staves take no key signature, so the call ends before an operation is
  // opened.
  if (staff == nullptr || staff->IsPercussionStaff() || staff->IsTabulature()) return;
  // A command outside both ranges keeps these zeros, which makes a key without sharps or flats.
  int count = 0;
  unsigned char kind = 0;
  if (command >= kFirstSharpsCommand && command < kFirstFlatsCommand) {
    // Subtracting one less than the first command makes the count start at 1: 16485 - 16482 = 3
    // sharps. The flats work alike, with 16492 - 16489 = 3.
    count = static_cast<int>(command - (kFirstSharpsCommand - 1));
    kind = kSharp;
  } else if (command >= kFirstFlatsCommand && command <= kLastFlatsCommand) {
    count = static_cast<int>(command - (kFirstFlatsCommand - 1));
    kind = kFlat;
  }
  int logical = 0;
  if (CMeasure* measure = MeasureAt(x, logical)) {
    m_pOperator->BeginOperation(IDS_UNDO_KEY_SIGNATURE);
    CKeySignatureChunk* key = measure->GetKeySignature();
    // As with time signatures, a key that started in an earlier measure is left alone and a new
    // one is inserted here.
    if (key == nullptr || !key->IsFirst(measure))
      key = CKeySignatureChunk::InsertKeySignature(m_pOperator, m_pOperator->GetNewID(), measure);
    if (key != nullptr) {
      key->SetHidden(m_pOperator, hidden);
      CScoreAtomOperation::ExecuteThrough(m_pOperator, new COpKeySignatureChg(key, count, kind, true));
    }
    m_pOperator->FinishOperation();
  }
  // Runs on the whole staff, because a new key also affects the measures that follow it.
  staff->CheckKeySignatures();
  // The staff's MIDI track plays the new key.
  if (CMidiTrack* track = staff->GetCorrespondingMidiTrack()) track->RecalculateAll(true);
  RearrangePages();
}

// ---------------------------------------------------------------------------
// Barlines

void CScoreContext::InsertBarline(int x, int type, bool) {
  if (!Validate()) return;
  m_pOperator->BeginOperation(IDS_UNDO_BARLINE);
  int logical = 0;
  CMeasure* measure = MeasureAt(x, logical);
  CSystem* bar = measure != nullptr ? measure->GetSystem() : nullptr;
  if (bar != nullptr && m_pStaff != nullptr) {
    int local = 0;
    CMeasure* found = nullptr;
    // MeasureAt has found the bar; this call finds the position inside the measure, and that is
    // where the bar is divided.
    m_pStaff->FindMeasureForScreenX(x, found, local, true);
    // The widths have to be stored while the line still has its old bars, before the division
    // changes them.
    if (m_pSystem != nullptr) m_pSystem->StoreWidths(m_pOperator);
    // Gives the second half, while `bar` stays as the first. Null means that the bar was not
    // divided, and the style, layout, beams and spacing are then skipped.
    if (CSystem* second = bar->DivideSystem(local, m_pOperator)) {
      CBarlineChunk* barline = second->GetBarline(true);
      if (barline != nullptr) barline->SetProperty(m_pOperator, BARLINE_STYLE, type);
      RearrangePages();
      // The notes are now spread over two bars, so both halves get new beams and spacing, each
      // only if its palette switch is on. These changes are part of the same undo step.
      for (CSystem* half : {bar, second}) {
        if (thePal.IsSet(PAL_AUTO_BEAMS)) half->RegenerateAutoBeams(m_pOperator);
        if (thePal.IsSet(PAL_AUTO_SPACING)) half->Punctuate(m_pOperator);
      }
    }
  }
  if (m_pPart != nullptr && m_pPart->GetSystemManager() != nullptr)
    m_pPart->GetSystemManager()->SetupClefsAndSignatures();
  // The clefs and signatures are set up across the part before the operation closes, because the
  // division has added a bar.
  m_pOperator->FinishOperation();
  UpdateSelectionFromRect(true, true);
}

void CScoreContext::ChangeBarline(CBarlineChunk* barline, int type, bool keepStartRepeat) {
  if (barline == nullptr) return;
  Validate();
  m_pOperator->BeginOperation(IDS_UNDO_CHANGE_BARLINE);
  // The present style decides whether there is a start repeat to keep, so it has to be read before
  // the new one is set.
  const int current = barline->GetStyle();
  if (keepStartRepeat &&
      (current == kPlainStartRepeat || current == kDoubleStartRepeat || current == kFinalStartRepeat)) {
    // The three types without a repeat are exchanged for their partners with one: 1 becomes 4, 2
    // becomes 7 and 3 becomes 8. Other types pass unchanged, so a barline of style 4 given type 2
    // ends up as 7.
    if (type == 1) type = kPlainStartRepeat;
    else if (type == 2) type = kDoubleStartRepeat;
    else if (type == 3) type = kFinalStartRepeat;
  }
  barline->SetProperty(m_pOperator, BARLINE_STYLE, type);
  m_pOperator->FinishOperation();
  UpdateSelectionFromRect(true, true);
}

void CScoreContext::DeleteBarline(CStaffRect* rect) {
  // A null rectangle, or one that shows something other than a barline, ends the call with nothing
  // changed.
  auto* barline = rect != nullptr ? dynamic_cast<CBarlineChunk*>(rect->GetChunk()) : nullptr;
  if (barline == nullptr) return;
  Validate();
  const unsigned long flags = rect->GetFlags();
  const bool lineEnd = (flags & STAFFRECT_LINE_END) != 0;
  // A barline at either end of a line needs the user's agreement. The question comes before the
  // operation is opened, so a refusal leaves the score and the undo list as they were.
  if ((lineEnd || (flags & STAFFRECT_LINE_START) != 0) && m_pView != nullptr &&
      !m_pView->ConfirmEditorMessage(IDM_REMOVE_LINE_BARLINE))
    return;
  // The bars on both sides are fetched before the removal, while the barline still joins them.
  // Either can be null.
  CSystem* before = barline->GetClosedSystem();
  CSystem* after = barline->GetOpenedSystem();
  m_pOperator->BeginOperation(IDS_UNDO_DELETE_BARLINE);
  if (m_pSystem != nullptr) m_pSystem->StoreWidths(m_pOperator);
  // The width is read now because the bar after the barline may be gone once the two are joined,
  // and the joined bar needs it below.
  const int favourite = after != nullptr ? after->GetFavouriteWidth() : 0;
  bool kept = false;
  if (lineEnd && before != nullptr && after != nullptr) {
    // Counts what the earlier bar holds, by type code. It is looked at only at a line end and only
    // when there is a bar on both sides.
    CExistanceMap kinds;
    before->FillExistance(kinds);
    auto holds = [&](unsigned long code) {
      // A type that is not in the map and one with a count of 0 both mean that the bar holds none.
      auto it = kinds.find(code);
      return it != kinds.end() && it->second > 0;
    };
    // This is the case of a bar without "vert" chunks that does hold a key or time signature. The
    // signature changes are then shown in both bars before the barline goes, and `kept` passes the
    // case on to Remove.
    if (!holds(MakeTypeCode("vert")) && (holds(CKeySignatureChunk::kType) || holds(CTimeSignatureChunk::kType))) {
      if (holds(CKeySignatureChunk::kType))
        for (CSystem* bar : {before, after}) bar->ShowKeySignatureChanges(m_pOperator);
      if (holds(CTimeSignatureChunk::kType))
        for (CSystem* bar : {before, after}) bar->ShowTimeSignatureChanges(m_pOperator);
      kept = true;
    }
  }
  const bool removed = barline->Remove(m_pOperator, kept, rect);
  // In that case the earlier bar takes over the width of the later one, but only if the barline
  // was really removed.
  if (removed && kept && before != nullptr) before->Resize(m_pOperator, favourite);
  m_pOperator->FinishOperation();
  // The current rectangle would otherwise still point to the barline that has gone.
  if (removed && m_pStaffRect == rect) m_pStaffRect = nullptr;
  UpdateSelectionFromRect(true, true);
}

void CScoreContext::InsertBarlineAltRepeat(CBarlineChunk* barline) {
  if (barline == nullptr || m_pView == nullptr) return;
  // The dialog starts from the endings that the barline already has, so the same call adds an
  // alternate ending or changes one.
  unsigned long endings = barline->GetAltRepeatNum();
  if (!m_pView->RunEndingDialog(endings)) return;
  m_pOperator->BeginOperation(IDS_UNDO_ALT_REPEAT);
  barline->SetAltRepeatNum(m_pOperator, endings);
  m_pOperator->FinishOperation();
}

void CScoreContext::InsertTempoMark(int x, bool hidden) {
  // The dialog opens with a quarter note without dots at 120, and what it returns in these three
  // variables is what gets inserted.
  int base = QVF_QUARTER, dots = 0, bpm = kDefaultTempo;
  if (m_pView == nullptr || !m_pView->RunTempoDialog(base, dots, bpm)) return;
  m_pOperator->BeginOperation(IDS_UNDO_TEMPO_MARK);
  int logical = 0;
  if (CMeasure* measure = MeasureAt(x, logical)) {
    // A hidden measure is shown first, since a mark placed in it could not be seen.
    measure->Show(m_pOperator, true);
    // The id is reserved before the insertion because the atom reports only whether it worked. The
    // new mark is then found in the measure by this id and gets its data and visibility.
    const unsigned int id = m_pOperator->GetNewID();
    if (CScoreAtomOperation::ExecuteThrough(m_pOperator,
                                            new COpMeasureChunkIns(measure, CTempoMarkChunk::kType, logical, id, 0)))
      if (auto* mark = dynamic_cast<CTempoMarkChunk*>(measure->FindChunkByID(id))) {
        CScoreAtomOperation::ExecuteThrough(
            m_pOperator, new COpTempoMarkData(mark, static_cast<QVF_DURATION>(base), dots, bpm, true));
        mark->SetHidden(m_pOperator, hidden);
      }
  }
  m_pOperator->FinishOperation();
}

void CScoreContext::InsertExpression(int x, int, CExpressionChunk* existing) {
  Validate();
  CString text = existing != nullptr ? existing->GetText() : CString("");
  // An empty text counts as Cancel. Emptying the text of an existing expression therefore does not
  // delete it; it stays as it was.
  if (m_pView == nullptr || !m_pView->RunExpressionDialog(text) || text.IsEmpty()) return;
  int logical = 0;
  // An existing expression is edited where it stands, so x matters only for a new one.
  CMeasure* measure = existing != nullptr ? existing->GetMeasure() : MeasureAt(x, logical);
  if (measure == nullptr) return;
  // The undo list tells an edit from an insertion, although both follow the same path from here
  // on.
  m_pOperator->BeginOperation(existing != nullptr ? IDS_UNDO_EDIT_EXPRESSION : IDS_UNDO_INSERT_EXPRESSION);
  CExpressionChunk* chunk = existing != nullptr ? existing : CExpressionChunk::Create(m_pOperator, measure, logical);
  measure->Show(m_pOperator, true);
  if (chunk != nullptr) chunk->SetText(m_pOperator, text);
  m_pOperator->FinishOperation();
}

void CScoreContext::InsertBarlineAltRepeatEnd(CBarlineChunk* barline) {
  if (barline == nullptr) return;
  m_pOperator->BeginOperation(IDS_UNDO_ALT_REPEAT);
  // Marks this barline as the place where an alternate ending stops; its own ending numbers are
  // not touched.
  barline->SetAltRepeatEnd(m_pOperator, true);
  m_pOperator->FinishOperation();
}

void CScoreContext::DeleteBarlineAltRepeat(CBarlineChunk* barline) {
  if (barline == nullptr) return;
  m_pOperator->BeginOperation(IDS_UNDO_DELETE_ALT_REPEAT);
  // The end is looked up while the barline still has its ending numbers, since clearing them first
  // could leave the search without its start. Both marks are then cleared in one undo step, so no
  // end is left without a beginning.
  CBarlineChunk* end = barline->FindAltRepeatEnd();
  barline->SetAltRepeatNum(m_pOperator, 0);
  if (end != nullptr) end->SetAltRepeatEnd(m_pOperator, false);
  m_pOperator->FinishOperation();
}

void CScoreContext::DeleteBarlineAltRepeatEnd(CBarlineChunk* barline) {
  if (barline == nullptr) return;
  m_pOperator->BeginOperation(IDS_UNDO_DELETE_ALT_REPEAT);
  // Clears the end mark alone; the barline where the ending begins keeps its numbers.
  barline->SetAltRepeatEnd(m_pOperator, false);
  m_pOperator->FinishOperation();
}

void CScoreContext::InsertGuitarChord(int x, int, bool hidden) {
  if (m_pView == nullptr || m_pScore == nullptr) return;
  // A temporary chord outside the score that only carries the user's choice. Its chord and display
  // mode are passed on to the chunk that is created in the measure.
  CGuitarChordChunk chosen;
  if (!m_pView->RunChordDialog(nullptr, chosen, m_pScore->GetDocProperties())) return;
  m_pOperator->BeginOperation(IDS_UNDO_CHORD_SYMBOL);
  int logical = 0;
  if (CMeasure* measure = MeasureAt(x, logical)) {
    measure->Show(m_pOperator, true);
    // Works as for tempo marks: the id is fixed first, so that the new chunk can be found again
    // once the atom has run.
    const unsigned int id = m_pOperator->GetNewID();
    if (CScoreAtomOperation::ExecuteThrough(m_pOperator, new COpGuitarChordChunkIns(measure, id, logical)))
      if (auto* chord = dynamic_cast<CGuitarChordChunk*>(measure->FindChunkByID(id))) {
        chord->SetHidden(m_pOperator, hidden);
        CScoreAtomOperation::ExecuteThrough(
            m_pOperator, new COpGuitarChordChunkChange(chord, chosen.GetChord(), chosen.GetDisplayMode()));
      }
  }
  m_pOperator->FinishOperation();
  RearrangePages();
  Validate();
}

void CScoreContext::ChangeGuitarChord(CGuitarChordChunk* chord, int, bool hidden, bool fromThis) {
  if (chord == nullptr || m_pView == nullptr) return;
  CGuitarChordChunk chosen;
  // With `fromThis` the dialog starts from the existing chord, otherwise it starts without one. In
  // both cases the result replaces the data of the same chord, which keeps its place in the
  // measure.
  if (!m_pView->RunChordDialog(fromThis ? chord : nullptr, chosen, chord->GetDocProperties())) return;
  m_pOperator->BeginOperation(IDS_UNDO_CHORD_SYMBOL);
  chord->SetHidden(m_pOperator, hidden);
  CScoreAtomOperation::ExecuteThrough(m_pOperator,
                                      new COpGuitarChordChunkChange(chord, chosen.GetChord(), chosen.GetDisplayMode()));
  m_pOperator->FinishOperation();
  RearrangePages();
  Validate();
}

void CScoreContext::DeleteGuitarChord(CChunk* chord) {
  if (chord != nullptr) chord->Remove(m_pOperator, nullptr);
}

// ---------------------------------------------------------------------------
// Simple measure symbols

void CScoreContext::InsertSimpleSymbol(unsigned int command, int x, int pitchEx, bool hidden, CStaffRect* rect) {
  unsigned int undo = 0;
  unsigned long type = 0;
  int subtype = 0;
  for (const SimpleCommand& c : kSimpleCommands)
    if (c.command == command) {
      undo = c.undo;
      type = c.type;
      subtype = c.subtype;
    }
  // Numbered marks are not in the table, as their subtype can be computed: 16540 - 16536 = 4.
  if (command >= kFirstNumberedMark && command <= kLastNumberedMark) {
    undo = IDS_UNDO_NUMBERED_MARK;
    type = MakeTypeCode("fing");
    subtype = static_cast<int>(command - kFirstNumberedMark);
  }
  // The type is still 0 when neither the table nor the range knew the command. Leaving here avoids
  // an undo step without a name or content.
  if (type == 0) return;
  m_pOperator->BeginOperation(undo);
  CMeasure* measure = nullptr;
  int logical = 0;
  auto* old = rect != nullptr ? dynamic_cast<CSimpleMeasureChunk*>(rect->GetChunk()) : nullptr;
  if (old != nullptr && old->GetMeasure() != nullptr) {
    // The new symbol takes the place and height of the one it replaces.
    measure = old->GetMeasure();
    // Position and height have to be read before Remove, as the old symbol cannot be relied on
    // afterwards.
    logical = old->GetLogicalPos();
    pitchEx = old->GetPitchEx();
    // Cleared before the removal, so that the current rectangle does not go on pointing to a
    // symbol that has left the score.
    if (m_pStaffRect == rect) m_pStaffRect = nullptr;
    old->Remove(m_pOperator, nullptr);
  } else {
    // Only a symbol without a predecessor is placed by x, and if the layout cannot be validated
    // there is no measure and nothing is inserted.
    measure = Validate() ? MeasureAt(x, logical) : nullptr;
    if (measure != nullptr) measure->Show(m_pOperator, true);
  }
  if (measure != nullptr) {
    const unsigned int id = m_pOperator->GetNewID();
    if (CScoreAtomOperation::ExecuteThrough(m_pOperator,
                                            new COpSimpleMeasureChunkIns(measure, type, subtype, id, logical)))
      if (auto* symbol = dynamic_cast<CSimpleMeasureChunk*>(measure->FindChunkByID(id))) {
        symbol->SetHidden(m_pOperator, hidden);
        // The insertion atom takes no height, so it is set afterwards: the caller's value for a
        // new symbol, that of the old one for a replacement.
        symbol->SetBasePitchEx(m_pOperator, pitchEx);
      }
  }
  m_pOperator->FinishOperation();
}

// ---------------------------------------------------------------------------
// Articulations and fermatas

void CScoreContext::AddStemArticulation(CStemChunk* stem, unsigned int command, bool upper) {
  const ArticulationCommand* articulation = FindArticulation(command);
  if (stem == nullptr || articulation == nullptr) return;
  m_pOperator->BeginOperation(IDS_UNDO_ARTICULATION);
  CSystemManager* grid = m_pPart != nullptr ? m_pPart->GetSystemManager() : nullptr;
  // When the stem is part of the selection, the articulation goes to the selected stems of the
  // part; otherwise it goes to this stem alone.
  if (stem->IsSelected() && grid != nullptr)
    grid->InsertArticulationToSelectedStems(m_pOperator, articulation->type, upper);
  else
    stem->InsertArticulation(m_pOperator, articulation->type, upper);
  m_pOperator->FinishOperation();
}

void CScoreContext::DelStemArticulation(CStemChunk* stem, unsigned int command) {
  const ArticulationCommand* articulation = FindArticulation(command);
  if (stem == nullptr || articulation == nullptr) return;
  m_pOperator->BeginOperation(IDS_UNDO_DELETE_ARTICULATION);
  // For a selected stem the command only has to be a known one: the deletion covers the whole
  // selection and does not look at the slot. That method opens an operation too, which runs inside
  // this one.
  if (stem->IsSelected()) {
    DeleteSelectedArticulations();
  } else {
    // The stem's whole record is fetched, one slot is cleared and the record is given to the atom.
    // The other articulations are thus kept: clearing slot 7 for command 16444 leaves an entry in
    // slot 0 alone.
    CStemArticulation record = stem->GetArticulation();
    record.Set(articulation->slot, 0);
    CScoreAtomOperation::ExecuteThrough(m_pOperator, new COpStemArticulationChg(stem, record));
  }
  m_pOperator->FinishOperation();
}

void CScoreContext::DeleteSelectedArticulations() {
  Validate();
  CSystemManager* grid = m_pPart != nullptr ? m_pPart->GetSystemManager() : nullptr;
  // Without a part or its system manager the call ends before an operation is opened.
  if (grid == nullptr) return;
  m_pOperator->BeginOperation(IDS_UNDO_DELETE_SELECTED_ARTICULATIONS);
  grid->DeleteSelectedArticulations(m_pOperator);
  m_pOperator->FinishOperation();
}

void CScoreContext::AddFermata(CDurationChunk* chunk, bool upper) {
  if (chunk == nullptr) return;
  m_pOperator->BeginOperation(IDS_UNDO_FERMATA);
  // The sign gives the side: -1 is the upper fermata and 1 the lower one. One value holds both, so
  // setting one side replaces the other.
  chunk->SetFermata(m_pOperator, upper ? -1 : 1);
  m_pOperator->FinishOperation();
}

void CScoreContext::DelFermata(CDurationChunk* chunk) {
  if (chunk == nullptr) return;
  m_pOperator->BeginOperation(IDS_UNDO_FERMATA);
  // The value 0 takes the fermata away on whichever side it was, so no side has to be given.
  chunk->SetFermata(m_pOperator, 0);
  m_pOperator->FinishOperation();
}
