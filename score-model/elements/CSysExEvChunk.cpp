/*
 * Carries a block of bytes as a MIDI chunk of a measure. Creation and later changes cut the bytes
 * to the maximum size first. Loading and saving handle the common fields before the bytes, and
 * pasting builds a new chunk from a copy of the data.
 */
#include "score-model/elements/CSysExEvChunk.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-model/structure/CMeasure.h"

std::vector<uint8_t> LimitMidiChunkData(const std::vector<uint8_t>& bytes) {
  if (bytes.size() <= static_cast<size_t>(MIDI_CHUNK_MAX_DATA)) return bytes;
  return std::vector<uint8_t>(bytes.begin(), bytes.begin() + MIDI_CHUNK_MAX_DATA);
}

CSysExEvChunk::CSysExEvChunk(unsigned int id, int kind) : CMidiChunk(id, kType) { m_Data.subtype = kind; }

CSysExEvChunk* CSysExEvChunk::Create(CScoreOperator* op, CMeasure* measure, unsigned int id, int kind,
                                     unsigned long time, const std::vector<uint8_t>& bytes) {
  CMidiChunkData data;
  data.type = kType;
  data.time = time;
  data.subtype = kind;
  data.data = LimitMidiChunkData(bytes);
  return CreateWith<CSysExEvChunk>(op, measure, id, data);
}

bool CSysExEvChunk::Load(CQVFLoader& loader) {
  // The order must match SaveContents. The test for reading past the end comes last so that it
  // covers both parts.
  CMidiChunk::Load(loader);
  LoadBytes(loader);
  return !loader.HasReadPastEnd();
}

void CSysExEvChunk::SaveContents(CQVFSaver& saver, bool flag) {
  CMidiChunk::SaveContents(saver, flag);
  SaveBytes(saver);
}

void CSysExEvChunk::PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap*, ClipboardData*,
                                    int offset) {
  int pos = 0;
  if (op == nullptr || !PastePlace(measure, pos, offset)) return;
  CMidiChunkData data = m_Data;
  data.voice = -1;
  // The source's time belongs to its old place, so it is computed anew from the position in the
  // target measure.
  data.time = static_cast<unsigned long>(measure->GetTimePosForLogPosDirect(pos));
  CreateWith<CSysExEvChunk>(op, measure, op->GetNewID(), data, pos);
}

void CSysExEvChunk::SetSysExData(CScoreOperator* op, const std::vector<uint8_t>& bytes) {
  // Goes through the operator with the same size limit as Create.
  ChangeField(op, &CMidiChunkData::data, LimitMidiChunkData(bytes));
}
