/*
 * Provides the shared behaviour of small measure symbols: insertion, deletion, copying, the
 * record, the hit rectangle and the drawing frame. Creation and pasting both go through
 * COpSimpleMeasureChunkIns and then look the new symbol up by the identifier drawn beforehand.
 * Derived classes supply the length through CheckLen, the vertical reach and the glyph, and the
 * rectangle computed here supplies the anchor that DrawFramed draws at.
 */
#include "score-model/elements/CSimpleMeasureChunk.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpMeasureChunkSimplePosPitch.h"
#include "score-model/atoms/COpSimpleMeasureChunkDel.h"
#include "score-model/atoms/COpSimpleMeasureChunkIns.h"
#include "score-model/elements/CStaffRect.h"
#include "score-model/structure/CMeasure.h"

namespace {

// A new symbol's length before its class computes one.
const int kNewLength = 2;
// The undo name of deleting a symbol.
const unsigned int IDS_UNDO_DELETE_SYMBOL = 44040;
// One staff step in pitchEx units, as the low 8 bits hold the fraction.
const int kStep = 256;

}  // namespace

CSimpleMeasureChunk::CSimpleMeasureChunk(unsigned int id, unsigned long type, int pitchEx)
    : CMeasureSimplePosChunk(id, type, pitchEx), m_nLength(kNewLength), m_nSubType(0) {}

CSimpleMeasureChunk* CSimpleMeasureChunk::Create(CScoreOperator* op, CMeasure* measure, unsigned long type,
                                                 int subtype, int logicalPos) {
  if (op == nullptr || measure == nullptr) return nullptr;
  const unsigned int id = op->GetNewID();
  // Recording wraps the insertion in an operation of its own; otherwise the same step runs
  // directly. Either way the lookup by identifier decides the result, so a failed insertion gives
  // null.
  if (CScoreAtomOperation::Records(op)) {
    op->BeginOperation(0);
    CScoreAtomOperation::ExecuteThrough(op, new COpSimpleMeasureChunkIns(measure, type, subtype, id, logicalPos));
    op->FinishOperation();
  } else {
    COpSimpleMeasureChunkIns::DoIt(measure, type, subtype, id, logicalPos);
  }
  return dynamic_cast<CSimpleMeasureChunk*>(measure->FindChunkByID(id));
}

bool CSimpleMeasureChunk::Load(CQVFLoader& loader) {
  CMeasureSimplePosChunk::Load(loader);
  // The read must stay in step with SaveContents: the base body first, then two bytes.
  m_nSubType = static_cast<int>(loader.GetValue(2));
  return !loader.HasReadPastEnd();
}

void CSimpleMeasureChunk::OnFinishLoading() {
  CMeasureSimplePosChunk::OnFinishLoading();
  // The length is not part of this class's record, so it has to be derived again once loading is
  // complete.
  CheckLen();
}

bool CSimpleMeasureChunk::Remove(CScoreOperator* op, CStaffRect*) {
  if (op == nullptr) return false;
  op->BeginOperation(IDS_UNDO_DELETE_SYMBOL);
  SetBasePitchEx(op, GetPitchEx());
  // The result is held until FinishOperation has closed the action, so a failed deletion does not
  // leave it open.
  const bool removed = CScoreAtomOperation::ExecuteThrough(op, new COpSimpleMeasureChunkDel(this));
  op->FinishOperation();
  return removed;
}

bool CSimpleMeasureChunk::IsSimpleMeasureChunk() const { return true; }

void CSimpleMeasureChunk::SaveContents(CQVFSaver& saver, bool flag) {
  CMeasureSimplePosChunk::SaveContents(saver, flag);
  saver.AddValue(static_cast<unsigned int>(m_nSubType) & 0xFFFF, 2);
}

void CSimpleMeasureChunk::CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit,
                                                   std::list<int>& rects, unsigned long) {
  if (pool == nullptr || GetMeasure() == nullptr) return;
  const int sx = GetMeasure()->LogicalToScreen(GetLogicalPos()) + x;
  const int index = pool->GetNew();
  // With sx 100, unit 10 and length 2 the rectangle runs from 95 to 120 and is anchored at 100.
  // With one step each way, pitchEx 0x08800C00 spans 0x08800B00 to 0x08800D00.
  pool->GetAt(index)->Set(this, sx - unit / 2, GetPitchEx() - DownPitchSize() * kStep, sx + unit * m_nLength,
                          GetPitchEx() + UpPitchSize() * kStep, sx);
  rects.push_back(index);
}

CSimpleMeasureChunk* CSimpleMeasureChunk::PasteBase(CMeasure* measure, CScoreOperator* op, int offset) {
  if (op == nullptr || measure == nullptr) return nullptr;
  const unsigned int id = op->GetNewID();
  // No operation is opened here, so grouping the paste into one action is up to the caller. The
  // insertion carries type and subtype; the height is set afterwards on the copy found.
  if (!CScoreAtomOperation::ExecuteThrough(
          op, new COpSimpleMeasureChunkIns(measure, GetType(), m_nSubType, id, offset + GetLogicalPos())))
    return nullptr;
  auto* copy = dynamic_cast<CSimpleMeasureChunk*>(measure->FindChunkByID(id));
  if (copy != nullptr) copy->SetBasePitchEx(op, GetPitchEx());
  return copy;
}

void CSimpleMeasureChunk::PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap*,
                                          ClipboardData*, int offset) {
  PasteBase(measure, op, offset);
}

void CSimpleMeasureChunk::DrawFramed(CScoreDC* dc, unsigned long flags,
                                     const std::function<void(CScoreDC*, int)>& draw) {
  CStaffRect* rect = GetSingleStaffRect();
  if (dc == nullptr || rect == nullptr) return;
  // The colour set here is paired with RestoreColor below, so the draw callback must return
  // normally and leave the colour state balanced.
  dc->SetDefaultColor(IsSelected() ? flags | DRAW_SELECTED : flags, GetVoice(), 0);
  draw(dc, rect->GetAnchorX());
  dc->RestoreColor(1);
}

bool CSimpleMeasureChunk::IsRealizable(int operation, unsigned int command, unsigned long flags,
                                       const CommandRule& rule) {
  if (flags & 1) return true;
  // A test that fails falls through to the next, so with several operation bits set one accepted
  // bit is enough.
  if ((operation & 64) && rule.deletes != nullptr && rule.deletes(command)) return true;
  if ((operation & 16) && rule.inserts != nullptr && rule.inserts(command)) return true;
  if (operation & 0x100) return true;
  if ((operation & 0x100000) && rule.properties) return true;
  return (operation & 16) && (operation & 0x10000) && command == 0;
}

// Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so a two-byte letter such as
// C3 A9 counts once. A combining mark counts as a character of its own.
int CSimpleMeasureChunk::CharacterCount(const CString& text) {
  int count = 0;
  for (const char* c = text.GetString(); *c != 0; ++c)
    if ((static_cast<unsigned char>(*c) & 0xC0) != 0x80) ++count;
  return count;
}
