/*
 * Creates, stores and pastes a MIDI event whose one extra value, the bend, sits in the shared
 * number field of CMidiChunkData. The base class reads and writes the common part of the record
 * first, then four bytes follow for the bend. Create and paste both fill such a data block and
 * hand it to CreateWith.
 */
#include "score-model/elements/CPitchBendChunk.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-model/structure/CMeasure.h"

CPitchBendChunk::CPitchBendChunk(unsigned int id) : CMidiChunk(id, kType) {}

CPitchBendChunk* CPitchBendChunk::Create(CScoreOperator* op, CMeasure* measure, unsigned int id, unsigned long time,
                                         int voice, int bend) {
  CMidiChunkData data;
  data.type = kType;
  data.time = time;
  data.voice = voice;
  data.number = bend;
  return CreateWith<CPitchBendChunk>(op, measure, id, data);
}

bool CPitchBendChunk::Load(CQVFLoader& loader) {
  CMidiChunk::Load(loader);
  // Must stay behind the base part and four bytes wide, as SaveContents writes it.
  m_Data.number = static_cast<int>(loader.GetValue(4));
  return !loader.HasReadPastEnd();
}

void CPitchBendChunk::SaveContents(CQVFSaver& saver, bool flag) {
  CMidiChunk::SaveContents(saver, flag);
  saver.AddValue(static_cast<unsigned int>(m_Data.number), 4);
}

void CPitchBendChunk::PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap*, ClipboardData*,
                                      int offset) {
  int pos = 0;
  if (op == nullptr || !PastePlace(measure, pos, offset)) return;
  CMidiChunkData data = m_Data;
  // The source's time belongs to its old place, so the copy's time is worked out from the position
  // PastePlace gave.
  data.time = static_cast<unsigned long>(measure->GetTimePosForLogPosDirect(pos));
  CreateWith<CPitchBendChunk>(op, measure, op->GetNewID(), data, pos);
}
