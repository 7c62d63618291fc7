/*
 * Holds a gradual tempo change with its begin and end values and an optional own text, and draws
 * it through pieces. The pieces keep no copy of these data: they read subtype, text and height
 * through their data pointer, so a change to the spanner reaches them at the next drawing. Edits
 * are made as atoms run through an operator, which lets undo restore them. Load and SaveContents
 * have to keep the same field order.
 */
#include "score-model/atoms/AtomSteps.h"
#include "score-model/elements/CAccelerandoChunkData.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-drawing/CScoreDC.h"
#include "score-model/atoms/COpAccelBeginEndValues.h"
#include "score-model/atoms/COpLongChunkBasePitchEx.h"
#include "score-model/elements/CStaffRect.h"
#include "services/CGProperties.h"

namespace {

// Files up to this version have no own text.
const unsigned short kLastVersionWithoutText = 576;

const unsigned int kAccelerandoCommand = 16527;
const unsigned int kDecelerandoCommand = 16552;
const unsigned int kRitardandoCommand = 16526;
// The hidden settings of the begin and end values: accel., decel., rit.
const unsigned int kFirstValueSetting = 1047;

// The drawing modes that show the dashes: nudging and hidden symbols.
const unsigned long kDashModes = 0x1000 | 0x2000;

using score_atom_steps::Execute;

}  // namespace

CAccelerandoChunkData::CAccelerandoChunkData(unsigned int id, LongChunkSubType subtype)
    : CTempoChunkData(kType, id), m_nSubType(subtype) {
  m_nBasePitchEx = kDefaultPitchEx;
  // Offset of the begin setting, with the end setting next to it: decelerando uses 2 and so reads
  // 1049 and 1050. A negative offset marks a subtype without settings.
  int setting = -1;
  if (subtype == LONG_SUBTYPE_ACCELERANDO)
    setting = 0;
  else if (subtype == LONG_SUBTYPE_DECELERANDO)
    setting = 2;
  else if (subtype == LONG_SUBTYPE_RITARDANDO)
    setting = 4;
  if (setting < 0) {
    // Replaces the subtype stored by the initialiser list, so that a new object has one of the
    // three known kinds.
    m_nSubType = LONG_SUBTYPE_ACCELERANDO;
    m_nBeginValue = 100;
    m_nEndValue = 150;
    return;
  }
  m_nBeginValue = g_Properties->GetHiddenPropertyValue_int(kFirstValueSetting + setting);
  m_nEndValue = g_Properties->GetHiddenPropertyValue_int(kFirstValueSetting + setting + 1);
}

CAccelerandoChunkData* CAccelerandoChunkData::Create(CScoreOperator* op, CMeasure* start, int startPos, CMeasure* end,
                                                     int endPos, LongChunkSubType subtype) {
  return static_cast<CAccelerandoChunkData*>(CreateWithMarkers(op, kType, subtype, start, startPos, end, endPos));
}

CLongChunkPiece* CAccelerandoChunkData::MakePiece(unsigned int id) { return new CAccelerandoChunk(id, this); }

bool CAccelerandoChunkData::Load(CQVFLoader& loader) {
  // The reads follow the order of SaveContents, base body first; changing one without the other
  // would shift the later fields.
  CTempoChunkData::Load(loader);
  m_nSubType = static_cast<int>(loader.GetValue(2));
  m_nBeginValue = static_cast<int>(loader.GetValue(2));
  m_nEndValue = static_cast<int>(loader.GetValue(2));
  // Version 576 skips the read and 577 makes it; reading a text the file does not hold would
  // consume bytes of what follows.
  if (loader.GetVersion() > kLastVersionWithoutText) m_strText = loader.GetStringMFC(CEncodingConversion::UTF8);
  // A short record is noticed only here, after the fields have been assigned.
  return !loader.HasReadPastEnd();
}

void CAccelerandoChunkData::SaveContents(CQVFSaver& saver, bool onlyMarked) {
  CTempoChunkData::SaveContents(saver, onlyMarked);
  saver.AddValue(static_cast<unsigned int>(m_nSubType), 2);
  saver.AddValue(static_cast<unsigned int>(m_nBeginValue), 2);
  saver.AddValue(static_cast<unsigned int>(m_nEndValue), 2);
  saver.AddStringMFC(m_strText, CEncodingConversion::UTF8);
}

unsigned int CAccelerandoChunkData::GetCommand() const {
  // A subtype other than decelerando and ritardando, such as an unknown one read from a file, ends
  // at the accelerando command.
  if (m_nSubType == LONG_SUBTYPE_DECELERANDO) return kDecelerandoCommand;
  if (m_nSubType == LONG_SUBTYPE_RITARDANDO) return kRitardandoCommand;
  return kAccelerandoCommand;
}

