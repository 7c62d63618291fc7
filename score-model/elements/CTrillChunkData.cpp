/*
 * Keeps a trill's speed value, accidental, voice and height, reads and writes them, and supplies
 * the pieces that draw it. The data object holds the values for the whole trill, and its pieces
 * fetch them from it when drawing and pass accidental changes back to it. Changes made with an
 * operator run as atoms inside named actions, while SetValue writes directly and then has the MIDI
 * data recalculated. Remove first records the trill's state and only then takes away the markers
 * and the trill itself.
 */
#include "score-model/atoms/AtomSteps.h"
#include "score-model/elements/CTrillChunkData.h"

#include <algorithm>
#include <cstdlib>

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpLongChunkVoice.h"
#include "score-model/atoms/COpMeasureChunkMove.h"
#include "score-model/atoms/COpTrillChangeAccdt.h"
#include "score-model/atoms/COpTrillChangeValue.h"
#include "score-model/elements/CLongChunkEnd.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemChunk.h"
#include "score-model/elements/CVerticalEventChunk.h"
#include "score-model/structure/CMeasure.h"
#include "services/CGProperties.h"

namespace {

// Files up to these versions lack the accidental, and the voice and height.
const unsigned short kLastVersionWithoutAccidental = 519;
const unsigned short kLastVersionWithoutVoice = 528;

const unsigned int kTrillCommand = 16440;
const unsigned int kSharpCommand = 16416;
const unsigned int kFlatCommand = 16418;
const unsigned int kNaturalCommand = 16420;

// Tested one by one because the codes are not consecutive: 16417 and 16419 lie between them and
// are not accepted.
bool IsAccidentalCommand(unsigned int c) { return c == kSharpCommand || c == kFlatCommand || c == kNaturalCommand; }

using score_atom_steps::Execute;

}  // namespace

CTrillChunkData::CTrillChunkData(unsigned int id)
    : CStemLongChunkData(kType, id),
      m_nBasePitchEx(kDefaultPitchEx),
      m_nValue(g_Properties->GetHiddenPropertyValue_int(HIDDEN_PROPERTY_TRILL_VALUE)),
      m_nAccidental(0) {}

// The stems are unlinked while this class's part of the object still exists; once the base
// destructor runs, virtual calls no longer reach this class.
CTrillChunkData::~CTrillChunkData() { DeassociateAllStems(); }

CTrillChunkData* CTrillChunkData::Create(CScoreOperator* op, CMeasure* start, int startPos, CMeasure* end,
                                         int endPos) {
  // The cast relies on kType yielding a trill; a null answer stays null.
  return static_cast<CTrillChunkData*>(CreateWithMarkers(op, kType, 0, start, startPos, end, endPos));
}

// Pieces made here always get a trill as their data, which is what allows
// CTrillChunk::ChangeAccidental to cast m_pData back without a check.
CLongChunkPiece* CTrillChunkData::MakePiece(unsigned int id) { return new CTrillChunk(id, this); }

bool CTrillChunkData::Load(CQVFLoader& loader) {
  CLongChunkData::Load(loader);
  // A field the version lacks is not read and keeps its earlier value. Version 525, for example,
  // has the speed and the accidental but neither voice nor height.
  const unsigned short version = loader.GetVersion();
  // The byte is widened with its sign, so that 0xFF comes back as voice -1 and not 255.
  if (version > kLastVersionWithoutVoice) m_nVoice = static_cast<signed char>(loader.GetValue(1));
  // Two bytes without a sign: only speeds from 0 to 65535 survive saving and loading.
  m_nValue = static_cast<int>(loader.GetValue(2));
  if (version > kLastVersionWithoutAccidental) m_nAccidental = static_cast<unsigned char>(loader.GetValue(1));
  if (version > kLastVersionWithoutVoice) m_nBasePitchEx = static_cast<int>(loader.GetValue(4));
  return !loader.HasReadPastEnd();
}

// Writes the fields without regard to version, in the order Load expects for versions above 528; a
// change here needs the same change there.
void CTrillChunkData::SaveContents(CQVFSaver& saver, bool onlyMarked) {
  CLongChunkData::SaveContents(saver, onlyMarked);
  saver.AddValue(static_cast<unsigned int>(m_nVoice), 1);
  saver.AddValue(static_cast<unsigned int>(m_nValue), 2);
  saver.AddValue(m_nAccidental, 1);
  saver.AddValue(static_cast<unsigned int>(m_nBasePitchEx), 4);
}

void CTrillChunkData::SetValue(int value) {
  m_nValue = value;
  RecalculateAllMidi();
}

// Without an operator nothing happens, unlike Remove, which then still deletes the trill.
void CTrillChunkData::ChangeValue(CScoreOperator* op, int value) {
  if (op == nullptr) return;
  op->BeginOperation(IDS_UNDO_TRILL_SPEED);
  Execute(op, new COpTrillChangeValue(this, value));
  op->FinishOperation();
}

void CTrillChunkData::ChangeAccidental(CScoreOperator* op, unsigned char accidental) {
  if (op == nullptr) return;
  op->BeginOperation(IDS_UNDO_TRILL_ACCIDENTAL);
  Execute(op, new COpTrillChangeAccdt(this, accidental));
  op->FinishOperation();
}

