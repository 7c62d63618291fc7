/*
 * Builds, stores, removes and draws a crescendo or decrescendo that runs between two markers. The
 * data object holds what the whole spanner shares: base height, velocities, subtype and the
 * optional text. MakePiece hands out pieces that point back to it, and a piece reads the shared
 * values from there whenever it draws or answers a command. Changes made through an operator go in
 * as atoms, so Remove has to record the state before the spanner goes.
 */
#include "score-model/atoms/AtomSteps.h"
#include "score-model/elements/CCrescendoChunkData.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpDynamicsBeginEndVelocity.h"
#include "score-model/atoms/COpLongChunkBasePitchEx.h"
#include "score-model/atoms/COpLongChunkVoice.h"
#include "score-model/elements/CStaffRect.h"
#include "services/CGProperties.h"

namespace {

const unsigned short kLastVersionWithoutText = 576;
const unsigned int kCrescendoCommand = 16506;
const unsigned int kDecrescendoCommand = 16507;
const unsigned long kDashModes = 0x1000 | 0x2000;

using score_atom_steps::Execute;

}  // namespace

CCrescendoChunkData::CCrescendoChunkData(unsigned int id, LongChunkSubType subtype)
    : CDynamicsChunkData(kType, id, subtype) {
  m_nBasePitchEx = kDefaultPitchEx;
  const bool decrescendo = subtype == LONG_SUBTYPE_DECRESCENDO;
  m_nBeginVelocity = g_Properties->GetHiddenPropertyValue_int(decrescendo ? 1024 : 1028);
  m_nEndVelocity = g_Properties->GetHiddenPropertyValue_int(decrescendo ? 1023 : 1029);
}

CCrescendoChunkData* CCrescendoChunkData::Create(CScoreOperator* op, CMeasure* start, int startPos, CMeasure* end,
                                                 int endPos, LongChunkSubType subtype) {
  // The cast is unchecked: it relies on kType making CreateWithMarkers build this class.
  return static_cast<CCrescendoChunkData*>(CreateWithMarkers(op, kType, subtype, start, startPos, end, endPos));
}

CLongChunkPiece* CCrescendoChunkData::MakePiece(unsigned int id) { return new CCrescendoChunk(id, this); }

bool CCrescendoChunkData::Load(CQVFLoader& loader) {
  CDynamicsChunkData::Load(loader);
  // Records up to version 576 end with the dynamics body. Reading a string there would take bytes
  // that belong to whatever follows.
  if (loader.GetVersion() > kLastVersionWithoutText) m_strText = loader.GetStringMFC(CEncodingConversion::UTF8);
  return !loader.HasReadPastEnd();
}

void CCrescendoChunkData::SaveContents(CQVFSaver& saver, bool onlyMarked) {
  CDynamicsChunkData::SaveContents(saver, onlyMarked);
  saver.AddStringMFC(m_strText, CEncodingConversion::UTF8);
}

bool CCrescendoChunkData::Remove(CScoreOperator* op, CStaffRect*) {
  if (op == nullptr) return RemoveMarkersAndSelf(nullptr);
  op->BeginOperation(m_nSubType == LONG_SUBTYPE_CRESCENDO ? IDS_UNDO_DELETE_CRESCENDO : IDS_UNDO_DELETE_DECRESCENDO);
  // This has to come before the removal, while the object still exists. Writing the base height it
  // already has looks idle, but it puts that height on record for undo.
  if (CScoreAtomOperation::Records(op)) {
    ChangeVoice(op, -1);
    SetHidden(op, false);
    SetBasePitchExOp(op, m_nBasePitchEx);
    SetUncommonName(op, CString());
    // The velocities too: undo would otherwise bring the spanner back with
    // a new one's velocities instead of its own.
    Execute(op, new COpDynamicsBeginEndVelocity(this, m_nBeginVelocity, m_nEndVelocity));
  }
  // After this call no member is touched, since the spanner itself may be gone; only op and the
  // local result are used.
  const bool removed = RemoveMarkersAndSelf(op);
  op->FinishOperation();
  return removed;
}

void CCrescendoChunkData::CopyParametersFrom(CScoreOperator* op, CLongChunkData* source) {
  // A null source or another kind of spanner gives null here and nothing is copied. The subtype is
  // not copied either, so a crescendo stays one whatever the source is.
  auto* other = dynamic_cast<CCrescendoChunkData*>(source);
  if (other == nullptr) return;
  Execute(op, new COpLongChunkBasePitchEx(this, other->GetBasePitchEx()));
  Execute(op, new COpLongChunkVoice(this, other->GetVoice()));
  SetUncommonName(op, other->GetUncommonName());
  ChangeBeginEndVelocity(op, other->GetBeginVelocity(), other->GetEndVelocity());
}

// Pieces.

void CCrescendoChunk::Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool) {
  auto* data = static_cast<CCrescendoChunkData*>(m_pData);
  if (rect == nullptr || data == nullptr || dc == nullptr) return;
  const CRect& r = rect->GetRect();
  const bool dashed = (flags & kDashModes) != 0;
  // The dashes are described for more than this piece: with r.left 500 and a length before of 300,
  // start is 200. The piece's own edges are passed along with start and end.
  const int start = r.left - GetLengthBefore();
  const int end = r.right + GetNextLengthWithOffset(rect->GetLineDistance());
  const unsigned long colour = IsSelected() ? flags | DRAW_SELECTED : flags;
  const CString text = data->GetUncommonName();
  DrawColoured(dc, flags, GetVoice(), [&] {
    if (!text.IsEmpty())
      dc->DrawCrescUncommon(r.left, data->GetBasePitchEx(), text, colour, dashed, start, r.left, r.right, end);
    else
      dc->DrawCresc(r.left, data->GetBasePitchEx(), data->GetSubType() == LONG_SUBTYPE_CRESCENDO, colour, dashed,
                    start, r.left, r.right, end);
  });
}

unsigned int CCrescendoChunk::GetMainCommand(CStaffRect*) {
  // A piece without data falls to the decrescendo command, because the test needs both the data
  // and the crescendo subtype.
  return m_pData != nullptr && m_pData->GetSubType() == LONG_SUBTYPE_CRESCENDO ? kCrescendoCommand
                                                                               : kDecrescendoCommand;
}

bool CCrescendoChunk::IsOperationRealizable(CStaffRect*, int operation, unsigned int command, unsigned long flags) {
  // The tests run in order and the first yes wins. The last one needs both bits: operation 0x10010
  // with command 0 passes, 0x10 alone does not.
  if (flags & 1) return true;
  if ((operation & 0x40) && (command == 0 || command == kCrescendoCommand || command == kDecrescendoCommand))
    return true;
  if (operation & (0x100 | 0x400 | 0x100000)) return true;
  return (operation & 0x10) && (operation & 0x10000) && command == 0;
}

void CCrescendoChunk::CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit,
                                               std::list<int>& rects, unsigned long) {
  const int base = GetBasePitchEx();
  // Three steps tall: from one step below the base height to two steps above it.
  AddRect(pool, x, unit, rects, base - PITCHEX_UNITS_PER_STEP, base + 2 * PITCHEX_UNITS_PER_STEP);
}
