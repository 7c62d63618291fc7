/*
 * Keeps a channel pressure in the value field of the common MIDI chunk data, so creating,
 * changing, saving and pasting all work on that one field.
 */
#include "score-model/elements/CChanPressureChunk.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-model/structure/CMeasure.h"

CChanPressureChunk::CChanPressureChunk(unsigned int id, unsigned long type) : CMidiChunk(id, type) {}

CChanPressureChunk* CChanPressureChunk::Create(CScoreOperator* op, CMeasure* measure, unsigned int id,
                                               unsigned long time, int voice, int pressure) {
  CMidiChunkData data;
  data.type = kType;
  data.time = time;
  data.voice = voice;
  data.value = pressure;
  return CreateWith<CChanPressureChunk>(op, measure, id, data);
}

bool CChanPressureChunk::Load(CQVFLoader& loader) {
  // The base part comes first because the pressure follows it in the record; SaveContents writes
  // in the same order.
  CMidiChunk::Load(loader);
  m_Data.value = static_cast<int>(loader.GetValue(4));
  return !loader.HasReadPastEnd();
}

void CChanPressureChunk::SaveContents(CQVFSaver& saver, bool flag) {
  CMidiChunk::SaveContents(saver, flag);
  saver.AddValue(static_cast<unsigned int>(m_Data.value), 4);
}

void CChanPressureChunk::PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap*,
                                         ClipboardData*, int offset) {
  int pos = 0;
  // PastePlace sets pos, and without an operator there would be no new identifier.
  if (op == nullptr || !PastePlace(measure, pos, offset)) return;
  CMidiChunkData data = m_Data;
  // The copied data still holds the source's time, so it is worked out again from the new
  // position.
  data.time = static_cast<unsigned long>(measure->GetTimePosForLogPosDirect(pos));
  CreateWith<CChanPressureChunk>(op, measure, op->GetNewID(), data, pos);
}