bool CTrillChunkData::Remove(CScoreOperator* op, CStaffRect*) {
  if (op == nullptr) return RemoveMarkersAndSelf(nullptr);
  op->BeginOperation(IDS_UNDO_DELETE_TRILL);
  // These resets serve only to put the present accidental, voice, hidden flag and height on
  // record, so they are skipped for an operator that does not record.
  if (CScoreAtomOperation::Records(op)) {
    ChangeAccidental(op, 0);
    ChangeVoice(op, -1);
    SetHidden(op, false);
    SetBasePitchExOp(op, kDefaultPitchEx);
  }
  // The speed is recorded whatever the operator does, so that undo puts
  // the present one back.
  Execute(op, new COpTrillChangeValue(this, m_nValue));
  // This comes last because the steps above still need the trill; afterwards only op and the local
  // result are used.
  const bool removed = RemoveMarkersAndSelf(op);
  op->FinishOperation();
  return removed;
}

void CTrillChunkData::PasteCopyOfSelf(CStaff* target, CScoreOperator* op, CPasteAssociationsMap* map, int,
                                      int offset) {
  PasteWithMarkers(target, op, map, offset, 0);
}

void CTrillChunkData::CopyParametersFrom(CScoreOperator* op, CLongChunkData* source) {
  // A null source or one of another kind gives null here and leaves this trill unchanged.
  auto* trill = dynamic_cast<CTrillChunkData*>(source);
  if (trill == nullptr) return;
  // Only voice and speed are copied, not accidental, height or hidden flag. No action is opened
  // here, so grouping the two atoms is up to the caller.
  Execute(op, new COpLongChunkVoice(this, trill->GetVoice()));
  Execute(op, new COpTrillChangeValue(this, trill->GetValue()));
}

// Stems.

void CTrillChunkData::LinkStem(CStemChunk* stem, bool link) {
  link ? stem->AssociateTrill(this) : stem->DeassociateTrill(this);
}

// Fits the start marker to the nearest vertical event in its measure, directly and without an undo
// record. A trill without a start marker or measure, or in a measure without such events, stays as
// it is.
void CTrillChunkData::PostRecog_SetupPosition() {
  CLongChunkEnd* start = GetStartEnd();
  CMeasure* measure = start != nullptr ? start->GetMeasure() : nullptr;
  if (measure == nullptr) return;
  const int pos = start->GetLogicalPos();
  CMeasureChunk* closest = nullptr;
  for (CMeasureChunk* chunk = measure->GetFirstChunk(CVerticalEventChunk::kType); chunk != nullptr;
       chunk = measure->GetNextChunk(chunk, CVerticalEventChunk::kType))
    if (closest == nullptr || std::abs(chunk->GetLogicalPos() - pos) < std::abs(closest->GetLogicalPos() - pos))
      closest = chunk;
  if (closest == nullptr) return;
  // An event more than a notehead's width away is not taken as the trill's own, and the markers
  // stay; a distance of exactly that width still counts.
  if (std::abs(closest->GetLogicalPos() - pos) > measure->GetNoteheadWidthInLogicalUnits_Current()) return;
  const int at = closest->GetLogicalPos();
  // The markers enclose the event: for one at 90 the start goes to 89, and an end in the same
  // measure goes to 91 wherever it stood before. An end in another measure is left alone.
  COpMeasureChunkMove::DoIt(start, at - 1);
  CLongChunkEnd* end = GetEndEnd();
  if (end != nullptr && end->GetMeasure() == measure) COpMeasureChunkMove::DoIt(end, at + 1);
  // The moves change positions, so the measure's chunks are put back in order once both are done.
  measure->SortChunks();
}

// Pieces.

void CTrillChunk::Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool) {
  if (rect == nullptr || m_pData == nullptr) return;
  const CRect& r = rect->GetRect();
  const int next = GetNextLengthWithOffset(rect->GetLineDistance());
  DrawColoured(dc, flags, GetVoice(), [&] {
    // Passes the piece's own stretch and the whole stretch around it. A piece from 200 to 300 with
    // 150 before and 80 after passes 50, 200, 300 and 380.
    dc->DrawTrill(IsFirst(), r.left - GetLengthBefore(), r.left, r.right, r.right + next, m_pData->GetBasePitchEx(),
                  static_cast<unsigned char>(m_pData->GetAccidental()));
  });
}

unsigned int CTrillChunk::GetMainCommand(CStaffRect*) { return kTrillCommand; }

bool CTrillChunk::IsOperationRealizable(CStaffRect*, int operation, unsigned int command, unsigned long flags) {
  if (flags & 1) return true;
  if ((operation & 0x10) && IsAccidentalCommand(command)) return true;
  // The trill command itself is accepted under bit 0x40 but not under 0x10 alone, where only the
  // accidentals pass.
  if ((operation & 0x40) && (command == 0 || command == kTrillCommand || IsAccidentalCommand(command))) return true;
  if (operation & (0x100 | 0x400 | 0x100000)) return true;
  return (operation & 0x10) && (operation & 0x10000) && command == 0;
}

void CTrillChunk::CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects,
                                           unsigned long) {
  const int base = GetBasePitchEx();
  // The rectangle reaches one step below and one step above the trill's height, so it follows when
  // the height changes.
  AddRect(pool, x, unit, rects, base - PITCHEX_UNITS_PER_STEP, base + PITCHEX_UNITS_PER_STEP);
}

// The accidental belongs to the whole trill, so the change goes to the shared data and shows in
// its other pieces too; a piece without data does nothing.
void CTrillChunk::ChangeAccidental(CScoreOperator* op, unsigned char accidental) {
  if (auto* trill = static_cast<CTrillChunkData*>(m_pData)) trill->ChangeAccidental(op, accidental);
}