void CAccelerandoChunkData::ChangeBeginEndValues(CScoreOperator* op, int begin, int end) {
  if (op == nullptr) return;
  op->BeginOperation(IDS_UNDO_ACCELERANDO_VALUES);
  Execute(op, new COpAccelBeginEndValues(this, begin, end));
  op->FinishOperation();
}

bool CAccelerandoChunkData::Remove(CScoreOperator* op, CStaffRect*) {
  if (op == nullptr) return RemoveMarkersAndSelf(nullptr);
  op->BeginOperation(m_nSubType == LONG_SUBTYPE_ACCELERANDO ? IDS_UNDO_DELETE_ACCELERANDO
                                                            : IDS_UNDO_DELETE_DECELERANDO);
  if (CScoreAtomOperation::Records(op)) {
    // The values written are the present ones: nothing changes, but the atom enters the history
    // before the spanner goes. These steps come first because they work on the spanner itself,
    // which RemoveMarkersAndSelf takes away.
    Execute(op, new COpAccelBeginEndValues(this, m_nBeginValue, m_nEndValue));
    SetBasePitchExOp(op, m_nBasePitchEx);
    SetHidden(op, false);
    SetUncommonName(op, CString());
  }
  // The result is kept so that the operation is finished on failure as well.
  const bool removed = RemoveMarkersAndSelf(op);
  op->FinishOperation();
  return removed;
}

void CAccelerandoChunkData::PasteCopyOfSelf(CStaff* target, CScoreOperator* op, CPasteAssociationsMap* map, int,
                                            int offset) {
  PasteWithMarkers(target, op, map, offset, m_nSubType);
}

void CAccelerandoChunkData::CopyParametersFrom(CScoreOperator* op, CLongChunkData* source) {
  auto* other = dynamic_cast<CAccelerandoChunkData*>(source);
  // A null source or one of another class leaves this spanner unchanged; the subtype is not taken
  // over in either case.
  if (other == nullptr) return;
  Execute(op, new COpLongChunkBasePitchEx(this, other->GetBasePitchEx()));
  Execute(op, new COpAccelBeginEndValues(this, other->GetBeginValue(), other->GetEndValue()));
  SetUncommonName(op, other->GetUncommonName());
  ChangeBeginEndValues(op, other->GetBeginValue(), other->GetEndValue());
}

// Pieces.

void CAccelerandoChunk::Draw(CScoreDC* dc, CStaffRect* rect, unsigned long flags, bool) {
  auto* data = static_cast<CAccelerandoChunkData*>(m_pData);
  if (rect == nullptr || data == nullptr || dc == nullptr) return;
  const CRect& r = rect->GetRect();
  const int next = GetNextLengthWithOffset(rect->GetLineDistance());
  const bool dashes = (flags & kDashModes) != 0;
  // Selection changes only the flags handed to the symbol; DrawColoured still gets the caller's.
  const unsigned long colour = IsSelected() ? flags | DRAW_SELECTED : flags;
  const CString text = data->GetUncommonName();
  DrawColoured(dc, flags, GetVoice(), [&] {
    // An own text replaces the word that the subtype would choose; both calls get the same
    // positions and height.
    if (!text.IsEmpty())
      dc->DrawAccelerandoUncommon(r.left, data->GetBasePitchEx(), text, colour, dashes, r.left - GetLengthBefore(),
                                  r.left, r.right, r.right + next);
    else
      dc->DrawAccelerando(r.left, data->GetBasePitchEx(), data->GetSubType(), colour, dashes,
                          r.left - GetLengthBefore(), r.left, r.right, r.right + next);
  });
}

unsigned int CAccelerandoChunk::GetMainCommand(CStaffRect*) {
  return m_pData != nullptr ? static_cast<CAccelerandoChunkData*>(m_pData)->GetCommand() : kAccelerandoCommand;
}

bool CAccelerandoChunk::IsOperationRealizable(CStaffRect*, int operation, unsigned int command, unsigned long flags) {
  if (flags & 1) return true;
  // Here the command must be 0 or one of the three tempo words, whatever subtype the piece has
  // now.
  if ((operation & 0x40) && (command == 0 || command == kAccelerandoCommand || command == kDecelerandoCommand ||
                             command == kRitardandoCommand))
    return true;
  if (operation & (0x100 | 0x100000)) return true;
  // Both bits are needed: operation 0x10010 with command 0 is accepted, 0x10 alone is not.
  return (operation & 0x10) && (operation & 0x10000) && command == 0;
}

void CAccelerandoChunk::CalculateChunkRectangles(CRectManager<CStaffRect>* pool, int x, int unit,
                                                 std::list<int>& rects, unsigned long) {
  const int base = GetBasePitchEx();
  AddRect(pool, x, unit, rects, base - PITCHEX_UNITS_PER_STEP, base + 2 * PITCHEX_UNITS_PER_STEP);
}
