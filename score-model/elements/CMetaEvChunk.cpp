#include "score-model/elements/CMetaEvChunk.h"

#include "file-formats/native/CQVFLoader.h"
#include "file-formats/native/CQVFSaver.h"
#include "operations/CScoreOperator.h"
#include "score-model/elements/CSysExEvChunk.h"
#include "score-model/structure/CMeasure.h"

namespace {

std::vector<uint8_t> TextBytes(const CString& text) {
  const char* bytes = text.GetString();
  return std::vector<uint8_t>(bytes, bytes + text.GetLength());
}

}  // namespace

CMetaEvChunk::CMetaEvChunk(unsigned int id, int metaType) : CMidiChunk(id, kType) { m_Data.subtype = metaType; }

CMetaEvChunk* CMetaEvChunk::Create(CScoreOperator* op, CMeasure* measure, unsigned int id, int metaType,
                                   unsigned long time, const std::vector<uint8_t>& bytes) {
  CMidiChunkData data;
  data.type = kType;
  data.time = time;
  data.subtype = metaType;
  data.data = LimitMidiChunkData(bytes);
  return CreateWith<CMetaEvChunk>(op, measure, id, data);
}

CMetaEvChunk* CMetaEvChunk::CreateText(CScoreOperator* op, CMeasure* measure, unsigned int id, int metaType,
                                       unsigned long time, const CString& text) {
  return Create(op, measure, id, metaType, time, TextBytes(text));
}

bool CMetaEvChunk::Load(CQVFLoader& loader) {
  CMidiChunk::Load(loader);
  LoadBytes(loader);
  return !loader.HasReadPastEnd();
}

void CMetaEvChunk::SaveContents(CQVFSaver& saver, bool flag) {
  CMidiChunk::SaveContents(saver, flag);
  SaveBytes(saver);
}

void CMetaEvChunk::PasteCopyOfSelf(CMeasure* measure, CScoreOperator* op, CPasteAssociationsMap*, ClipboardData*,
                                   int offset) {
  int pos = 0;
  if (op == nullptr || m_Data.subtype == META_TRACK_NAME || !PastePlace(measure, pos, offset)) return;
  CMidiChunkData data = m_Data;
  data.voice = -1;
  data.time = static_cast<unsigned long>(measure->GetTimePosForLogPosDirect(pos));
  CreateWith<CMetaEvChunk>(op, measure, op->GetNewID(), data, pos);
}

void CMetaEvChunk::SetMetaData(CScoreOperator* op, const std::vector<uint8_t>& bytes) {
  ChangeField(op, &CMidiChunkData::data, LimitMidiChunkData(bytes));
}

CString CMetaEvChunk::GetTextData() const {
  return CString(reinterpret_cast<const char*>(m_Data.data.data()), static_cast<int>(m_Data.data.size()));
}

void CMetaEvChunk::SetTextDataDirect(const CString& text) {
  CMidiChunkData data = m_Data;
  data.data = LimitMidiChunkData(TextBytes(text));
  SetData(data);
}

void CMetaEvChunk::SetTextData(CScoreOperator* op, const CString& text) { SetMetaData(op, TextBytes(text)); }
