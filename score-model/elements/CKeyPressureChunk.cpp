/*
 * Adds a key number to the channel pressure chunk: creation, loading and saving lean on the base
 * class, and the key travels in the number field of the shared MIDI data.
 */
#include "score-model/elements/CKeyPressureChunk.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"

CKeyPressureChunk::CKeyPressureChunk(unsigned int id) : CChanPressureChunk(id, kType) {}

CKeyPressureChunk* CKeyPressureChunk::Create(CScoreOperator* op, CMeasure* measure, unsigned int id,
                                             unsigned long time, int voice, int pressure, int key) {
  CMidiChunkData data;
  data.type = kType;
  data.time = time;
  data.voice = voice;
  data.value = pressure;
  data.number = key;
  return CreateWith<CKeyPressureChunk>(op, measure, id, data);
}

bool CKeyPressureChunk::Load(CQVFLoader& loader) {
  CChanPressureChunk::Load(loader);
  // The key follows the base class's fields as four bytes, so this read must keep the order
  // SaveContents writes.
  m_Data.number = static_cast<int>(loader.GetValue(4));
  return !loader.HasReadPastEnd();
}

void CKeyPressureChunk::SaveContents(CQVFSaver& saver, bool flag) {
  CChanPressureChunk::SaveContents(saver, flag);
  saver.AddValue(static_cast<unsigned int>(m_Data.number), 4);
}
