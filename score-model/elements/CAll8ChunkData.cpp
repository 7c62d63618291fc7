/*
 * Implements the octave line and its pieces: storing, removing, pasting, drawing and hit
 * rectangles. The line holds subtype, voice and base height, and its pieces read them through
 * their data pointer. Create and PasteCopyOfSelf leave the work of placing markers to the base and
 * only pass the subtype on, while LinkStem is the hook that enters the line in a stem or takes it
 * out. Edits go through the score operator, so that they can be recorded for undo.
 */
#include "score-model/elements/CAll8ChunkData.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpLongChunkVoice.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/elements/CStemChunk.h"

namespace {

const unsigned int kUpCommand = 16546;
const unsigned int kDownCommand = 16547;

}  // namespace

CAll8ChunkData::CAll8ChunkData(unsigned int id, LongChunkSubType subtype)
    : CStemLongChunkData(kType, id),
      m_nBasePitchEx(subtype == LONG_SUBTYPE_OCTAVE_DOWN ? kDownPitchEx : kUpPitchEx),
      m_nSubType(subtype) {}

// The stems must be let go here: once the base destructor runs, a virtual call no longer reaches
// this class's LinkStem.
CAll8ChunkData::~CAll8ChunkData() { DeassociateAllStems(); }

CAll8ChunkData* CAll8ChunkData::Create(CScoreOperator* op, CMeasure* start, int startPos, CMeasure* end, int endPos,
                                       LongChunkSubType subtype) {
  return static_cast<CAll8ChunkData*>(CreateWithMarkers(op, kType, subtype, start, startPos, end, endPos));
}

CLongChunkPiece* CAll8ChunkData::MakePiece(unsigned int id) { return new CAll8Chunk(id, this); }

// Reads in the order SaveContents writes. The voice byte passes through signed char, so 0xFF comes
// back as -1. The fields are set even when the record was too short and the result is false.
bool CAll8ChunkData::Load(CQVFLoader& loader) {
  CLongChunkData::Load(loader);
  m_nSubType = static_cast<int>(loader.GetValue(2));
  m_nVoice = static_cast<signed char>(loader.GetValue(1));
  m_nBasePitchEx = static_cast<int>(loader.GetValue(4));
  return !loader.HasReadPastEnd();
}

void CAll8ChunkData::SaveContents(CQVFSaver& saver, bool onlyMarked) {
  CLongChunkData::SaveContents(saver, onlyMarked);
  saver.AddValue(static_cast<unsigned int>(m_nSubType), 2);
  saver.AddValue(static_cast<unsigned int>(m_nVoice), 1);
  saver.AddValue(static_cast<unsigned int>(m_nBasePitchEx), 4);
}

bool CAll8ChunkData::Remove(CScoreOperator* op, CStaffRect*) {
  if (op == nullptr) return RemoveMarkersAndSelf(nullptr);
  op->BeginOperation(m_nSubType == LONG_SUBTYPE_OCTAVE_UP ? IDS_UNDO_DELETE_OCTAVE_UP : IDS_UNDO_DELETE_OCTAVE_DOWN);
  if (CScoreAtomOperation::Records(op)) {
    ChangeVoice(op, -1);
    SetHidden(op, false);
    SetBasePitchExOp(op, kUpPitchEx);
  }
  // The result is kept in a local because the line has just been removed: after this call only op
  // is used, no member.
  const bool removed = RemoveMarkersAndSelf(op);
  op->FinishOperation();
  return removed;
}

void CAll8ChunkData::PasteCopyOfSelf(CStaff* target, CScoreOperator* op, CPasteAssociationsMap* map, int,
                                     int offset) {
  PasteWithMarkers(target, op, map, offset, m_nSubType);
}

void CAll8ChunkData::CopyParametersFrom(CScoreOperator* op, CLongChunkData* source) {
  if (source != nullptr) CScoreAtomOperation::ExecuteThrough(op, new COpLongChunkVoice(this, source->GetVoice()));
}

// Stems.

void CAll8ChunkData::LinkStem(CStemChunk* stem, bool link) {
  link ? stem->AssociateAll8(this) : stem->DeassociateAll8(this);
}

// Pieces.

void CAll8Chunk::Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool) {
  if (rect == nullptr || m_pData == nullptr) return;
  const CRect& r = rect->GetRect();
  const int next = GetNextLengthWithOffset(rect->GetLineDistance());
  DrawColoured(dc, flags, GetVoice(), [&] {
    dc->DrawAll8(IsFirst(), r.left - GetLengthBefore(), r.left, r.right, r.right + next,
                 m_pData->GetSubType() == LONG_SUBTYPE_OCTAVE_UP, m_pData->GetBasePitchEx());
  });
}

// A piece without data answers with the "8vb" command.
unsigned int CAll8Chunk::GetMainCommand(CStaffRect*) {
  return m_pData != nullptr && m_pData->GetSubType() == LONG_SUBTYPE_OCTAVE_UP ? kUpCommand : kDownCommand;
}

// Bit 1 of flags accepts everything. Under 0x40 either octave command fits, whatever the line's
// own subtype, so an "8va" piece also accepts 16547. The last case needs both 0x10 and 0x10000,
// and no command.
bool CAll8Chunk::IsOperationRealizable(CStaffRect*, int operation, unsigned int command, unsigned long flags) {
  if (flags & 1) return true;
  if ((operation & 0x40) && (command == 0 || command == kUpCommand || command == kDownCommand)) return true;
  if (operation & (0x100 | 0x400 | 0x100000)) return true;
  return (operation & 0x10) && (operation & 0x10000) && command == 0;
}

void CAll8Chunk::CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit, std::list<int>& rects,
                                          unsigned long) {
  const int base = GetBasePitchEx();
  AddRect(pool, x, unit, rects, base - PITCHEX_UNITS_PER_STEP, base + PITCHEX_UNITS_PER_STEP);
}
