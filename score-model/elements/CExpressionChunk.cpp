/*
 * Holds one text symbol of a measure and carries its text through file, clipboard, drawing and
 * undoable edits. Create and SetText work through the operator, and Remove and PasteCopyOfSelf
 * build on them. Since the text is served as the symbol's uncommon name, changes to it use the
 * name handling of the base class.
 */
#include "score-model/elements/CExpressionChunk.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpSimpleMeasureChunkIns.h"
#include "score-model/elements/CScoreUnits.h"
#include "score-model/structure/CMeasure.h"

namespace {

const unsigned int kExpressionCommand = 16563;
const unsigned int IDS_UNDO_DELETE_EXPRESSION = 44191;

// Command 0 counts as an expression command but not as an insert command.
bool IsExpressionCommand(unsigned int c) { return c == kExpressionCommand || c == 0; }
bool IsExpressionInsertCommand(unsigned int c) { return c == kExpressionCommand; }

}  // namespace

CExpressionChunk::CExpressionChunk(unsigned int id) : CSimpleMeasureChunk(id, kType, PITCHEX_FREE_SYMBOL_DEFAULT) {}

CExpressionChunk* CExpressionChunk::Create(CScoreOperator* op, CMeasure* measure, int logicalPos) {
  if (op == nullptr || measure == nullptr) return nullptr;
  const unsigned int id = op->GetNewID();
  op->BeginOperation(0);
  CScoreAtomOperation::ExecuteThrough(op, new COpSimpleMeasureChunkIns(measure, kType, 0, id, logicalPos));
  op->FinishOperation();
  // The chunk is looked up by the identifier taken above, so a failed insertion shows up as null
  // here.
  return dynamic_cast<CExpressionChunk*>(measure->FindChunkByID(id));
}

bool CExpressionChunk::Load(CQVFLoader& loader) {
  CSimpleMeasureChunk::Load(loader);
  m_strText = loader.GetStringMFC(CEncodingConversion::UTF8);
  return !loader.HasReadPastEnd();
}

void CExpressionChunk::SaveContents(CQVFSaver& saver, bool flag) {
  CSimpleMeasureChunk::SaveContents(saver, flag);
  saver.AddStringMFC(m_strText, CEncodingConversion::UTF8);
}

bool CExpressionChunk::Remove(CScoreOperator* op, CStaffRect* rect) {
  if (op == nullptr) return false;
  op->BeginOperation(IDS_UNDO_DELETE_EXPRESSION);
  SetText(op, CString());
  const bool removed = CSimpleMeasureChunk::Remove(op, rect);
  op->FinishOperation();
  return removed;
}

void CExpressionChunk::PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap*,
                                       ClipboardData*, int offset) {
  // Positions add up: an offset of 480 and an own position of 120 put the copy at 600.
  CExpressionChunk* copy = Create(op, measure, offset + GetLogicalPos());
  if (copy == nullptr) return;
  copy->SetBasePitchEx(op, GetPitchEx());
  copy->SetText(op, m_strText);
}

void CExpressionChunk::SetText(CScoreOperator* op, const CString& text) {
  // SetUncommonNameDirect stores the text without touching the length, so CheckLen has to follow,
  // or the symbol would keep the width of its former text.
  SetUncommonName(op, text);
  CheckLen();
}

void CExpressionChunk::Draw(CScoreDC* dc, CStaffRect*, unsigned long flags, bool) {
  // The lambda draws with the context and x that DrawFramed hands it, not with dc itself.
  DrawFramed(dc, flags, [&](CScoreDC* d, int x) { d->DrawExpressionSymbol(x, GetPitchEx(), m_strText); });
}

unsigned int CExpressionChunk::GetMainCommand(CStaffRect*) { return kExpressionCommand; }

bool CExpressionChunk::IsOperationRealizable(CStaffRect*, int operation, unsigned int command,
                                             unsigned long flags) {
  return IsRealizable(operation, command, flags, {IsExpressionCommand, IsExpressionInsertCommand, true});
}
