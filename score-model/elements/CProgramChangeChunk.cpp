/*
 * Creates, stores and pastes a MIDI event whose one extra value, the program, sits in the shared
 * number field of CMidiChunkData. Its record is the base class's part followed by a single byte.
 * Create and paste both end in CreateWith, paste with a new identifier and a fixed position.
 */
#include "score-model/elements/CProgramChangeChunk.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-model/structure/CMeasure.h"

CProgramChangeChunk::CProgramChangeChunk(unsigned int id) : CMidiChunk(id, kType) {}

CProgramChangeChunk* CProgramChangeChunk::Create(CScoreOperator* op, CMeasure* measure, unsigned int id,
                                                 unsigned long time, int voice, unsigned char program) {
  CMidiChunkData data;
  data.type = kType;
  data.time = time;
  data.voice = voice;
  data.number = program;
  return CreateWith<CProgramChangeChunk>(op, measure, id, data);
}

bool CProgramChangeChunk::Load(CQVFLoader& loader) {
  CMidiChunk::Load(loader);
  m_Data.number = static_cast<int>(loader.GetValue(1));
  return !loader.HasReadPastEnd();
}

void CProgramChangeChunk::SaveContents(CQVFSaver& saver, bool flag) {
  CMidiChunk::SaveContents(saver, flag);
  // The field is an int but the record has one byte for it, so just the low eight bits are
  // written: 200 stays 200.
  saver.AddValue(static_cast<unsigned int>(m_Data.number) & 0xFF, 1);
}

void CProgramChangeChunk::PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap*,
                                          ClipboardData*, int offset) {
  int pos = 0;
  if (op == nullptr || !PastePlace(measure, pos, offset)) return;
  CMidiChunkData data = m_Data;
  // The voice and program are copied as they are, while the time is taken anew from the target
  // measure.
  data.time = static_cast<unsigned long>(measure->GetTimePosForLogPosDirect(pos));
  CreateWith<CProgramChangeChunk>(op, measure, op->GetNewID(), data, pos);
}
